#pragma once
// Form0: the splash window that starts the program. It fades in and out, then opens the main
// window and, on the first run, the settings dialog, or else a blank script when so set.
#include <QPointer>
#include <QWidget>

class QTimer;
class frmDocumento;

class Form0 : public QWidget {
    Q_OBJECT
public:
    Form0();

    QPointer<frmDocumento> StartupDocument;

    // Reads the settings, makes the window transparent and starts the timer.
    void Form_Load();
    static void MakeWindowTransparent(QWidget *window, unsigned char alphaAmount);

signals:
    void alphaApplied(int alpha);
    // Emitted when start-up is complete, just before the splash window goes away.
    void finished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Timer1_Timer();
    void fade();
    void openWindows();

    QTimer *Timer1;
    QString m_configPath;
    QString m_ejecuciones;
    QString m_nuevo;
    bool m_fading = false;
    bool m_fadeCut = false;  // closed before start-up was done: the fade ends at once
    bool m_done = false;
};

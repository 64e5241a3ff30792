#pragma once
// Form7: the update window, shown modally from the help menu. Its update check, which nothing
// starts, compares Update/version.txt beside the program with the program's own version and
// records a newer one in config.ini; it opens no network connection.
#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QStatusBar;
class QTimer;
class cProg;

namespace Module1 {
// The program's version as "major.minor.revision", set at every load of the update window.
inline QString ProgramVersion;
// Seconds counted by the update window's seconds timer.
inline std::int16_t ElapsedSeconds = 0;
} // namespace Module1

class Form7 : public QDialog {
    Q_OBJECT
public:
    explicit Form7(QWidget *parent = nullptr);

    QLabel *Image1;
    cProg *ProgressBar1;
    QLabel *Label1;
    QStatusBar *StatusBar1;
    QLabel *Panel1;  // the status text
    QLabel *Panel2;  // the elapsed time
    QTimer *Timer1;  // status, every millisecond
    QTimer *Timer2;  // seconds, stopped
    QTimer *Timer3;  // check, stopped

    // The update check. Stops at a missing Update folder or version.txt, or a miversion.txt
    // that cannot be written, saying so in the status line and writing nothing to config.ini.
    void actualizacion();

    QString statusText() const { return m_status; }

    void Form_Load();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

private:
    void setStatusLine(const QString &text);
    void stopCheck(const QString &why);

    QString m_configPath;
    QString m_status;
};

// The first value of a file as sequential input reads it: a value in double quotes loses its
// quotes; any other ends at a comma or a line end, blanks around it dropped. Empty for an empty
// file.
QString firstInputValue(const QByteArray &bytes);

namespace transfer {
// "Actualizaciones Online": the not-yet-available message, then the update window, modal; returns
// when the window is closed.
void actualizacion_online_Click(QWidget *owner);
} // namespace transfer

#pragma once
// MDIForm1: the main window. It holds the menus, the script documents and the tool windows,
// and the timer that enables the document commands while any document is open. The windows
// of the other folders are opened through commands that the program registers by the name of
// the menu handler they stand for ("transfer_Click", ...).
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QTimer;
class frmDocumento;
class Class1;
namespace controls { class CommonDialog; class DocumentPrinter; }

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIForm1(QWidget *parent = nullptr);
    ~MDIForm1() override;

    // The one main window, or null before it exists.
    static MDIForm1 *instance();

    QPointer<frmDocumento> LastNewDocument;
    std::unique_ptr<Class1> RecentList;
    // The program folder followed by "/" (a root keeps its single "/").
    QString ProgramFolder;

    // Makes the program folder current, opens the document named on the command line and
    // builds the recent-files list.
    void Form_Load();

    QMdiArea *mdiArea() const { return m_mdi; }
    QAction *action(const QString &name) const;
    QTimer *menuStateTimer() const { return m_timer; }
    // The shared save dialog of "Guardar", "Guardar como" and "Compilar y guardar".
    controls::CommonDialog &CommonDialog1() { return *m_saveDialog; }

    // The active child when it is a document window, else null.
    frmDocumento *activeDocument() const;
    // The document window that was active last, also while a tool window is active.
    frmDocumento *lastActiveDocument() const;
    // A new document window added to the main window (created, not yet shown, not counted).
    frmDocumento *createDocument();
    // A new "Nuevo script <n>" document, counted and shown.
    frmDocumento *newDocument();
    // Opens path in a new document window captioned with its file name, counted and shown;
    // null when the file cannot be read.
    frmDocumento *openDocumentFile(const QString &path, const QString &caption);

    // The commands of the items whose windows live elsewhere, by handler name.
    void setCommand(const QString &handler, std::function<void()> run);
    // Runs the command registered under handler; false when there is none.
    bool runCommand(const QString &handler);

    // Menu handlers.
    void mnuarchivonuevo_Click();
    void mnuarchivoabrir_Click();
    void mnuarchivoguardar_Click();
    void mnuarchivocomo_Click();
    void mnuarchivoconfig_Click();
    void mnuarchivoimprimir_Click();
    void mnuReciente_Click(int index);
    void mnuarchivosalir_Click();
    void mnuediciondeshacer_Click();
    void mnuedicionrehacer_Click();
    void mnuedicioncopiar_Click();
    void mnuedicioncortar_Click();
    void mnuedicionpegar_Click();
    void mnuedicionseleccionar_Click();
    void mnuopcionesconfiguracion_Click();
    void mnuventanacascada_Click();
    void mnuventanamosaicov_Click();
    void mnuventanamosaicoh_Click();
    void mnuventanaorganizar_Click();
    void mnuventanaminimizar_Click();
    void mnuventanarestaurar_Click();
    void mnuventanacerrar_Click();
    void mnuayudaacerca_Click();

    // Shows the file explorer.
    void showExplorer();

    // The printer of the print commands, with the page set-up last chosen.
    controls::DocumentPrinter &printer();

    // The recent-files submenu and the separator shown with it.
    QMenu *recentMenu() const { return m_recentMenu; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void Timer1_Timer();
    void setChildrenState(Qt::WindowStates state);
    void tileChildren(Qt::Orientation orientation);
    bool checkDocumentsToSave();
    // Closes every child window; false when one of them stayed open.
    bool closeChildren();
    void saveThroughDialog();
    bool saveDocument(frmDocumento &doc, const QString &path);
    // Readies the printer for doc: false, and the user told, when there is nothing to print on.
    bool preparePrinter(const frmDocumento &doc);

    QMdiArea *m_mdi;
    QTimer *m_timer;
    QMenu *m_recentMenu = nullptr;
    std::unique_ptr<controls::CommonDialog> m_saveDialog;
    std::unique_ptr<controls::DocumentPrinter> m_printer;
    QPointer<frmDocumento> m_lastActiveDocument;
    std::map<QString, std::function<void()>> m_commands;
};

/*
 * Builds the main window and its menu bar from two tables, and creates, counts, arranges and
 * closes the child windows. A menu item calls either a member function or a command looked up by
 * name in m_commands, which setCommand fills. The constructor makes the menus, and Form_Load then
 * sets the program folder, opens the document named at start, fills the recent list and starts the
 * timer. Module1::OpenDocumentCount ties the parts together: newDocument and openDocumentFile
 * raise it, a closing document lowers it, and the timer enables menu items by it.
 */
#include "shell/main_window.h"

#include "controls/common_dialog.h"
#include "controls/document_printer.h"
#include "controls/tool_window.h"
#include "platform/application.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/twips.h"
#include "shell/about_box.h"
#include "shell/document_window.h"
#include "shell/module1.h"
#include "shell/recent_files.h"
#include "shell/settings_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QDir>
#include <QMdiArea>
#include <QMenuBar>
#include <QTimer>

namespace {

// Set by the constructor and cleared by the destructor. Documents reach the main window through it
// and test it for null.
MDIForm1 *g_instance = nullptr;

using Handler = void (MDIForm1::*)();

// One row of the item table. buildMenus looks at handler first and at command only when handler is
// null; a row with neither, such as a separator, is left unconnected.
struct MenuItem {
    const char *menu;      // object name of the top menu or submenu holding the item
    const char *name;      // object name of the item; empty for separators
    const char *caption;   // "-" for a separator
    // Empty for no shortcut. A document's editor must give the same key up, so a new one belongs
    // in kMenuKeys as well.
    const char *shortcut;
    Handler handler;
    const char *command = nullptr;  // the registered command run instead of a handler
};

// A menu or submenu. Only whether parent is null matters to buildMenus: a submenu gets its place
// from an "@Name" row in kItems, and without that row it would appear nowhere.
struct TopMenu {
    const char *name;
    const char *caption;
    const char *parent;  // null for menus of the menu bar
};

// The menus in order; submenus appear in their parent where they are listed.
constexpr TopMenu kMenus[] = {
    {"mnuarchivo", "&Archivo", nullptr},
    {"Pr", "Proyectos recientes", "mnuarchivo"},
    {"mnuedicion", "&Edición", nullptr},
    {"mnuherramientas", "&Herramientas", nullptr},
    {"mnucodigos", "&Códigos", nullptr},
    {"smp", "Simples", "mnucodigos"},
    {"cmple", "Complejos", "mnucodigos"},
    {"mnugenerar", "&Compilador", nullptr},
    {"mnuopciones", "&Opciones", nullptr},
    {"mnuventana", "&Ventana", nullptr},
    {"mnuayuda", "&Ayuda", nullptr},
};

// "@Name" places submenu Name at this point of its parent.
constexpr MenuItem kItems[] = {
    {"mnuarchivo", "mnuarchivonuevo", "&Nuevo", "Ctrl+N", &MDIForm1::mnuarchivonuevo_Click},
    {"mnuarchivo", "mnu1", "-", "", nullptr},
    {"mnuarchivo", "mnuarchivoabrir", "&Abrir", "Ctrl+A", &MDIForm1::mnuarchivoabrir_Click},
    {"mnuarchivo", "mnuarchivoguardar", "Guardar", "Ctrl+S", &MDIForm1::mnuarchivoguardar_Click},
    {"mnuarchivo", "mnuarchivocomo", "&Guardar como", "", &MDIForm1::mnuarchivocomo_Click},
    {"mnuarchivo", "mnu5", "-", "", nullptr},
    {"mnuarchivo", "mnuarchivoconfig", "Configurar Impresion", "", &MDIForm1::mnuarchivoconfig_Click},
    {"mnuarchivo", "mnuarchivoimprimir", "Imprimir", "", &MDIForm1::mnuarchivoimprimir_Click},
    {"mnuarchivo", "mnuSeparador", "-", "", nullptr},
    {"mnuarchivo", "@Pr", "", "", nullptr},
    {"mnuarchivo", "mnu2", "-", "", nullptr},
    {"mnuarchivo", "mnuarchivosalir", "Salir", "Ctrl+Q", &MDIForm1::mnuarchivosalir_Click},
    {"mnuedicion", "mnuediciondeshacer", "Deshacer", "", &MDIForm1::mnuediciondeshacer_Click},
    {"mnuedicion", "mnuedicionrehacer", "Rehacer", "", &MDIForm1::mnuedicionrehacer_Click},
    {"mnuedicion", "sep", "-", "", nullptr},
    {"mnuedicion", "mnuedicioncopiar", "&Copiar", "Ctrl+C", &MDIForm1::mnuedicioncopiar_Click},
    {"mnuedicion", "mnuedicioncortar", "Cortar", "Ctrl+X", &MDIForm1::mnuedicioncortar_Click},
    {"mnuedicion", "mnuedicionpegar", "Pegar", "Ctrl+V", &MDIForm1::mnuedicionpegar_Click},
    {"mnuedicion", "separator", "-", "", nullptr},
    {"mnuedicion", "mnuedicionseleccionar", "S&eleccionar todo", "Ctrl+E", &MDIForm1::mnuedicionseleccionar_Click},
    {"mnuherramientas", "mnuherramientasventana", "Ventana de códigos", "F1", nullptr, "mnuherramientasventana_Click"},
    {"mnuherramientas", "mnuherramientascolores", "Colores RGB", "F2", nullptr, "mnuherramientascolores_Click"},
    {"mnuherramientas", "pspscreen", "Coordenadas de Pantalla", "F3", nullptr, "pspscreen_Click"},
    {"mnuherramientas", "mnuherramientasExplorador", "Explorador de Archivos", "", nullptr, "mnuherramientasExplorador_Click"},
    {"mnucodigos", "@smp", "", "", nullptr},
    {"smp", "mnucodigoshola", "¡Hola Mundo!", "", nullptr, "mnucodigoshola_Click"},
    {"smp", "mnucodigosmenu", "Menu simple", "", nullptr, "mnucodigosmenu_Click"},
    {"mnucodigos", "@cmple", "", "", nullptr},
    {"cmple", "mnucodigosanimacion", "Animación", "", nullptr, "mnucodigosanimacion_Click"},
    {"mnugenerar", "crear_temporal", "crearlo", "", nullptr, "crear_temporal_click"},
    {"mnugenerar", "ejecutar_lua", "Ejecutar", "F5", nullptr, "ejecutar_lua_Click"},
    {"mnugenerar", "mnugenerarlua", "Compilar y guardar", "F6", nullptr, "mnugenerarlua_Click"},
    {"mnugenerar", "transfer", "Trasferir Script", "F7", nullptr, "transfer_Click"},
    {"mnuopciones", "mnuopcionesconfiguracion", "Configuración", "F4", &MDIForm1::mnuopcionesconfiguracion_Click},
    {"mnuventana", "mnuventanacascada", "Cascada", "", &MDIForm1::mnuventanacascada_Click},
    {"mnuventana", "mnuventanamosaicov", "Mosaico vertical", "", &MDIForm1::mnuventanamosaicov_Click},
    {"mnuventana", "mnuventanamosaicoh", "Mosaico horizontal", "", &MDIForm1::mnuventanamosaicoh_Click},
    {"mnuventana", "mnuventanaorganizar", "Organizar iconos", "", &MDIForm1::mnuventanaorganizar_Click},
    {"mnuventana", "mnu3", "-", "", nullptr},
    {"mnuventana", "mnuventanaminimizar", "Minimizar todo", "", &MDIForm1::mnuventanaminimizar_Click},
    {"mnuventana", "mnuventanarestaurar", "Restaurar todo", "", &MDIForm1::mnuventanarestaurar_Click},
    {"mnuventana", "mnu4", "-", "", nullptr},
    {"mnuventana", "mnuventanacerrar", "Cerrar todas", "", &MDIForm1::mnuventanacerrar_Click},
    {"mnuayuda", "actualizacion_online", "Actualizaciones Online", "F12", nullptr, "actualizacion_online_Click"},
    {"mnuayuda", "separador_lol", "-", "", nullptr},
    {"mnuayuda", "mnuayudaacerca", "Acerca de", "", &MDIForm1::mnuayudaacerca_Click},
};

// The items that the menu-state timer enables while a document is open, in its order.
constexpr const char *kTimerItems[] = {
    "mnuedicionseleccionar", "mnuedicionpegar", "mnuedicioncortar", "mnuedicioncopiar",
    "mnuarchivocomo", "mnuarchivoguardar", "ejecutar_lua", "transfer",
    "mnucodigoshola", "mnucodigosmenu", "mnucodigosanimacion", "mnugenerarlua",
};

} // namespace

// The timer is set up here but started at the end of Form_Load, so no tick comes before the
// start-up document and the recent list are in place.
MDIForm1::MDIForm1(QWidget *parent)
    : QMainWindow(parent), m_mdi(new QMdiArea(this)), m_timer(new QTimer(this)),
      m_saveDialog(std::make_unique<controls::CommonDialog>())
{
    g_instance = this;
    ToolWindow::setHostArea(m_mdi);
    setObjectName("MDIForm1");
    setWindowTitle("Quillmark v3.0.0");
    setWindowIcon(QIcon(":/shell/icon.png"));
    m_mdi->setObjectName("mdiArea");
    m_mdi->setBackground(QColor(0x80, 0x80, 0x80));
    // A child reaching past the area's edge stays reachable.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    buildMenus();
    // The menu bar's height is added to that of the form, which is why the menus are built first:
    // the size hint depends on their entries.
    resize(platform::twipsToPixels(9480), platform::twipsToPixels(6945) + menuBar()->sizeHint().height());

    // Tool windows can be activated too, and the signal carries null when no child is active. The
    // cast fails for both, so m_lastActiveDocument keeps the last script window.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        if (auto *doc = qobject_cast<frmDocumento *>(w))
            m_lastActiveDocument = doc;
    });
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &MDIForm1::Timer1_Timer);
}

// Clears the pointer only if it still names this window, so that a newer instance is not lost.
MDIForm1::~MDIForm1()
{
    if (g_instance == this)
        g_instance = nullptr;
}

MDIForm1 *MDIForm1::instance() { return g_instance; }

// Works in two passes. All menus are made first, so that item rows can name any of them in any
// order; then the rows fill them from top to bottom. The menus belong to this window, which lets
// action() find their entries by object name.
void MDIForm1::buildMenus()
{
    std::map<QString, QMenu *> menus;
    for (const TopMenu &m : kMenus) {
        auto *menu = new QMenu(QString::fromUtf8(m.caption), this);
        menu->setObjectName(m.name);
        menus[m.name] = menu;
        if (!m.parent)
            menuBar()->addMenu(menu);
    }
    for (const MenuItem &item : kItems) {
        // at() throws for a menu name missing from kMenus, so a mistyped row fails at start-up.
        QMenu *menu = menus.at(item.menu);
        const QString name = QString::fromUtf8(item.name);
        // "@smp" becomes "smp" and hangs that submenu here; the row makes no action of its own.
        if (name.startsWith('@')) {
            menu->addMenu(menus.at(name.mid(1)));
            continue;
        }
        QAction *a = QString::fromUtf8(item.caption) == "-" ? menu->addSeparator()
                                                             : menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(name);
        // Tests the first character, so an empty text sets no shortcut.
        if (*item.shortcut)
            a->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
        if (item.handler)
            connect(a, &QAction::triggered, this, item.handler);
        else if (item.command)
            connect(a, &QAction::triggered, this, [this, command = QString::fromUtf8(item.command)] {
                // The name is looked up at each click, so a command may be registered after the
                // menus are built. Until then the item does nothing.
                runCommand(command);
            });
    }
    m_recentMenu = menus.at("Pr");
    // Element 1 of the recent entries, "Recientes", stays hidden as in the form.
    QAction *first = m_recentMenu->addAction("Recientes");
    first->setObjectName("mnuReciente1");
    first->setVisible(false);
    // Hidden at first; Form_Load hands this separator to the recent list together with the menu.
    action("mnuSeparador")->setVisible(false);
    // "crearlo" is never for the user.
    action("crear_temporal")->setVisible(false);
}

// Searches all descendants by object name and returns null for an unknown one. The callers here
// use the result unchecked, so the names in kTimerItems must also stand in kItems.
QAction *MDIForm1::action(const QString &name) const { return findChild<QAction *>(name); }

void MDIForm1::Form_Load()
{
    // 1-2: the program folder becomes the current directory.
    const QString folder = platform::programFolder();
    // File names without a folder resolve against this directory, including the one savePath gives
    // for a document with no file.
    QDir::setCurrent(folder);
    // ProgramFolder ends in exactly one added slash where there was none: "/opt/app" becomes
    // "/opt/app/".
    ProgramFolder = folder.endsWith('/') ? folder : folder + '/';

    // 3: the document named on the command line.
    const QString line = platform::commandLine();
    // The whole command line is taken as one path. If it cannot be opened, openDocumentFile tells
    // the user and start-up goes on.
    if (!line.isEmpty()) {
        if (frmDocumento *doc = openDocumentFile(line, platform::fileNameOf(line))) {
            // Replaces the size that the document's own Form_Load chose from the main window's
            // height.
            doc->setGeometry(QRect(QPoint(0, 0), platform::twipsRect(0, 0, 8000, 10350).size()));
            showExplorer();
        }
    }

    // 4: the recent-files list.
    if (!RecentList) {
        // Made once, so a second Form_Load would not connect entryChosen again and open each
        // chosen file twice.
        RecentList = std::make_unique<Class1>();
        RecentList->setCount(6);
        RecentList->Init(m_recentMenu, action("mnuSeparador"));
        connect(RecentList.get(), &Class1::entryChosen, this, [this](std::int16_t i) { mnuReciente_Click(i); });
    }
    m_timer->start();
}

// Null when no child is active or when the active one is a tool window; callers must test for it.
frmDocumento *MDIForm1::activeDocument() const
{
    return qobject_cast<frmDocumento *>(m_mdi->activeSubWindow());
}

// For callers that still need a script while a tool window is in front: the active document if
// there is one, else the last one activated.
frmDocumento *MDIForm1::lastActiveDocument() const
{
    if (frmDocumento *doc = activeDocument())
        return doc;
    return m_lastActiveDocument.data();
}

// The new window puts itself into the MDI area and deletes itself on closing, so the caller does
// not own it. It is not counted yet; the caller has to raise OpenDocumentCount, because closing
// lowers it.
frmDocumento *MDIForm1::createDocument() { return new frmDocumento(this); }

frmDocumento *MDIForm1::newDocument()
{
    frmDocumento *doc = createDocument();
    ++Module1::OpenDocumentCount;
    // The count is raised first, so with two documents open the next is "Nuevo script 3". The save
    // code looks for "Nuevo script " in the caption to decide whether to ask for a file name, so
    // the wording must not change here alone.
    doc->setWindowTitle(QString("Nuevo script %1").arg(Module1::OpenDocumentCount));
    doc->show();
    return doc;
}

frmDocumento *MDIForm1::openDocumentFile(const QString &path, const QString &caption)
{
    // A file that cannot be read is named to the user, and no window is made for it.
    const QFileInfo fi(path);
    // Tested before the window is made, because constructing a document already runs
    // crear_temporal_click and changes the current script's name.
    frmDocumento *doc = fi.isFile() && fi.isReadable() ? new frmDocumento(this) : nullptr;
    // Loading can still fail after the test. The window then exists but is not counted, and
    // discard removes it without touching the count.
    if (!doc || !doc->txtFile->LoadFile(path)) {
        if (doc)
            doc->discard();
        platform::msgBox("No se puede abrir el archivo:\n" + path, platform::vbExclamation, "Qmark", this);
        return nullptr;
    }
    // Reading a file is no change of the user's.
    doc->Modified = false;
    doc->FilePath = fi.absoluteFilePath();
    doc->setWindowTitle(caption);
    doc->show();
    // Counted only once the file is loaded and shown, to match the single decrement on closing.
    ++Module1::OpenDocumentCount;
    return doc;
}

// Registering a name again replaces its function; an empty function makes runCommand return false.
void MDIForm1::setCommand(const QString &handler, std::function<void()> run)
{
    m_commands[handler] = std::move(run);
}

// Returns false when nothing is registered under the name, and otherwise runs the function before
// returning. Names must match in case too: "crear_temporal_click" has a small c where the other
// commands end in "_Click".
bool MDIForm1::runCommand(const QString &handler)
{
    const auto it = m_commands.find(handler);
    if (it == m_commands.end() || !it->second)
        return false;
    it->second();
    return true;
}

void MDIForm1::showExplorer() { runCommand("mnuherramientasExplorador_Click"); }

// Sets the items' state from the count on each tick, so a menu can lag up to half a second behind
// an opened or closed document.
void MDIForm1::Timer1_Timer()
{
    const bool enable = Module1::OpenDocumentCount != 0;
    for (const char *name : kTimerItems)
        action(name)->setEnabled(enable);
}

// The documents ask first and the quit question comes last, so a No there keeps the program open
// with its children already closed. mnuarchivosalir_Click asks in the opposite order.
void MDIForm1::closeEvent(QCloseEvent *event)
{
    if (!closeChildren()) {
        event->ignore();
        return;
    }
    if (platform::msgBox("¿Salir del programa?", platform::vbYesNo | platform::vbQuestion,
                         "Quillmark", this) != platform::vbYes) {
        event->ignore();
        return;
    }
    event->accept();
    platform::endProgram();
}

// close() returns false when a child ignores its close event. Children earlier in the list are
// closed by then and stay closed. The loop runs over a copy of the list, so windows may leave the
// area meanwhile.
bool MDIForm1::closeChildren()
{
    // Each document asks its save question; a Cancel, or a save that fails, stops here.
    for (QMdiSubWindow *w : m_mdi->subWindowList())
        if (!w->close())
            return false;
    return true;
}

// Any state other than Qt::WindowMinimized restores the children to normal size.
void MDIForm1::setChildrenState(Qt::WindowStates state)
{
    for (QMdiSubWindow *w : m_mdi->subWindowList()) {
        if (state == Qt::WindowMinimized)
            w->showMinimized();
        else
            w->showNormal();
    }
}

void MDIForm1::mnuventanacascada_Click() { m_mdi->cascadeSubWindows(); }

void MDIForm1::tileChildren(Qt::Orientation orientation)
{
    // Vertical tiling puts the children side by side, horizontal one above the other.
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : m_mdi->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    // The viewport leaves out the scroll bars and the frame, so the tiles fill just the visible
    // part.
    const QRect area = m_mdi->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        // Leaves the maximised state first, so that the geometry set next is the one shown.
        windows[i]->showNormal();
        // Multiplying before dividing keeps rounding from adding up: three children in a width of
        // 1000 start at 0, 333 and 666, each 333 wide, which leaves one pixel free at the right.
        if (orientation == Qt::Vertical)
            windows[i]->setGeometry(i * area.width() / n, 0, area.width() / n, area.height());
        else
            windows[i]->setGeometry(0, i * area.height() / n, area.width(), area.height() / n);
    }
}

void MDIForm1::mnuventanamosaicov_Click() { tileChildren(Qt::Vertical); }
void MDIForm1::mnuventanamosaicoh_Click() { tileChildren(Qt::Horizontal); }

void MDIForm1::mnuventanaorganizar_Click()
{
    // Minimised children line up along the bottom edge.
    const QRect area = m_mdi->viewport()->rect();
    // Left edge of the next window: widths of 160, 160 and 200 give positions 0, 160 and 320. The
    // row does not wrap.
    int x = 0;
    for (QMdiSubWindow *w : m_mdi->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize s = w->size();
        w->move(x, area.height() - s.height());
        x += s.width();
    }
}

void MDIForm1::mnuventanaminimizar_Click() { setChildrenState(Qt::WindowMinimized); }
void MDIForm1::mnuventanarestaurar_Click() { setChildrenState(Qt::WindowNoState); }

// Unlike closeChildren this goes on after a refusal, so a Cancel keeps that one document and the
// rest are still asked.
void MDIForm1::mnuventanacerrar_Click()
{
    for (QMdiSubWindow *w : m_mdi->subWindowList())
        w->close();
}

void MDIForm1::mnuopcionesconfiguracion_Click() { singleWindow<Form2>()->showTool(true); }

void MDIForm1::mnuayudaacerca_Click()
{
    // Lives on the stack: exec() returns only when the box is closed, and the box goes with this
    // call.
    Form3 about(this);
    about.exec();
}

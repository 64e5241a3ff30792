/*
 * Builds the explorer's toolbar, frame and list view and connects them to a clsListFile, which
 * does the listing, and a cSubclassListView, which skins the column header. Toolbar clicks become
 * calls on the lister; its changePath signal comes back as the frame's title. Both helpers are
 * created in Form_Load, once the controls exist, and released in Form_Unload, on closing or at the
 * latest in the destructor. Between closing and destruction both pointers are null, so button
 * clicks and skin changes check first.
 */
#include "explorer/explorer_window.h"

#include "controls/image_list.h"
#include "controls/list_view.h"
#include "explorer/list_file.h"
#include "explorer/subclass_list_view.h"
#include "platform/program_folder.h"
#include "platform/twips.h"
#include "platform/window_messages.h"
#include "shell/module1.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QTransform>

namespace {

// A 24 x 24 arrow pointing up, turned by degrees, filled with fill and edged a darker green.
QPixmap arrow(qreal degrees, const QColor &fill)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the middle first, so the turn is about the arrow's centre; -90 points it
    // left.
    p.translate(12, 12);
    p.rotate(degrees);
    QPainterPath path;
    path.moveTo(0, -10);
    path.lineTo(9, 0);
    path.lineTo(4, 0);
    path.lineTo(4, 10);
    path.lineTo(-4, 10);
    path.lineTo(-4, 0);
    path.lineTo(-9, 0);
    path.closeSubpath();
    p.setPen(QPen(QColor(0, 100, 0), 1.2));
    p.setBrush(fill);
    p.drawPath(path);
    return pixmap;
}

constexpr qreal kUp = 0, kLeft = -90, kRight = 90;

} // namespace

Explorador::Explorador() : ToolWindow("Explorador", 3795, 8715)
{
    setObjectName("Explorador");
    QWidget *c = client();
    ImageListNormal = new controls::ImageList(QSize(24, 24), this);
    imagelistup = new controls::ImageList(QSize(24, 24), this);
    const qreal directions[] = {kUp, kLeft, kRight};
    // Both lists use the same keys, 1 up, 2 left, 3 right, so buildToolbar finds a button's plain
    // and bright picture under one key.
    for (int i = 0; i < 3; ++i) {
        ImageListNormal->add(QString::number(i + 1), arrow(directions[i], QColor(152, 220, 152)));
        imagelistup->add(QString::number(i + 1), arrow(directions[i], QColor(0, 230, 0)));
    }
    ImageList1[0] = new controls::ImageList(QSize(16, 16), this);
    ImageList1[1] = new controls::ImageList(QSize(32, 32), this);

    Toolbar1 = placed(new QToolBar(c), "Toolbar1", 0, 0, 3795, 720);
    buildToolbar();
    // Places count from each parent's corner: this panel starts at 720, where the toolbar ends,
    // and the frame inside it starts again at 0.
    auto *picture1 = placed(new QWidget(c), "Picture1", 0, 720, 3735, 7935);
    Frame1 = placed(new QGroupBox(picture1), "Frame1", 120, 0, 3495, 7935);
    // The closest installed sans font stands in where "MS Sans Serif" is missing.
    QFont caption("MS Sans Serif");
    caption.setFamilies({"MS Sans Serif", "Liberation Sans", "DejaVu Sans", "sans-serif"});
    caption.setPointSizeF(8.25);
    caption.setBold(true);
    Frame1->setFont(caption);
    ListView1 = placed(new controls::ListView(Frame1), "ListView1", 120, 240, 3255, 7575);
    // The frame's bold caption font is not the list's.
    QFont listFont = caption;
    listFont.setBold(false);
    ListView1->setFont(listFont);
    // Last, because it hands over the list view and image lists made above, and a path change sets
    // the title of Frame1.
    Form_Load();
}

// Runs while the child widgets still exist, as QObject deletes them later; after closeEvent the
// pointers are already empty and the second unload does nothing.
Explorador::~Explorador() { Form_Unload(); }

void Explorador::buildToolbar()
{
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    // Buttons 1, 3 and 5 carry the arrows; 2 and 4 are the gaps between them.
    const struct {
        const char *tip;
        const char *picture;
    } buttons[] = {{"  Subir nivel", "1"}, {nullptr, nullptr}, {"Campiar Path", "3"},
                   {nullptr, nullptr},     {"Volver a C:/", "2"}};
    for (int i = 0; i < 5; ++i) {
        auto *button = new QAction(Toolbar1);
        button->setObjectName(QString("Button%1").arg(i + 1));
        if (buttons[i].picture) {
            QIcon icon(ImageListNormal->picture(buttons[i].picture));
            // The brighter picture shows while the pointer is over the button.
            icon.addPixmap(imagelistup->picture(buttons[i].picture), QIcon::Active);
            button->setIcon(icon);
            button->setToolTip(buttons[i].tip);
        } else {
            button->setSeparator(true);
        }
        Toolbar1->addAction(button);
        // The gaps are connected too, but 2 and 4 fall to the default case and do nothing.
        connect(button, &QAction::triggered, this, [this, i] { Toolbar1_ButtonClick(i + 1); });
    }
}

void Explorador::Form_Load()
{
    m_skinFile = platform::programPath("Skin.bmp");
    m_configFile = Module1::configPath();
    m_headerSkin = std::make_unique<cSubclassListView>();
    cFile = std::make_unique<clsListFile>();
    // Connected before the first Listar, so a changePath emitted during it already reaches the
    // frame.
    connect(cFile.get(), &clsListFile::changePath, this, &Explorador::cFile_changePath);
    cFile->SetControls(ListView1, ImageList1[0], ImageList1[1]);
    cFile->Listar("/");
    m_headerSkin->SubClassListView(platform::windowHandle(ListView1));
    setColumnHeader(m_skinFile, 0, 0, true, false);
    ListView1->setView(controls::ListView::lvwList);
    move(platform::twipsToPixels(8000), 0);
}

void Explorador::Form_Unload()
{
    // The skin lets go of the list view and its header before they go.
    m_headerSkin.reset();
    cFile.reset();
}

void Explorador::setColumnHeader(const QString &SpathSkin, long lColorNormal, long lColorUp,
                                 bool bIconAlingmentRight, bool bTextBold)
{
    if (!m_headerSkin)
        return;
    // An unreadable file gives a null QImage, which is passed on as it is.
    m_headerSkin->setSkinPicture(QImage(SpathSkin));
    m_headerSkin->setTextNormalColor(lColorNormal);
    m_headerSkin->setTextResalteColor(lColorUp);
    m_headerSkin->setIconAlingmentRight(bIconAlingmentRight);
    m_headerSkin->setHedersFontBlod(bTextBold);
}

void Explorador::closeEvent(QCloseEvent *event)
{
    // The helpers go at once, while the window itself is only deleted later through
    // WA_DeleteOnClose.
    Form_Unload();
    ToolWindow::closeEvent(event);
}

void Explorador::cFile_changePath(const QString &Ruta) { Frame1->setTitle(Ruta); }

void Explorador::Toolbar1_ButtonClick(int index)
{
    if (!cFile)
        return;
    switch (index) {
    case 1:
        cFile->subirNivel();
        break;
    case 3:
        // The configured folder, as it is; an empty value names none and lists nothing.
        m_pathValue = Module1::LeerIni(m_configFile, "explorador", "path", "");
        cFile->Listar(m_pathValue);
        if (cFile)  // closed while the listing let events run
            cFile->subirNivel();
        break;
    case 5:
        cFile->Listar("/");
        break;
    default:
        break;
    }
}

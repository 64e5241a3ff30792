/*
 * Shows one folder's entries in a list view and acts on double clicks there. A listing clears the
 * view, reads the folder into m_records and the two image lists, lets events run once if the view
 * is visible, and then adds the rows. Rows and records share one order, so the selected row's
 * number finds its record. SetControls has to come first, because a listing uses the bound
 * controls unchecked. Moves started here go through list as well, and emit changePath only if the
 * lister still exists afterwards.
 */
#include "explorer/list_file.h"

#include "controls/image_list.h"
#include "controls/list_view.h"
#include "explorer/desktop_file_types.h"
#include "platform/clock.h"
#include "platform/program_folder.h"
#include "platform/shell_open.h"
#include "platform/twips.h"
#include "shell/document_window.h"
#include "shell/main_window.h"
#include "shell/module1.h"

using explorer::ArchivoInfo;

clsListFile::clsListFile(QObject *parent, std::shared_ptr<explorer::FileTypeProvider> types)
    : QObject(parent), m_types(types ? std::move(types) : std::make_shared<explorer::DesktopFileTypes>())
{
}

clsListFile::~clsListFile() = default;

void clsListFile::SetControls(controls::ListView *ListView, controls::ImageList *ImageList1,
                              controls::ImageList *ImageList2)
{
    // Binding again first drops the old connections, so one double click is not handled twice when
    // the same view comes back.
    if (mvarListView)
        disconnect(mvarListView, nullptr, this, nullptr);
    mvarListView = ListView;
    m_smallIcons = ImageList1;
    m_largeIcons = ImageList2;
    const int back = ListView->BackColor();
    ImageList1->setBackColor(back);
    ImageList2->setBackColor(back);
    ImageList1->setMaskColor(back);
    ImageList2->setMaskColor(back);

    // The order fixes the sub-item numbers used in fill: the name is the item itself, then size 1,
    // type 2, date 3 and attributes 4.
    static constexpr struct {
        const char *caption;
        int pixels;
        Qt::Alignment alignment;
    } kColumns[] = {{"Nombre", 140, Qt::AlignLeft},
                    {"Tamaño", 70, Qt::AlignRight},
                    {"Tipo", 160, Qt::AlignLeft},
                    {"Fecha", 120, Qt::AlignLeft},
                    {"Atributo", 60, Qt::AlignRight}};
    ListView->clearColumnHeaders();
    for (const auto &c : kColumns)
        ListView->addColumnHeader(QString::fromUtf8(c.caption), c.pixels * platform::twipsPerPixel(), c.alignment);
    connect(ListView, &controls::ListView::DblClick, this, &clsListFile::mvarListView_DblClick);
}

void clsListFile::Listar(QString path) { list(std::move(path)); }

bool clsListFile::list(QString path)
{
    // If this listing holds 5 and another starts while events run, m_listing becomes 6; the
    // mismatch stops this one from adding its rows on top of the newer ones.
    const unsigned listing = ++m_listing;
    m_path = path;
    mvarListView->clearItems();
    if (!leerCarpeta(path, "*.*"))
        return true;
    // Events run once so the emptied list shows; a list not on screen has nothing to show,
    // and a window being built must not have events run under it.
    if (mvarListView->isVisible()) {
        // Becomes null when the lister is destroyed; after that not even m_listing may be read.
        const QPointer<clsListFile> alive(this);
        platform::Clock::processEvents();
        // The window may have been closed, and its lister with it.
        if (!alive)
            return false;
    }
    // A listing started while events ran has replaced this one.
    if (listing != m_listing || !mvarListView)
        return true;
    mvarListView->setIcons(m_largeIcons);
    mvarListView->setSmallIcons(m_smallIcons);
    fill(m_records);
    return true;
}

bool clsListFile::leerCarpeta(const QString &path, const QString &pattern)
{
    // The view lets go of both image lists while they are emptied and refilled; list attaches them
    // again before adding rows.
    mvarListView->setIcons(nullptr);
    mvarListView->setSmallIcons(nullptr);
    m_smallIcons->clear();
    m_largeIcons->clear();
    explorer::FolderListing listing = explorer::readFolder(path, pattern, *m_types, platform::programFolder());
    for (const explorer::PictureRequest &p : listing.pictures) {
        const QIcon icon = m_types->icon(p.path);
        m_smallIcons->add(p.key, icon);
        m_largeIcons->add(p.key, icon);
    }
    // Replaced even when nothing was read, so no records of the previous folder stay behind an
    // empty list.
    m_records = std::move(listing.records);
    return !m_records.empty();
}

void clsListFile::fill(const std::vector<ArchivoInfo> &records)
{
    controls::ListView &view = *mvarListView;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ArchivoInfo &r = records[i];
        const int item = view.addItem(r.name, r.iconKey, r.iconKey);
        if (r.iconKey != explorer::kFolderKey)
            view.setSubItem(item, 1, explorer::sizeText(r.size));
        view.setSubItem(item, 2, r.typeText);
        view.setSubItem(item, 3, explorer::dateText(r.lastWriteTime));
        view.setSubItem(item, 4, explorer::attributeLetters(r.attributes));
        // Refreshes at rows 0, 1000, 2000 and so on, so a long folder shows progress without a
        // redraw per row.
        if (i % 1000 == 0)
            view.Refresh();
    }
}

void clsListFile::subirNivel()
{
    const std::optional<QString> up = explorer::parentFolder(m_path);
    if (!up)
        return;
    // When list returns false this object is gone, so neither m_path nor the signal may be
    // touched.
    if (list(*up))
        emit changePath(m_path);
}

void clsListFile::mvarListView_DblClick()
{
    const int index = mvarListView ? mvarListView->selectedItem() : -1;
    if (index < 0 || index >= static_cast<int>(m_records.size()))
        return;
    // A copy, because list replaces m_records while the name is still in use.
    const ArchivoInfo record = m_records[static_cast<std::size_t>(index)];
    if (record.typeText == explorer::kFolderType) {
        if (list(explorer::childPath(m_path, record.name)))
            emit changePath(m_path);
        return;
    }
    const QString file = explorer::childPath(m_path, record.name);
    // The caption is the name without its last four characters: nine characters leave five, and
    // four or fewer leave an empty caption.
    if (record.typeText.compare(QLatin1String("Quillmark"), Qt::CaseInsensitive) == 0)
        openDocument(file, record.name.left(std::max<qsizetype>(0, record.name.size() - 4)));
    else
        platform::shellOpen(file);
}

void clsListFile::openDocument(const QString &file, const QString &caption)
{
    MDIForm1 *main = MDIForm1::instance();
    if (!main)
        return;
    // The host counts the window and names a file it cannot read.
    frmDocumento *doc = main->openDocumentFile(file, caption);
    if (!doc)
        return;
    Module1::ExplorerDocument = doc;
    // The size is given in twips and converted to pixels; the window goes to the top left corner.
    doc->setGeometry(QRect(QPoint(0, 0), platform::twipsRect(0, 0, 8000, 10350).size()));
}

#include "tools/snippet_window.h"

#include "platform/twips.h"
#include "shell/document_window.h"
#include "shell/main_window.h"
#include "tools/script_files.h"
#include "tools/snippet_table.h"
#include "controls/tab_control.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Geometry in twips. The tab rows take the top of the tab control; its pages start below
// them, and each page's frame stands 840 below the control's top edge.
constexpr int kTabRowTwips = 360;
constexpr int kHeaderTwips = 2 * kTabRowTwips;
constexpr int kFrameWidth = 6735, kFrameHeight = 2895;
constexpr int kOptionTop = 240, kOptionStep = 360, kOptionHeight = 255, kLeftColumn = 120;

} // namespace

Form4::Form4() : ToolWindow(QString(61, ' ') + "Ventana de códigos", 7290, 4530)
{
    setObjectName("Form4");
    QWidget *c = client();
    c->setFont(QFont("Arial", 8));
    SSTab1 = placed(new tools::TabControl(6, platform::twipsToPixels(kTabRowTwips), c), "SSTab1",
                    0, 0, 7215, 3975);
    const auto tabs = tools::snippetTabs();
    for (int t = 0; t < static_cast<int>(tabs.size()); ++t)
        SSTab1->addTab(QString::fromUtf8(tabs[t].caption), buildPage(t));
    Combo1 = m_pages[3].list;
    Combo2 = m_pages[10].list;

    KewlButtons1 = placed(new QPushButton("Insertar", c), "KewlButtons1", 3480, 4080, 1815, 375);
    KewlButtons2 = placed(new QPushButton("Cerrar", c), "KewlButtons2", 5400, 4080, 1815, 375);
    connect(KewlButtons1, &QPushButton::clicked, this, &Form4::KewlButtons1_Click);
    connect(KewlButtons2, &QPushButton::clicked, this, &Form4::KewlButtons2_Click);
    Form_Load();
}

void Form4::Form_Load() { move(platform::twipsToPixels(8000), 0); }

QWidget *Form4::buildPage(int tab)
{
    auto *page = new QWidget;
    // Frame n + 1 shows on tab n, placed in the control's coordinates like the page.
    auto *frame = placed(new QFrame(page), QString("Frame%1").arg(tab + 1), 120,
                         840 - kHeaderTwips, kFrameWidth, kFrameHeight);
    if (tools::snippetTabs()[tab].list)
        buildList(tab, frame);
    else
        buildOptions(tab, frame);
    return page;
}

void Form4::buildOptions(int tab, QWidget *frame)
{
    const int right = tools::snippetTabs()[tab].rightColumnTwips;
    const std::vector<const tools::SnippetEntry *> entries = tools::entriesOfTab(tab);
    std::array<int, 2> rows{0, 0};
    for (const tools::SnippetEntry *e : entries)
        ++rows[e->column];
    std::array<int, 2> row{0, 0};
    // One group per page, so that clicking the chosen option, alone on its page or not,
    // never clears it.
    auto *group = new QButtonGroup(frame);
    for (const tools::SnippetEntry *e : entries) {
        const int r = row[e->column]++;
        const int left = e->column == 0 ? kLeftColumn : right;
        // A left option reaches the right column only in rows that column leaves empty.
        const int end = (e->column == 0 && r < rows[1]) ? right - 60 : kFrameWidth - 120;
        auto *option = placed(new QRadioButton(e->captionText(), frame), QString::fromLatin1(e->name),
                              left, kOptionTop + r * kOptionStep, end - left, kOptionHeight);
        group->addButton(option);
        if (option->sizeHint().width() > option->width())
            option->setToolTip(option->text());
        option->setChecked(m_pages[tab].options.empty());
        m_pages[tab].options.emplace_back(option, e);
    }
}

void Form4::buildList(int tab, QWidget *frame)
{
    const tools::SnippetTab &info = tools::snippetTabs()[tab];
    auto *box = placed(new QGroupBox(QString::fromUtf8(info.frameCaption), frame),
                       QString::fromLatin1(info.frameName), 120, 960, 6495, 975);
    auto *list = placed(new QComboBox(box), QString::fromLatin1(info.listName), 120, 360, 6135, 315);
    list->setEditable(true);
    // Typed text picks nothing unless it spells an entry; it is never added to the list.
    list->setInsertPolicy(QComboBox::NoInsert);
    for (const tools::SnippetEntry *e : tools::entriesOfTab(tab))
        list->addItem(e->captionText());
    list->setCurrentIndex(0);
    m_pages[tab].list = list;
}

const tools::SnippetEntry *Form4::chosenEntry() const
{
    const int tab = SSTab1->currentIndex();
    if (tab < 0 || tab >= static_cast<int>(m_pages.size()))
        return nullptr;
    const Page &page = m_pages[tab];
    if (page.list)
        return tools::findListEntry(tab, page.list->currentText());
    for (const auto &[option, entry] : page.options)
        if (option->isChecked())
            return entry;
    return nullptr;
}

void Form4::KewlButtons1_Click()
{
    const tools::SnippetEntry *entry = chosenEntry();
    frmDocumento *doc = tools::openLastNewDocument();
    if (!entry || !doc)
        return;
    doc->txtFile->setSelText(entry->insertedText());
    if (MDIForm1 *main = MDIForm1::instance())
        main->mdiArea()->setActiveSubWindow(doc);
    doc->txtFile->setFocus(Qt::OtherFocusReason);
}

void Form4::KewlButtons2_Click() { close(); }

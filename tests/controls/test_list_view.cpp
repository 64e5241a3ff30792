// The list view: views, pictures by key, the list mode's column width, batched rows.
#include "controls/image_list.h"
#include "controls/list_view.h"
#include "platform/twips.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QListView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using controls::ImageList;
using controls::ListView;

namespace {

// One solid colour, so a single pixel tells which picture is shown.
QPixmap filled(QColor colour, int size)
{
    QPixmap p(size, size);
    p.fill(colour);
    return p;
}

// Both lists hold the key "k" in different colours, so the colour of row 0 shows which list the
// current view draws from: the large one in the icon view, the small one in the list view.
TEST(ListView, ShowsThePicturesOfTheBoundListForTheView)
{
    ListView view;
    ImageList small(QSize(16, 16)), large(QSize(32, 32));
    small.add("k", filled(Qt::red, 16));
    large.add("k", filled(Qt::blue, 48));  // drawn at the list's size
    EXPECT_EQ(large.picture("k").size(), QSize(32, 32));
    view.addItem("uno", "k", "k");
    // This key is in neither list, so the row must come out without a picture rather than with
    // another row's.
    view.addItem("dos", "none", "none");
    // Added rows wait to be handed over in a batch; Refresh delivers them now, so the model has
    // rows to ask about.
    view.Refresh();
    // Taken once and still asked after setView, so the test also relies on the icon and list views
    // sharing one model.
    QAbstractItemModel *model = view.currentView()->model();

    const auto shown = [&](int row) { return model->index(row, 0).data(Qt::DecorationRole).value<QPixmap>(); };
    EXPECT_TRUE(shown(0).isNull());  // nothing bound
    view.setIcons(&large);
    view.setSmallIcons(&small);
    EXPECT_EQ(shown(0).toImage().pixelColor(0, 0), QColor(Qt::blue));
    view.setView(ListView::lvwList);
    EXPECT_EQ(shown(0).toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(shown(1).isNull());
    view.setSmallIcons(nullptr);
    EXPECT_TRUE(shown(0).isNull());
}

TEST(ListView, ReportViewHasAColumnPerHeaderWithItsWidthAndAlignment)
{
    ListView view;
    view.addColumnHeader("Nombre", 140 * 15);
    view.addColumnHeader("Tamaño", 70 * 15, Qt::AlignRight);
    const int item = view.addItem("a.txt", "", "");
    view.setSubItem(item, 1, "1 KB");
    // There are two headers, so index 3 has no column. The value must be kept all the same without
    // adding one: the model still counts 2 columns, while subItem gives the text back.
    view.setSubItem(item, 3, "out of the columns");
    view.setView(ListView::lvwReport);
    view.Refresh();
    EXPECT_EQ(view.currentView(), view.reportView());
    QAbstractItemModel *model = view.reportView()->model();
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Tamaño");
    EXPECT_EQ(model->index(0, 1).data().toString(), "1 KB");
    // Tested as a bit, since the alignment value may also carry a vertical flag.
    EXPECT_TRUE(model->index(0, 1).data(Qt::TextAlignmentRole).value<int>() & Qt::AlignRight);
    EXPECT_EQ(view.header()->sectionSize(0), platform::twipsToPixels(140 * 15));
    EXPECT_EQ(view.header()->sectionSize(1), platform::twipsToPixels(70 * 15));
    EXPECT_EQ(view.subItem(0, 3), "out of the columns");
    // Index 2 was never set, though 3 was; the gap reads as empty.
    EXPECT_EQ(view.subItem(0, 2), "");
}

TEST(ListView, ListModeColumnsFitTheWidestNameAndItemsArriveInBatches)
{
    ListView view;
    view.resize(400, 300);
    view.setView(ListView::lvwList);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString longest = "un nombre bastante más largo que los otros.txt";
    for (const QString &name : {QString("a"), longest, QString("b.lua")})
        view.addItem(name, "", "");
    // The view counts a new item at once, while the model gets it only when the event loop runs.
    // No event may be processed between adding the items and the next check, or the 0 rows would
    // no longer hold.
    EXPECT_EQ(view.itemCount(), 3);
    EXPECT_EQ(view.iconView()->model()->rowCount(), 0);  // not yet handed to the view
    QTRY_COMPARE(view.iconView()->model()->rowCount(), 3);

    // Measured with the view's own font, so the expected width follows whatever font the platform
    // supplies.
    const int needed = QFontMetrics(view.iconView()->font()).horizontalAdvance(longest);
    const QRect cell = view.iconView()->visualRect(view.iconView()->model()->index(1, 0));
    EXPECT_GE(view.iconView()->gridSize().width(), needed + 16);
    EXPECT_GE(cell.width(), needed);

    // With only "x" left the column must shrink again; a width that could only grow would stay at
    // the longest name.
    view.clearItems();
    view.addItem("x", "", "");
    view.Refresh();
    EXPECT_LT(view.iconView()->gridSize().width(), needed);
}

TEST(ListView, SelectionAndDoubleClickInEveryView)
{
    for (ListView::View mode : {ListView::lvwIcon, ListView::lvwList, ListView::lvwReport}) {
        SCOPED_TRACE(mode);
        ListView view;
        view.resize(300, 200);
        view.setView(mode);
        for (const char *name : {"uno", "dos", "tres"})
            view.addItem(name, "", "");
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_EQ(view.selectedItem(), -1);
        QAbstractItemView *v = view.currentView();
        const QModelIndex second = v->model()->index(1, 0);
        // A row has a rectangle only once it has been delivered and laid out; a click aimed at an
        // empty one would miss it.
        QTRY_VERIFY(v->visualRect(second).isValid());
        int doubleClicks = 0;
        QObject::connect(&view, &ListView::DblClick, [&] { ++doubleClicks; });
        // The plain click also supplies the press that an item view wants to see on the same row
        // before it accepts a double click.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(second).center());
        EXPECT_EQ(view.selectedItem(), 1);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(second).center());
        EXPECT_EQ(doubleClicks, 1);
        view.setSelectedItem(2);
        EXPECT_EQ(view.selectedItem(), 2);
        // -1 clears the selection, the same value that stands for no selection at the start.
        view.setSelectedItem(-1);
        EXPECT_EQ(view.selectedItem(), -1);
    }
}

TEST(ListView, BackColourIsAWindowsRgbValue)
{
    ListView view;
    // Three different bytes, so swapping red and blue would show in the palette.
    view.setBackColor(0x00C08040);  // blue C0, green 80, red 40
    EXPECT_EQ(view.BackColor(), 0x00C08040);
    EXPECT_EQ(view.iconView()->palette().color(QPalette::Base), QColor(0x40, 0x80, 0xC0));
}

} // namespace

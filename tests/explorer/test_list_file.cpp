// The folder lister filling a list view: columns, items, pictures, navigation, redraws.
#include "folder_tree.h"

#include "controls/image_list.h"
#include "controls/list_view.h"
#include "explorer/desktop_file_types.h"
#include "explorer/list_file.h"
#include "platform/twips.h"

#include <QAbstractItemView>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using controls::ListView;
using explorer_testing::CountingTypes;
using explorer_testing::FolderTree;

namespace {

// Gives each test a fresh tree, list view, pair of image lists and lister. The lister is declared
// last and so is destroyed first, while the view and the lists whose addresses it was given still
// exist.
class ListFile : public ::testing::Test {
protected:
    ListFile()
    {
        view.resize(300, 400);
        view.setView(ListView::lvwReport);
        // The members are initialised before this body runs, although they are declared further
        // down, so their addresses can be handed over here.
        lister.SetControls(&view, &small, &large);
    }

    // The names in the order the view holds them, not sorted again, so the comparisons check the
    // order as well.
    QStringList shownNames() const
    {
        QStringList out;
        for (int i = 0; i < view.itemCount(); ++i)
            out << view.itemText(i);
        return out;
    }
    // The item's text followed by its four sub-items: size, type, date and attribute letters.
    QStringList row(int i) const
    {
        QStringList out{view.itemText(i)};
        for (int s = 1; s <= 4; ++s)
            out << view.subItem(i, s);
        return out;
    }
    // Double-clicks the item at index in the list view.
    void doubleClick(int index)
    {
        QAbstractItemView *v = view.currentView();
        // The index comes from the view's current inner widget, whose viewport also receives the
        // clicks.
        const QModelIndex item = v->model()->index(index, 0);
        QTRY_VERIFY(v->visualRect(item).isValid());  // once laid out
        // A user's double-click: the first press selects, the second press is the double-click.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(item).center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(item).center());
    }

    FolderTree tree;
    // Shared with the lister, so a test can set type names and afterwards read which look-ups were
    // made.
    std::shared_ptr<CountingTypes> types = std::make_shared<CountingTypes>();
    ListView view;
    controls::ImageList small{QSize(16, 16)};
    controls::ImageList large{QSize(32, 32)};
    clsListFile lister{nullptr, types};
};

TEST_F(ListFile, SetControlsBuildsTheFiveColumnsAndGivesTheListsTheViewsBackColour)
{
    view.setBackColor(0x123456);
    // The fixture has already made this call once. Repeating it must replace the columns, not add
    // five more, and must pick up the back colour set in between.
    lister.SetControls(&view, &small, &large);
    const QList<ListView::ColumnHeader> columns = view.columnHeaders();
    ASSERT_EQ(columns.size(), 5);
    const int tpp = platform::twipsPerPixel();
    // The widths are listed in pixels. The view keeps them in twips, hence the factor in the
    // comparison below.
    const std::tuple<const char *, int, Qt::Alignment> expected[] = {{"Nombre", 140, Qt::AlignLeft},
                                                                    {"Tamaño", 70, Qt::AlignRight},
                                                                    {"Tipo", 160, Qt::AlignLeft},
                                                                    {"Fecha", 120, Qt::AlignLeft},
                                                                    {"Atributo", 60, Qt::AlignRight}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(columns[i].text, QString::fromUtf8(std::get<0>(expected[i])));
        EXPECT_EQ(columns[i].widthTwips, std::get<1>(expected[i]) * tpp);
        EXPECT_EQ(columns[i].alignment, std::get<2>(expected[i]));
    }
    // The mask colour is checked along with the back colour, for both lists.
    for (const controls::ImageList *list : {&small, &large}) {
        EXPECT_EQ(list->BackColor(), 0x123456);
        EXPECT_EQ(list->MaskColor(), 0x123456);
    }
}

TEST_F(ListFile, ListsFoldersFirstWithTheirDetailTextsAndPictures)
{
    tree.addFile("b.txt", 1024);
    tree.addFile("A.txt", 0);
    tree.addFile("c.exe", 1023);
    tree.addFolder("Zeta");
    tree.addFolder("alfa");
    tree.setTime("b.txt", 1204708022);
    tree.setTime("A.txt", 0);
    tree.setTime("c.exe", 951825600);
    tree.setTime("Zeta", 1204708022);
    tree.setTime("alfa", 1204708022);
    tree.setMode("A.txt", 0444);
    types->names = {{"txt", "Documento de texto"}};
    // Set up before the listing, to show further down that Listar by itself does not emit
    // changePath.
    QSignalSpy moved(&lister, &clsListFile::changePath);
    lister.Listar(tree.path());

    EXPECT_EQ(lister.path(), tree.path());
    ASSERT_EQ(view.itemCount(), 5);
    // Folders leave the size column empty, and the Directory bit has no letter, so the last column
    // is empty too.
    EXPECT_EQ(row(0), (QStringList{"alfa", "", "Carpeta de Archivos", "05.03.2008 9:07:02", ""}));
    EXPECT_EQ(row(1), (QStringList{"Zeta", "", "Carpeta de Archivos", "05.03.2008 9:07:02", ""}));
    // An empty file still shows 1 KB, and mode 0444 adds the R in front of the A.
    EXPECT_EQ(row(2), (QStringList{"A.txt", "1 KB", "Documento de texto", "01.01.1970 0:00:00", "RA"}));
    EXPECT_EQ(row(3), (QStringList{"b.txt", "2 KB", "Documento de texto", "05.03.2008 9:07:02", "A"}));
    EXPECT_EQ(row(4), (QStringList{"c.exe", "1 KB", "Aplicación", "29.02.2000 12:00:00", "A"}));
    const QStringList keys{"carpeta", "carpeta", "ztxt", "ztxt", "zexe0"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(view.iconKey(i), keys[i]);
        EXPECT_EQ(view.smallIconKey(i), keys[i]);
    }
    // One picture pair per key, bound to the view.
    EXPECT_EQ(small.count(), 3);
    EXPECT_EQ(large.count(), 3);
    for (const char *key : {"carpeta", "ztxt", "zexe0"}) {
        EXPECT_EQ(small.picture(key).size(), QSize(16, 16)) << key;
        EXPECT_EQ(large.picture(key).size(), QSize(32, 32)) << key;
    }
    EXPECT_EQ(view.SmallIcons(), &small);
    EXPECT_EQ(view.Icons(), &large);
    // Only txt needs a type look-up: the folder and exe texts are there without one. Icons are
    // asked for once per key, hence three.
    EXPECT_EQ(types->typeAsked.size(), 1);
    EXPECT_EQ(types->iconAsked.size(), 3);
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(ListFile, EachListingStartsAfreshAndAnUnreadableOneLeavesTheListEmpty)
{
    tree.addFile("a.txt");
    tree.addFile("b.exe");
    lister.Listar(tree.path());
    // The same folder again: the count stays at 2 only if the first listing's rows are cleared.
    lister.Listar(tree.path());
    EXPECT_EQ(view.itemCount(), 2);
    EXPECT_EQ(types->typeAsked.size(), 2);  // once per listing
    EXPECT_EQ(view.iconKey(1), "zexe0");    // numbers start again

    QSignalSpy moved(&lister, &clsListFile::changePath);
    lister.Listar(tree.file("missing"));
    EXPECT_EQ(view.itemCount(), 0);
    // The pictures of the previous listing are dropped as well, and the path below still becomes
    // the one asked for.
    EXPECT_EQ(small.count(), 0);
    EXPECT_EQ(lister.path(), tree.file("missing"));
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(ListFile, GoingUpListsTheParentAndSaysSoButNotAtTheRoot)
{
    tree.addFolder("a/b");
    tree.addFile("a/inside.txt");
    QSignalSpy moved(&lister, &clsListFile::changePath);

    // With and without a trailing separator the parent is the same, and it keeps its own separator
    // at the end.
    for (const QString &from : {tree.file("a/b"), tree.file("a/b/")}) {
        lister.Listar(from);
        lister.subirNivel();
        EXPECT_EQ(lister.path(), tree.file("a") + '/');
        EXPECT_EQ(shownNames(), (QStringList{"b", "inside.txt"}));
        // Asserted, because takeFirst below needs an entry. Taking it also empties the spy for the
        // next round.
        ASSERT_EQ(moved.count(), 1);
        EXPECT_EQ(moved.takeFirst().at(0).toString(), tree.file("a") + '/');
    }

    // The path starts with a separator, so field 0 is empty and field 1 is the topmost folder's
    // name.
    const QString top = '/' + tree.path().section('/', 1, 1);  // "/tmp", say
    lister.Listar(top);
    lister.subirNivel();
    EXPECT_EQ(lister.path(), "/");
    // Going up from "/tmp" lists "/", where the entry is called "tmp" without the separator.
    EXPECT_TRUE(shownNames().contains(top.mid(1)));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.takeFirst().at(0).toString(), "/");

    // From here on there is no parent, first at the root and then with an empty path. Neither call
    // may signal or refill the view, and setPath alone leaves the rows as they are.
    const int shown = view.itemCount();
    lister.subirNivel();
    lister.setPath("");
    lister.subirNivel();
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(view.itemCount(), shown);
}

TEST_F(ListFile, DoubleClickOnAFolderEntersItWithOneSeparator)
{
    // Creates dir along with inner, so dir is the only entry at the top and sits at index 0.
    tree.addFolder("dir/inner");
    tree.addFile("dir/file.txt");
    view.setView(ListView::lvwList);
    view.show();
    // The double-click goes to an item's rectangle on the screen, so the window has to be up
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy moved(&lister, &clsListFile::changePath);
    // The second start already ends in a separator, which must not be doubled in the joined path.
    for (const QString &start : {tree.path(), tree.path() + '/'}) {
        lister.Listar(start);
        doubleClick(0);
        EXPECT_EQ(lister.path(), tree.file("dir"));
        EXPECT_EQ(shownNames(), (QStringList{"inner", "file.txt"}));
        ASSERT_EQ(moved.count(), 1);
        EXPECT_EQ(moved.takeFirst().at(0).toString(), tree.file("dir"));
    }
    // Without a selection nothing happens.
    view.setSelectedItem(-1);
    // The signal is emitted directly, since a real double-click on an item would select it first.
    emit view.DblClick();
    EXPECT_EQ(lister.path(), tree.file("dir"));
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(ListFile, ALongListingIsRedrawnAfterTheFirstItemAndEveryThousandth)
{
    // Four padded digits make the name order equal the number order, so f2499.txt must be the last
    // row.
    for (int i = 0; i < 2500; ++i)
        tree.addFile(QString("f%1.txt").arg(i, 4, 10, QChar('0')));
    view.setView(ListView::lvwList);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // The rows each paint during the listing shows.
    struct PaintWatch : QObject {
        ListView *view = nullptr;
        QList<int> rows;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // The model's row count at the moment of painting tells how far the listing had got.
            if (e->type() == QEvent::Paint)
                rows << view->currentView()->model()->rowCount();
            // False passes the event on, so the viewport still paints.
            return false;
        }
    } watch;
    watch.view = &view;
    view.currentView()->viewport()->installEventFilter(&watch);
    lister.Listar(tree.path());
    // Paints after the listing has returned are not part of the count.
    view.currentView()->viewport()->removeEventFilter(&watch);

    // Paints before the first item, such as one of the emptied view, are skipped. The view is then
    // drawn after the items at index 0, 1000 and 2000; the last 499 rows cause no redraw of their
    // own during the listing.
    EXPECT_EQ(watch.rows.mid(watch.rows.indexOf(1)), (QList<int>{1, 1001, 2001}));
    QTRY_COMPARE(view.currentView()->model()->rowCount(), 2500);
    EXPECT_EQ(view.itemText(2499), "f2499.txt");
}

TEST_F(ListFile, AListingStartedWhileEventsRunReplacesTheOneThatLetThemRun)
{
    tree.addFile("first/a.txt");
    tree.addFile("first/b.txt");
    tree.addFile("second/c.txt");
    view.show();
    // A zero timer fires as soon as events are processed. That can only happen inside the outer
    // Listar, because no event loop runs between that call and the checks.
    QTimer::singleShot(0, &lister, [this] { lister.Listar(tree.file("second")); });
    lister.Listar(tree.file("first"));
    EXPECT_EQ(lister.path(), tree.file("second"));
    // The inner listing finishes first. The outer one must then stop, without adding its own rows
    // or restoring its path.
    EXPECT_EQ(shownNames(), (QStringList{"c.txt"}));
}

TEST(DesktopFileTypes, EveryFileAndFolderHasAnIconAndFilesAType)
{
    FolderTree tree;
    // An extension made up for the test with bytes that are not text, so the icon has to come from
    // a fallback.
    const QString unknown = tree.addFile("datos.zzqq", 4, "\x01\x02\x03\x04");
    const QString text = tree.addFile("nota.txt", 0, "hola\n");
    explorer::DesktopFileTypes types;
    for (const QString &path : {unknown, text, tree.path()}) {
        const QIcon icon = types.icon(path);
        // The two sizes are those of the small and large image lists used with the lister.
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << path.toStdString();
        EXPECT_FALSE(icon.pixmap(32, 32).isNull()) << path.toStdString();
    }
    // Only the text file is required to have a type name.
    EXPECT_FALSE(types.typeName(text).isEmpty());
}

} // namespace

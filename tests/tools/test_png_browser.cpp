// The PNG browser: its lists, and a click on a file drawing into the coordinates tool's screen.
#include "main_window_fixture.h"

#include "controls/drive_list.h"
#include "controls/folder_lists.h"
#include "controls/picture_box.h"
#include "platform/twips.h"
#include "png/bitmap_draw.h"
#include "png/png_browser.h"
#include "png/png_reader.h"
#include "tools/coordinates_window.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

namespace {

// The folder comes from a build definition, so the tests do not depend on the directory they run
// from.
const QString kSuite = QStringLiteral(QM_SOURCE_DIR "/../shared/testdata/pngsuite/");

class PngBrowser : public MainWindowTest {
protected:
    // Leaves three names ending in .png, one .txt file and a subfolder. The tests work on copies
    // in a temporary folder, so they can add files without touching the shared ones.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const char *name : {"basn6a08.png", "basn2c08.png"})
            QFile::copy(kSuite + name, pictures.filePath(name));
        // Named as a PNG, but with the signature of another format.
        testing_support::writeFile(pictures.filePath("gif.png"), "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
        // Is there to be left out: the file list must count 3, not 4.
        testing_support::writeFile(pictures.filePath("notes.txt"), "no picture");
        QDir(pictures.path()).mkpath("sub");
    }
    // The coordinates tool, then the browser through its button, shown on the pictures' folder.
    Form6 *open()
    {
        trigger("pspscreen");
        QTest::mouseClick(tool()->KewlButtons6, Qt::LeftButton);
        Form6 *w = singleWindow<Form6>(false);
        // Setting the folder list is enough, because the file list follows it.
        EXPECT_TRUE(w->Dir1->setPath(pictures.path()));
        return w;
    }
    // Looks the window up at each call, since some tests close the tool and have it opened again;
    // a kept pointer would dangle. Gives nullptr while no such window is open.
    static Form5 *tool() { return singleWindow<Form5>(false); }
    static void click(Form6 *w, const QString &name)
    {
        const QList<QListWidgetItem *> items = w->File1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        // The item's rectangle is in viewport coordinates and must lie in the visible part for the
        // click to land on it, hence the scroll first and the viewport as target.
        w->File1->scrollToItem(items[0]);
        QTest::mouseClick(w->File1->viewport(), Qt::LeftButton, {}, w->File1->visualItemRect(items[0]).center());
    }
    // What a direct read draws into a box like the tool's, emptied as a click empties it.
    static QImage directDraw(const QString &file)
    {
        // 7215 x 4095 twips is 481 x 273 pixels, the size of the tool's box. The box is declared
        // before the reader that holds its address, so it outlives it. Because the same reader
        // makes the expected image, a comparison with it checks how the browser prepares the box,
        // not the decoding itself.
        controls::PictureBox box;
        box.setBackColor(0);
        box.setWidth(7215);
        box.setHeight(4095);
        box.setPicture(QImage());
        png::BrowserRead read(&box);
        read.open(file.toStdString());
        return box.Picture();
    }

    QTemporaryDir pictures;
};

TEST_F(PngBrowser, OpensWithItsListsOnTheCurrentFolder)
{
    // The browser starts on the current folder. open() is not used here because it sets the path
    // itself and would hide that.
    QDir::setCurrent(pictures.path());
    trigger("pspscreen");
    QTest::mouseClick(tool()->KewlButtons6, Qt::LeftButton);
    Form6 *w = singleWindow<Form6>(false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString(49, ' ') + "Imágenes .PNG");
    EXPECT_EQ(w->client()->size(), platform::twipsRect(0, 0, 6285, 3075).size());
    const QSize own = w->frameGeometry().size();
    // The window is centred in the main window; the lower bound of 0 keeps its corner inside when
    // the main window is the smaller one.
    EXPECT_EQ(w->pos(), QPoint(std::max(0, (main->width() - own.width()) / 2),
                               std::max(0, (main->height() - own.height()) / 2)));
    EXPECT_EQ(w->findChild<QGroupBox *>("Frame1")->geometry(), platform::twipsRect(0, 0, 6255, 3015));
    EXPECT_EQ(w->Drive1->geometry(), platform::twipsRect(120, 240, 2055, 315));
    EXPECT_EQ(w->Dir1->geometry(), platform::twipsRect(120, 600, 3495, 2115));
    EXPECT_EQ(w->File1->geometry(), platform::twipsRect(3600, 240, 2535, 2625));
    EXPECT_EQ(w->KewlButtons5->geometry(), platform::twipsRect(2400, 240, 1095, 255));
    EXPECT_EQ(w->KewlButtons5->text(), "&Cerrar");
    EXPECT_EQ(w->Dir1->Path(), pictures.path());
    EXPECT_EQ(w->File1->Path(), pictures.path());
    EXPECT_EQ(w->File1->Pattern(), "*.png");
    EXPECT_EQ(w->File1->count(), 3);

    // Another folder chosen in the folder list is the file list's folder.
    QDir(pictures.path()).mkpath("sub");
    // The content is no image, but the list goes by name, so the file counts all the same.
    testing_support::writeFile(pictures.filePath("sub/x.png"), "x");
    ASSERT_TRUE(w->Dir1->setPath(pictures.filePath("sub")));
    EXPECT_EQ(w->File1->Path(), pictures.filePath("sub"));
    EXPECT_EQ(w->File1->count(), 1);
}

TEST_F(PngBrowser, ClickDrawsTheFileOverTheEmptiedScreen)
{
    Form6 *w = open();
    controls::PictureBox *box = tool()->Picture1;
    // Taken before the click, because the draw resizes the box to 32 x 32 and only its corner must
    // stay put.
    const QRect place = box->geometry();
    // What the screen showed is gone before the image is blended over the box.
    QImage shown(480, 272, QImage::Format_RGB32);
    // A strong red would tint the partly transparent pixels if it were still there during the
    // blend.
    shown.fill(QColor(200, 30, 30));
    box->setPicture(shown);
    click(w, "basn6a08.png"); // 32 x 32, with an alpha channel
    EXPECT_EQ(box->innerWidth(), 32);
    EXPECT_EQ(box->innerHeight(), 32);
    EXPECT_EQ(box->pos(), place.topLeft());
    const QImage expected = directDraw(pictures.filePath("basn6a08.png"));
    ASSERT_EQ(expected.size(), QSize(32, 32));
    EXPECT_EQ(box->Picture(), expected);
    EXPECT_EQ(box->Image(), expected.convertToFormat(QImage::Format_RGB32));
    // Each pixel is the file's colour blended by its alpha over the emptied box's black.
    const QImage file = QImage(pictures.filePath("basn6a08.png")).convertToFormat(QImage::Format_ARGB32);
    // An independent check of the pixels: here Qt decodes the file, not the program's reader.
    ASSERT_EQ(file.size(), QSize(32, 32));
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb p = file.pixel(x, y);
            // Divides by 256 and rounds up. Full alpha keeps the colour: (255 * 255 + 255) / 256 =
            // 255. Zero alpha gives 255 / 256 = 0, and a channel of 200 at alpha 100 gives 20255 /
            // 256 = 79.
            const auto over = [&](int c) { return (c * qAlpha(p) + 255) / 256; };
            wrong += box->Image().pixel(x, y) != qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p)));
        }
    // Counting the differences gives one failure with a total instead of up to 1024 separate ones.
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(PngBrowser, OneReaderServesEveryFile)
{
    Form6 *w = open();
    // The reader is made at the first click on a file and then kept, so its address can be
    // compared after the next one.
    EXPECT_EQ(w->PngLoader(), nullptr);
    click(w, "basn2c08.png");
    const png::LoadPNG *reader = w->PngLoader();
    ASSERT_NE(reader, nullptr);
    // PNG colour type 2 is plain RGB and 6 is RGB with alpha, so the kept reader must take on the
    // new file's values.
    EXPECT_EQ(reader->ColorType(), 2);
    click(w, "basn6a08.png");
    EXPECT_EQ(w->PngLoader(), reader);
    EXPECT_EQ(reader->ColorType(), 6);
    EXPECT_TRUE(reader->HaveAlpha());
    // The same file twice draws it twice, the second over the emptied box again.
    click(w, "basn6a08.png");
    // Were the first drawing still underneath, the partly transparent pixels would blend with it
    // and differ from a single draw over black.
    EXPECT_EQ(tool()->Picture1->Picture(), directDraw(pictures.filePath("basn6a08.png")));
}

TEST_F(PngBrowser, AFileWithAnotherSignatureLeavesTheBoxEmpty)
{
    Form6 *w = open();
    controls::PictureBox *box = tool()->Picture1;
    click(w, "gif.png");
    // The box is emptied before the signature is checked, so a refused file costs the old picture
    // but not the box's size. The reader's error number is the one sign of it; no message appears.
    EXPECT_EQ(w->PngLoader()->ErrorNumber(), 1);
    EXPECT_EQ(box->geometry().size(), QSize(481, 273)); // its previous size
    EXPECT_TRUE(box->Picture().isNull());
    EXPECT_EQ(box->Image().pixel(100, 100), qRgb(0, 0, 0));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(PngBrowser, AClickAfterTheToolClosedOpensItAgain)
{
    Form6 *w = open();
    QTest::mouseClick(tool()->KewlButtons2, Qt::LeftButton); // the tool's "Cerrar"
    // Without delivering the deferred deletion, the closed tool could still be found and the click
    // would not have to open a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(tool(), nullptr);
    click(w, "basn2c08.png");
    ASSERT_NE(tool(), nullptr);
    EXPECT_TRUE(tool()->isVisible());
    EXPECT_EQ(tool()->windowTitle(), QString(54, ' ') + "Coordenadas de pantalla");
    EXPECT_EQ(tool()->Picture1->innerWidth(), 32);
    EXPECT_EQ(tool()->Picture1->Picture(), directDraw(pictures.filePath("basn2c08.png")));

    // The browser's own "&Cerrar" leaves the tool with the last image.
    QTest::mouseClick(w->KewlButtons5, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(singleWindow<Form6>(false), nullptr);
    EXPECT_EQ(tool()->Picture1->innerWidth(), 32);
}

TEST_F(PngBrowser, RestoreAfterA100By50Draw)
{
    QDir(folder.path()).mkpath("pspantalla");
    QImage screen(480, 272, QImage::Format_RGB32);
    screen.fill(QColor(0, 200, 0));
    ASSERT_TRUE(screen.save(folder.file("pspantalla/pantalla.jpg"), "JPG", 95));
    QImage wide(100, 50, QImage::Format_RGB32);
    // White differs from the black back colour, so the pixel at (99, 49), the last of 100 x 50,
    // shows that the drawing reaches its far corner.
    wide.fill(Qt::white);
    ASSERT_TRUE(wide.save(pictures.filePath("wide.png"), "PNG"));
    Form6 *w = open();
    click(w, "wide.png");
    controls::PictureBox *box = tool()->Picture1;
    EXPECT_EQ(QSize(box->innerWidth(), box->innerHeight()), QSize(100, 50));
    EXPECT_EQ(box->Image().pixel(99, 49), qRgb(255, 255, 255));
    QTest::mouseClick(tool()->KewlButtons4, Qt::LeftButton);
    EXPECT_EQ(box->geometry(), platform::twipsRect(120, 240, 7215, 4095));
    // JPEG does not keep colours exactly, hence limits instead of equality. The point (200, 100)
    // lies outside the 100 x 50 drawing, so it can be green only if both the box and the screen
    // picture came back.
    EXPECT_LT(qRed(box->Image().pixel(200, 100)), 10);
    EXPECT_GT(qGreen(box->Image().pixel(200, 100)), 190);
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(PngBrowser, ADriveThatCannotBeListedKeepsThePreviousOne)
{
    QTemporaryDir stick;
    const QString gone = stick.path() + "/gone";
    QDir().mkpath(gone);
    // Set before the window opens, so that its drive list holds these two volumes. The lambda
    // captures the test's own variables by reference, which is why the source is emptied before
    // the test ends.
    controls::DriveList::setVolumeSource([&] { return QList<controls::Volume>{{"A", pictures.path()}, {"B", gone}}; });
    Form6 *w = open();
    // Removed only after opening: "B" is still offered in the list but can no longer be read when
    // it is chosen.
    QDir(gone).removeRecursively();
    w->Drive1->setFocus();
    QTest::keyClick(w->Drive1, Qt::Key_Down); // chooses "B"
    EXPECT_EQ(w->Drive1->Drive(), pictures.path());
    EXPECT_EQ(w->Dir1->Path(), pictures.path());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(gone));
    controls::DriveList::setVolumeSource({});
}

TEST_F(PngBrowser, ChoosingTheSameDriveAgainKeepsTheFolder)
{
    controls::DriveList::setVolumeSource([&] { return QList<controls::Volume>{{"A", pictures.path()}}; });
    Form6 *w = open();
    ASSERT_EQ(w->Drive1->Drive(), pictures.path());
    // Moves below the drive's root first; otherwise a jump back to the root would go unnoticed.
    ASSERT_TRUE(w->Dir1->setPath(pictures.filePath("sub")));
    w->Drive1->showPopup();
    QTest::keyClick(w->Drive1->view(), Qt::Key_Return); // the drive already chosen
    EXPECT_EQ(w->Dir1->Path(), pictures.filePath("sub"));
    EXPECT_EQ(w->File1->Path(), pictures.filePath("sub"));
    EXPECT_TRUE(boxes.calls().empty());
    controls::DriveList::setVolumeSource({});
}

} // namespace

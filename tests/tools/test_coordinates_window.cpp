// The screen-coordinates tool: its layout, the pointer's texts and crosshair, the pictures it
// loads, and how little a pointer move repaints.
#include "main_window_fixture.h"

#include "controls/line_control.h"
#include "controls/picture_box.h"
#include "platform/twips.h"
#include "tools/coordinates_window.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>

namespace {

const QString kTitle = QString(54, ' ') + "Coordenadas de pantalla";

// A uniform picture written as a JPEG.
QString writeJpeg(const QString &path, QSize size, QColor color)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    EXPECT_TRUE(img.save(path, "JPG", 95));
    return path;
}

bool near(QRgb a, QColor b) // JPEG colours come back within a few steps
{
    return std::abs(qRed(a) - b.red()) < 8 && std::abs(qGreen(a) - b.green()) < 8 && std::abs(qBlue(a) - b.blue()) < 8;
}

class CoordinatesTool : public MainWindowTest {
protected:
    Form5 *open()
    {
        trigger("pspscreen");
        return singleWindow<Form5>(false);
    }
    // The pointer at a position of the picture box's inside, in (possibly fractional) pixels.
    static void moveTo(Form5 *w, QPointF at)
    {
        QMouseEvent move(QEvent::MouseMove, at, w->Picture1->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(w->Picture1, &move);
    }
    static QRect pixels(int left, int top, int width, int height)
    {
        return platform::twipsRect(left, top, width, height);
    }
};

TEST_F(CoordinatesTool, OpensWithTheLayoutAndTheBlackScreen)
{
    Form5 *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), kTitle);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), w);
    EXPECT_EQ(w->client()->size(), pixels(0, 0, 9705, 4665).size());
    const QSize own = w->frameGeometry().size();
    EXPECT_EQ(w->pos(), QPoint(std::max(0, (main->width() - own.width()) / 2),
                               std::max(0, (main->height() - own.height()) / 2)));
    EXPECT_EQ(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint), 0);

    EXPECT_EQ(w->Picture1->geometry(), pixels(120, 240, 7215, 4095));
    EXPECT_EQ(w->Picture1->geometry().size(), QSize(481, 273));
    EXPECT_EQ(w->Picture1->Picture(), Form5::builtInPicture());
    EXPECT_EQ(w->Picture1->Picture().size(), QSize(480, 272));
    EXPECT_EQ(w->Picture1->Image().pixel(479, 271), qRgb(0, 0, 0));
    EXPECT_EQ(w->Line2->geometry(), QRect(200, 0, 1, 273));
    EXPECT_EQ(w->Line3->geometry(), QRect(0, 48, 481, 1));
    const std::pair<const char *, QRect> frames[] = {{"Frame1", pixels(120, 120, 7455, 4455)},
                                                     {"Frame3", pixels(7560, 120, 2055, 1815)},
                                                     {"Frame2", pixels(7560, 2040, 2055, 2535)}};
    for (const auto &[name, rect] : frames)
        EXPECT_EQ(w->findChild<QGroupBox *>(name)->geometry(), rect) << name;
    EXPECT_EQ(w->findChild<QGroupBox *>("Frame3")->title(), "Insertar Imágen");
    EXPECT_EQ(w->KewlButtons5->text(), "Imágenes .JPG");
    EXPECT_EQ(w->KewlButtons6->text(), "Imágenes. PNG");
    EXPECT_EQ(w->KewlButtons4->text(), "Restaurar pantalla");
    EXPECT_EQ(w->KewlButtons4->geometry(), pixels(120, 1320, 1815, 375));
    EXPECT_EQ(w->KewlButtons2->geometry(), pixels(120, 2040, 1815, 375));
    EXPECT_EQ(w->labelx->text(), "x");
    EXPECT_EQ(w->labely->text(), "y");
    EXPECT_EQ(w->pp->text(), "(x,y)");
    EXPECT_EQ(w->labelx->geometry(), pixels(1320, 240, 615, 255));
    EXPECT_EQ(w->pp->geometry(), pixels(120, 1320, 1695, 255));
    EXPECT_EQ(w->findChild<QLabel *>("Label4")->text(), "Posicion Pulsada");
    // A second F3 brings the same window back.
    EXPECT_EQ(open(), w);
}

TEST_F(CoordinatesTool, PointerShowsPixelsAndAClickCopiesThem)
{
    Form5 *w = open();
    // A click before any move shows the design texts.
    QTest::mouseClick(w->Picture1, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(w->pp->text(), "(x,y)");
    EXPECT_EQ(w->labelx->text(), "x");

    QTest::mouseMove(w->Picture1, QPoint(100, 50));
    EXPECT_EQ(w->labelx->text(), "100");
    EXPECT_EQ(w->labely->text(), "50");
    EXPECT_EQ(w->Line2->geometry(), QRect(100, 0, 1, 273));
    EXPECT_EQ(w->Line3->geometry(), QRect(0, 50, 481, 1));
    EXPECT_EQ(w->Line2->X1(), 1500);
    EXPECT_EQ(w->Line3->Y2(), 750);
    QTest::mouseClick(w->Picture1, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(w->pp->text(), "(100,50)");

    // The lines follow the pointer and the texts are the picture's own pixels at the edges too.
    moveTo(w, QPointF(0, 272));
    EXPECT_EQ(w->labelx->text(), "0");
    EXPECT_EQ(w->labely->text(), "272");
    EXPECT_EQ(w->pp->text(), "(100,50)"); // only a click copies
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(CoordinatesTool, FractionsShowWithTheLocaleSeparator)
{
    Form5 *w = open();
    // Twips that are not whole pixels: divided by 15 in single precision, not rounded.
    w->Picture1_MouseMove(0, 0, 1507, 8);
    EXPECT_EQ(w->labelx->text(), "100.4667");
    EXPECT_EQ(w->labely->text(), "0.5333334");
    moveTo(w, QPointF(100.5, 50.25)); // a pointer between pixels, as scaled screens give it
    EXPECT_EQ(w->labelx->text(), "100.5");
    EXPECT_EQ(w->labely->text(), "50.25");

    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    w->Picture1_MouseMove(0, 0, 100, 1500);
    QLocale::setDefault(before);
    EXPECT_EQ(w->labelx->text(), "6,666667");
    EXPECT_EQ(w->labely->text(), "100");
    w->Picture1_Click();
    EXPECT_EQ(w->pp->text(), "(6,666667,100)");
}

TEST_F(CoordinatesTool, JpegPictureKeepsTheBoxWhereItIs)
{
    Form5 *w = open();
    const QString jpeg = writeJpeg(folder.file("rojo.jpg"), QSize(200, 100), QColor(200, 20, 20));
    const QRect before = w->Picture1->geometry();
    dialogs.answer(jpeg);
    QTest::mouseClick(w->KewlButtons5, Qt::LeftButton);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].filter, "Archivos .jpg|*.jpg");
    EXPECT_FALSE(dialogs.seen()[0].save);
    EXPECT_EQ(w->Picture1->geometry(), before);
    EXPECT_EQ(w->Picture1->Picture().size(), QSize(200, 100));
    EXPECT_TRUE(near(w->Picture1->Image().pixel(100, 50), QColor(200, 20, 20)));
    EXPECT_EQ(w->Picture1->Image().pixel(300, 50), qRgb(0, 0, 0)); // beyond the picture: the back colour

    // A cancelled dialog and a file that is no picture keep it; the second says which file.
    dialogs.answer("");
    QTest::mouseClick(w->KewlButtons5, Qt::LeftButton);
    testing_support::writeFile(folder.file("roto.jpg"), "not a picture");
    dialogs.answer(folder.file("roto.jpg"));
    QTest::mouseClick(w->KewlButtons5, Qt::LeftButton);
    EXPECT_EQ(w->Picture1->Picture().size(), QSize(200, 100));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(folder.file("roto.jpg")));
}

TEST_F(CoordinatesTool, RestoreBringsBackTheDesignBoxAndTheScreenFile)
{
    QDir(folder.path()).mkpath("pspantalla");
    writeJpeg(folder.file("pspantalla/pantalla.jpg"), QSize(480, 272), QColor(30, 60, 200));
    Form5 *w = open();
    // As a PNG draw leaves it: the box sized to a 100 x 50 image elsewhere.
    w->Picture1->setWidth(platform::pixelsToTwips(100));
    w->Picture1->setHeight(platform::pixelsToTwips(50));
    w->Picture1->move(0, 0);
    QTest::mouseMove(w->Picture1, QPoint(20, 10));
    QTest::mouseClick(w->KewlButtons4, Qt::LeftButton);
    EXPECT_EQ(w->Picture1->geometry(), pixels(120, 240, 7215, 4095));
    EXPECT_EQ(w->Picture1->Width(), 7215);
    EXPECT_EQ(w->Picture1->Height(), 4095);
    EXPECT_TRUE(near(w->Picture1->Image().pixel(240, 136), QColor(30, 60, 200)));
    // The crosshair and the texts stay as they were.
    EXPECT_EQ(w->labelx->text(), "20");
    EXPECT_EQ(w->Line2->geometry().x(), 20);

    // Without the file the box is restored all the same, the picture stays, and a message
    // names the file.
    QFile::remove(folder.file("pspantalla/pantalla.jpg"));
    w->Picture1->setWidth(1500);
    QTest::mouseClick(w->KewlButtons4, Qt::LeftButton);
    EXPECT_EQ(w->Picture1->Width(), 7215);
    EXPECT_TRUE(near(w->Picture1->Image().pixel(50, 20), QColor(30, 60, 200)));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QDir(folder.path()).filePath("pspantalla/pantalla.jpg")));
}

TEST_F(CoordinatesTool, TheScreenPictureLiesBesideTheBuiltProgram)
{
    const QImage shipped(QStringLiteral(QM_PROGRAM_DIR "/pspantalla/pantalla.jpg"));
    ASSERT_FALSE(shipped.isNull()) << "Qt's JPEG reader or the file beside the program is missing";
    EXPECT_EQ(shipped.size(), QSize(480, 272));
    // Not the plain black of a new window.
    EXPECT_NE(shipped.convertToFormat(QImage::Format_RGB32), Form5::builtInPicture());
}

// Paint events that reach the picture box, with the area each repaints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
    std::vector<QRegion> regions;
};

qint64 area(const QRegion &r)
{
    qint64 a = 0;
    for (const QRect &rect : r)
        a += qint64(rect.width()) * rect.height();
    return a;
}

TEST_F(CoordinatesTool, APointerMoveRepaintsOnlyTheLinesStrips)
{
    Form5 *w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QTest::mouseMove(w->Picture1, QPoint(100, 50));
    QCoreApplication::processEvents();
    PaintRecorder recorder(w->Picture1);
    QTest::mouseMove(w->Picture1, QPoint(110, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.regions.empty(); }));
    QRegion painted;
    for (const QRegion &r : recorder.regions)
        painted += r;
    // At most the strips the two lines leave: the lines paint their new places themselves.
    const QRegion left = QRegion(100, 0, 1, 273) + QRegion(0, 50, 481, 1);
    EXPECT_TRUE((painted - left).isEmpty());
    EXPECT_GE(area(painted), 273 + 481 - 4); // less only where the new lines cross them
}

TEST_F(CoordinatesTool, PngButtonOpensTheBrowserOnceAndCloseLeavesIt)
{
    Form5 *w = open();
    QTest::mouseClick(w->KewlButtons6, Qt::LeftButton);
    QMdiSubWindow *browser = main->mdiArea()->activeSubWindow();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->objectName(), "Form6");
    main->mdiArea()->setActiveSubWindow(w);
    QTest::mouseClick(w->KewlButtons6, Qt::LeftButton);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), browser);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);

    QTest::mouseClick(w->KewlButtons2, Qt::LeftButton); // "Cerrar"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(singleWindow<Form5>(false), nullptr);
    EXPECT_EQ(main->mdiArea()->subWindowList(), QList<QMdiSubWindow *>{browser});
}

} // namespace

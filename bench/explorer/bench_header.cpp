// Times one paint of a five-column skinned header against the same header painting itself,
// and what the message layer adds to each event of a watched widget whose message is in none
// of its tables (a mouse move, which the layer raises as two messages, and an event that
// raises none), against the same widget unwatched. Prints medians of several rounds.
#include "explorer/subclass_list_view.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 7;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Microseconds per paint of the whole header, rendered into an image as a paint event.
double paintMicros(QHeaderView *header, int paints)
{
    QImage target(header->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < paints; ++i)
            header->viewport()->render(&target);
        rounds.push_back(double(t.nsecsElapsed()) / 1000.0 / paints);
    }
    return median(rounds);
}

struct Columns {
    QStandardItemModel model;
    QTreeView view;
    Columns()
    {
        model.setHorizontalHeaderLabels({"Nombre", "Tamaño", "Tipo", "Fecha", "Atributo"});
        model.setHeaderData(1, Qt::Horizontal, int(Qt::AlignRight), Qt::TextAlignmentRole);
        model.setHeaderData(4, Qt::Horizontal, int(Qt::AlignRight), Qt::TextAlignmentRole);
        view.setModel(&model);
        const int widths[] = {140, 70, 160, 120, 60};
        for (int i = 0; i < 5; ++i)
            view.header()->resizeSection(i, widths[i]);
        view.resize(600, 200);
        view.show();
    }
};

// Nanoseconds per event sent to the widget.
double eventNanos(QWidget &w, QEvent::Type type, int events)
{
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < events; ++i) {
            if (type == QEvent::MouseMove) {
                QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
                QCoreApplication::sendEvent(&w, &e);
            } else {
                QEvent e(type);
                QCoreApplication::sendEvent(&w, &e);
            }
        }
        rounds.push_back(double(t.nsecsElapsed()) / events);
    }
    return median(rounds);
}

// Milliseconds from the pointer leaving the header to the hot item being drawn normal again.
double hotResetMillis(QHeaderView *header)
{
    QWidget *viewport = header->viewport();
    auto hot = [&] {
        // The hot item's middle frame has an orange top row in the shipped skin.
        const QColor c = viewport->grab(QRect(30, 0, 1, 1)).toImage().pixelColor(0, 0);
        return c.red() > 200 && c.blue() < 100;
    };
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        const QPoint at(30, 5);
        QCursor::setPos(viewport->mapToGlobal(at));
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        if (!hot())
            return -1;
        QCursor::setPos(viewport->mapToGlobal(QPoint(30, 150)));
        QElapsedTimer t;
        t.start();
        while (hot() && t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        rounds.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(rounds);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Columns skinned, plain;
    cSubclassListView skin;
    skin.SubClassListView(platform::windowHandle(&skinned.view));
    skin.setSkinPicture(QImage(QStringLiteral(QM_SOURCE_DIR "/resources/program/Skin.bmp")));
    plain.view.header()->setFont(skinned.view.header()->font());
    const double skinnedUs = paintMicros(skinned.view.header(), 2000);
    const double plainUs = paintMicros(plain.view.header(), 2000);
    std::printf("header paint, 5 columns: skinned %.1f us, own paint %.1f us, ratio %.2f (limit 1000 us)\n",
                skinnedUs, plainUs, skinnedUs / plainUs);

    std::printf("hot item back to normal %.1f ms after the pointer leaves (timer 10 ms)\n",
                hotResetMillis(skinned.view.header()));

    QWidget watched, unwatched;
    watched.resize(50, 50);
    unwatched.resize(50, 50);
    const platform::WindowHandle h = platform::windowHandle(&watched);
    skin.ssc_Subclass(h, 0, 1, &skin);
    skin.ssc_AddMessage(h, platform::WM_PAINT, cSubclassListView::MSG_BEFORE);
    constexpr int kEvents = 200000;
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::User}) {
        const double base = eventNanos(unwatched, type, kEvents);
        const double with = eventNanos(watched, type, kEvents);
        std::printf("%s: unwatched %.0f ns, watched %.0f ns, added %.0f ns per event (limit 2000 ns)\n",
                    type == QEvent::MouseMove ? "mouse move (two messages)" : "event without a message",
                    base, with, with - base);
    }
    return 0;
}

/*
 * Lays tabs out in rows of equal length above a stacked widget and shows the page of the chosen
 * one. addTab appends a caption and its page together, so one index names both. Clicks, keys and
 * the two shortcuts end in setCurrentIndex, which refuses indexes out of range before it switches
 * the page, repaints and emits currentChanged. Painting and hit testing share tabRect, so a tab is
 * clicked where it is drawn.
 */
#include "controls/tab_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOption>
#include <QStylePainter>

namespace tools {

// At least one tab a row, since m_perRow divides in rowCount, tabRect and the painting.
TabControl::TabControl(int tabsPerRow, int rowHeightPixels, QWidget *parent)
    : QWidget(parent), m_perRow(std::max(1, tabsPerRow)), m_rowHeight(rowHeightPixels),
      m_pages(new QStackedWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Ctrl+PgDown and Ctrl+PgUp turn the pages from anywhere inside, as tab controls do
    // (Ctrl+Tab belongs to the main window's window switching).
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    auto *previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    next->setContext(Qt::WidgetWithChildrenShortcut);
    previous->setContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this, [this] {
        if (count() > 0)
            setCurrentIndex((m_current + 1) % count());
    });
    connect(previous, &QShortcut::activated, this, [this] {
        // Adding count() first keeps the remainder from going negative: from tab 0 of 4, (0 + 4 -
        // 1) % 4 gives 3, the last.
        if (count() > 0)
            setCurrentIndex((m_current + count() - 1) % count());
    });
}

int TabControl::addTab(const QString &caption, QWidget *page)
{
    m_captions << caption;
    m_pages->addWidget(page);
    // The first tab becomes current at once, so currentChanged(0) is emitted from inside this
    // call.
    if (m_current < 0)
        setCurrentIndex(0);
    // A tab that starts a new row pushes the page area down; the handler ignores its argument, so
    // null will do.
    resizeEvent(nullptr);
    update();
    return count() - 1;
}

int TabControl::count() const { return static_cast<int>(m_captions.size()); }

void TabControl::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    m_pages->setCurrentIndex(index);
    update();
    emit currentChanged(index);
}

// Rounds up: 7 tabs at 6 a row give (7 + 5) / 6 = 2 rows.
int TabControl::rowCount() const { return (count() + m_perRow - 1) / m_perRow; }

int TabControl::headerHeight() const { return std::max(1, rowCount()) * m_rowHeight; }

QRect TabControl::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const int row = index / m_perRow;
    const int column = index % m_perRow;
    // Both edges come from the same formula, so neighbours meet without gaps and leftover pixels
    // are spread: at width 100 and 6 a row, column 1 runs from 16 to 33 and column 2 from 33 to
    // 50.
    const int left = column * width() / m_perRow;
    const int right = (column + 1) * width() / m_perRow;
    return QRect(left, row * m_rowHeight, right - left, m_rowHeight);
}

int TabControl::tabAt(const QPoint &pos) const
{
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(pos))
            return i;
    return -1;
}

void TabControl::resizeEvent(QResizeEvent *)
{
    const int top = headerHeight();
    // The page sits inside the pane's frame.
    m_pages->setGeometry(2, top + 2, std::max(0, width() - 4), std::max(0, height() - top - 4));
}

void TabControl::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame pane;
    pane.initFrom(this);
    pane.rect = QRect(0, headerHeight() - 1, width(), height() - headerHeight() + 1);
    pane.shape = QTabBar::RoundedNorth;
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, pane);

    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab tab;
        tab.initFrom(this);
        tab.rect = tabRect(i);
        tab.shape = QTabBar::RoundedNorth;
        const int column = i % m_perRow;
        tab.position = column == 0 ? QStyleOptionTab::Beginning
                     : column == m_perRow - 1 ? QStyleOptionTab::End
                                             : QStyleOptionTab::Middle;
        // initFrom copies the whole control's focus and hover, which would otherwise mark every
        // tab; focus is drawn below for the current one alone.
        tab.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (i == m_current)
            tab.state |= QStyle::State_Selected;
        painter.drawControl(QStyle::CE_TabBarTabShape, tab);
        // The label is drawn here rather than by the style, whose padding leaves too little
        // room for six tabs a row.
        const QRect label = tab.rect.adjusted(3, 0, -3, 0);
        painter.drawItemText(label, Qt::AlignCenter, palette(), isEnabled(),
                             fontMetrics().elidedText(m_captions[i], Qt::ElideRight, label.width()));
        if (i == m_current && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = tab.rect.adjusted(4, 4, -4, -3);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
}

void TabControl::mousePressEvent(QMouseEvent *event)
{
    const int index = tabAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    setCurrentIndex(index);
    setFocus(Qt::MouseFocusReason);
}

void TabControl::keyPressEvent(QKeyEvent *event)
{
    // Targets outside the tabs are left to setCurrentIndex, which ignores them: with 8 tabs at 6 a
    // row, Down from tab 3 asks for 9 and nothing changes.
    int target = m_current;
    switch (event->key()) {
    case Qt::Key_Left: target = m_current - 1; break;
    case Qt::Key_Right: target = m_current + 1; break;
    case Qt::Key_Up: target = m_current - m_perRow; break;
    case Qt::Key_Down: target = m_current + m_perRow; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = count() - 1; break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    setCurrentIndex(target);
}

} // namespace tools

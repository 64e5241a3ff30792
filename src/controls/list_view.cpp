/*
 * Shows one table of items through two stacked views, an icon view and a report view, which share
 * a model and a selection. New items enter the model's vector at once, but the views learn of them
 * in batches, when a zero-length timer fires or a method calls flush(). Each batch, once inserted,
 * is measured for its widest name, and that width sets the column grid of list mode. Pictures are
 * looked up by key while painting, so a changed image list needs only a repaint.
 */
#include "controls/list_view.h"

#include "controls/color.h"
#include "controls/image_list.h"
#include "platform/twips.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QListView>
#include <QStackedLayout>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace controls {

// The items of a ListView. Rows added since the last flush are kept back from the views.
class ListViewModel : public QAbstractTableModel {
public:
    // text fills column 0 and subItems[n - 1] fills column n. An item may have fewer sub-items
    // than there are columns.
    struct Item {
        QString text;
        QString iconKey;
        QString smallIconKey;
        QStringList subItems;
    };

    explicit ListViewModel(QObject *parent) : QAbstractTableModel(parent)
    {
        // A single shot of 0 ms fires when control is back in the event loop, so a loop that adds
        // a thousand items causes one insertion instead of a thousand.
        m_flushTimer.setSingleShot(true);
        m_flushTimer.setInterval(0);
        QObject::connect(&m_flushTimer, &QTimer::timeout, this, [this] { flush(); });
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Reports m_shown, not items.size(): the views must not see a row before beginInsertRows()
        // has announced it.
        return parent.isValid() ? 0 : m_shown;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        // Without headers there is still column 0, or the icon view would have nothing to show.
        return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(headers.size()));
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_shown)
            return {};
        const Item &item = items[static_cast<std::size_t>(index.row())];
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            // value() gives an empty string when the item has no such sub-item.
            return column == 0 ? item.text : item.subItems.value(column - 1);
        case Qt::DecorationRole:
            return column == 0 ? picture(item) : QVariant();
        case Qt::TextAlignmentRole:
            return column < headers.size() ? QVariant(int(headers[column].alignment | Qt::AlignVCenter))
                                           : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section >= headers.size())
            return {};
        if (role == Qt::DisplayRole)
            return headers[section].text;
        if (role == Qt::TextAlignmentRole)
            return int(headers[section].alignment | Qt::AlignVCenter);
        return {};
    }

    void add(Item item)
    {
        items.push_back(std::move(item));
        if (!m_flushTimer.isActive())
            m_flushTimer.start();
    }

    // Hands the rows added since the last flush to the views.
    void flush()
    {
        m_flushTimer.stop();
        const int total = static_cast<int>(items.size());
        // Needed before beginInsertRows(), which may not be given an empty range. With 3 rows
        // shown and 5 held, rows 3 to 4 are inserted.
        if (total == m_shown)
            return;
        beginInsertRows({}, m_shown, total - 1);
        m_shown = total;
        endInsertRows();
    }

    void clear()
    {
        // Rows not yet flushed are dropped too, so the pending timer has nothing left to do.
        beginResetModel();
        items.clear();
        m_shown = 0;
        m_flushTimer.stop();
        endResetModel();
    }

    void changeRow(int row)
    {
        // A row still held back needs no notice: the views read its current texts once it is
        // inserted.
        if (row < m_shown)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

    void setHeaders(QList<ListView::ColumnHeader> columns)
    {
        // The column count may change, hence a full reset. It also drops the selection and,
        // through modelReset, measures the names again; rows held back stay so.
        beginResetModel();
        headers = std::move(columns);
        endResetModel();
    }

    // The list whose pictures show, looked up by the items' large or small keys.
    void setPictures(ImageList *list, bool large)
    {
        // Emits nothing, so the caller has to repaint, as setView() does.
        m_pictures = list;
        m_large = large;
    }

    std::vector<Item> items;
    QList<ListView::ColumnHeader> headers;

private:
    QVariant picture(const Item &item) const
    {
        // The QPointer turns null when the image list is destroyed; items then show without
        // pictures.
        if (!m_pictures)
            return {};
        const QPixmap p = m_pictures->picture(m_large ? item.iconKey : item.smallIconKey);
        return p.isNull() ? QVariant() : QVariant(p);
    }

    QPointer<ImageList> m_pictures;
    bool m_large = true;
    QTimer m_flushTimer;
    // How many items the views know of, counted from the front; it never exceeds items.size().
    int m_shown = 0;
};

ListView::ListView(QWidget *parent)
    : QWidget(parent), m_model(new ListViewModel(this)), m_iconView(new QListView(this)),
      m_reportView(new QTreeView(this)), m_stack(new QStackedLayout(this))
{
    m_iconView->setObjectName("iconView");
    m_reportView->setObjectName("reportView");
    m_iconView->setModel(m_model);
    m_reportView->setModel(m_model);
    // setModel() gives each view a selection model of its own, so sharing one has to come after
    // both calls. It makes a selection survive a change of view.
    m_reportView->setSelectionModel(m_iconView->selectionModel());
    m_iconView->setUniformItemSizes(true);
    m_iconView->setResizeMode(QListView::Adjust);
    m_iconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_reportView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_reportView->setRootIsDecorated(false);
    m_reportView->setItemsExpandable(false);
    m_reportView->setUniformRowHeights(true);
    m_reportView->setAllColumnsShowFocus(true);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_iconView);
    m_stack->addWidget(m_reportView);
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(m_iconView),
                                 static_cast<QAbstractItemView *>(m_reportView)})
        connect(v, &QAbstractItemView::doubleClicked, this, &ListView::DblClick);
    // Only the new rows are measured on insertion, while a reset measures all shown rows again.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { measureNames(first, last); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &ListView::remeasure);
    setView(lvwIcon);
}

ListView::~ListView() = default;

void ListView::clearColumnHeaders() { m_model->setHeaders({}); }

// Works on a copy, so that the model's headers change only inside setHeaders()'s reset. All widths
// are applied again afterwards, which also returns a column the user has resized to its given
// width.
void ListView::addColumnHeader(const QString &text, int widthTwips, Qt::Alignment alignment)
{
    QList<ColumnHeader> columns = m_model->headers;
    columns.append({text, widthTwips, alignment});
    m_model->setHeaders(columns);
    applyColumnWidths();
}

QList<ListView::ColumnHeader> ListView::columnHeaders() const { return m_model->headers; }

void ListView::applyColumnWidths()
{
    const QList<ColumnHeader> &columns = m_model->headers;
    for (int i = 0; i < columns.size(); ++i)
        m_reportView->header()->resizeSection(i, platform::twipsToPixels(columns[i].widthTwips));
}

void ListView::clearItems() { m_model->clear(); }

int ListView::addItem(const QString &text, const QString &iconKey, const QString &smallIconKey)
{
    m_model->add({text, iconKey, smallIconKey, {}});
    // The index counts rows not yet flushed, so it can go straight to setSubItem().
    return static_cast<int>(m_model->items.size()) - 1;
}

void ListView::setSubItem(int item, int subItem, const QString &text)
{
    // subItem counts from 1, as column 0 is the item's text; indexes out of range are ignored.
    if (item < 0 || item >= static_cast<int>(m_model->items.size()) || subItem < 1)
        return;
    QStringList &texts = m_model->items[static_cast<std::size_t>(item)].subItems;
    // Setting sub-item 3 of an item with none appends three empty strings, then overwrites the
    // last.
    while (texts.size() < subItem)
        texts.append(QString());
    texts[subItem - 1] = text;
    m_model->changeRow(item);
}

int ListView::itemCount() const { return static_cast<int>(m_model->items.size()); }

QString ListView::itemText(int item) const
{
    return item >= 0 && item < itemCount() ? m_model->items[static_cast<std::size_t>(item)].text : QString();
}

QString ListView::subItem(int item, int subItem) const
{
    if (item < 0 || item >= itemCount())
        return {};
    // Sub-item 0 asks for index -1, for which value() returns an empty string.
    return m_model->items[static_cast<std::size_t>(item)].subItems.value(subItem - 1);
}

QString ListView::iconKey(int item) const
{
    return item >= 0 && item < itemCount() ? m_model->items[static_cast<std::size_t>(item)].iconKey : QString();
}

QString ListView::smallIconKey(int item) const
{
    return item >= 0 && item < itemCount() ? m_model->items[static_cast<std::size_t>(item)].smallIconKey
                                           : QString();
}

int ListView::selectedItem() const
{
    flush();
    // The list modes select the first column only, the report whole rows.
    const QModelIndexList selected = m_iconView->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ListView::setSelectedItem(int item)
{
    // An item still held back has no valid model index, so it could not be selected without this
    // flush.
    flush();
    QItemSelectionModel *selection = m_iconView->selectionModel();
    // An index out of range, such as the -1 that selectedItem() returns for none, clears the
    // selection.
    if (item < 0 || item >= itemCount()) {
        selection->clear();
        return;
    }
    selection->setCurrentIndex(m_model->index(item, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListView::setIcons(ImageList *list) { bind(m_icons, list); }

void ListView::setSmallIcons(ImageList *list) { bind(m_smallIcons, list); }

void ListView::bind(QPointer<ImageList> &slot, ImageList *list)
{
    // Stops the former list's changes from repainting this view.
    if (slot)
        disconnect(slot, nullptr, this, nullptr);
    slot = list;
    // The view is looked up when the signal arrives, so the one showing at that moment is
    // repainted.
    if (list)
        connect(list, &ImageList::changed, this, [this] { currentView()->viewport()->update(); });
    // Setting the same view again hands the new list to the model.
    setView(m_view);
}

void ListView::setView(View view)
{
    m_view = view;
    // Only lvwIcon uses the large pictures and keys; all other views, the report included, use the
    // small ones.
    const bool large = view == lvwIcon;
    m_model->setPictures(large ? m_icons.data() : m_smallIcons.data(), large);
    if (view == lvwReport) {
        m_stack->setCurrentWidget(m_reportView);
    } else {
        m_iconView->setViewMode(large ? QListView::IconMode : QListView::ListMode);
        // lvwList fills a column downwards and then starts the next; the other modes fill rows
        // from left to right.
        m_iconView->setFlow(view == lvwList ? QListView::TopToBottom : QListView::LeftToRight);
        m_iconView->setWrapping(true);
        m_iconView->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
        m_stack->setCurrentWidget(m_iconView);
        updateListGrid();
    }
    currentView()->viewport()->update();
}

void ListView::measureNames(int first, int last)
{
    // Glyph advances summed per character, each measured once: shaping every name of a large
    // folder would cost more than reading it. Only the widest candidate is measured whole.
    const QFontMetrics metrics(m_iconView->font());
    int widest = -1, widestRow = -1;
    for (int row = first; row <= last; ++row) {
        int width = 0;
        for (const QChar c : m_model->items[static_cast<std::size_t>(row)].text) {
            // try_emplace() reports whether the character is new: "aba" measures a and b once and
            // takes the second a from the cache.
            auto [it, added] = m_advances.try_emplace(c.unicode(), 0);
            if (added)
                it->second = metrics.horizontalAdvance(c);
            width += it->second;
        }
        if (width > widest) {
            widest = width;
            widestRow = row;
        }
    }
    // The width only grows here, so a batch of shorter names costs no exact measurement.
    if (widestRow >= 0 && widest > m_widestName) {
        const int exact = metrics.horizontalAdvance(m_model->items[static_cast<std::size_t>(widestRow)].text);
        // Shaping can make a name wider or narrower than its summed advances; the larger value
        // leaves room for both.
        m_widestName = std::max(widest, exact);
    }
    updateListGrid();
}

void ListView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The cached advances belong to the old font and must go before the names are measured
        // again.
        m_advances.clear();
        remeasure();
    }
}

void ListView::remeasure()
{
    // measureNames() can only raise the width, so it starts again from zero. Rows held back are
    // left for their own insertion.
    m_widestName = 0;
    if (m_model->rowCount() > 0)
        measureNames(0, m_model->rowCount() - 1);
    else
        updateListGrid();
}

void ListView::updateListGrid()
{
    // In list mode every column is as wide as the widest name, up to the view's width.
    if (m_view != lvwList) {
        // An invalid size turns the grid off, and items take their own sizes.
        m_iconView->setGridSize(QSize());
        return;
    }
    const QFontMetrics metrics(m_iconView->font());
    // A widest name of 100 pixels asks for 128; a viewport 102 wide limits that to 100, and one of
    // 50 still allows 60.
    const int width = std::min(m_widestName + 16 + 12, std::max(60, m_iconView->viewport()->width() - 2));
    const QSize grid(width, std::max(16, metrics.height()) + 3);
    // Setting the grid lays out all items again, so an unchanged one is left alone.
    if (m_iconView->gridSize() != grid)
        m_iconView->setGridSize(grid);
}

int ListView::BackColor() const { return static_cast<int>(toRgb(m_iconView->palette().color(QPalette::Base))); }

void ListView::setBackColor(int rgb)
{
    // Both views get the colour, so it stays when the view changes, and BackColor() can read it
    // from either.
    for (QWidget *v : {static_cast<QWidget *>(m_iconView), static_cast<QWidget *>(m_reportView)}) {
        QPalette p = v->palette();
        p.setColor(QPalette::Base, fromRgb(static_cast<std::uint32_t>(rgb)));
        v->setPalette(p);
    }
}

void ListView::Refresh()
{
    // Rows held back must be in the views before the layout. repaint() then draws at once, without
    // waiting for the event loop.
    flush();
    QAbstractItemView *v = currentView();
    v->doItemsLayout();
    v->viewport()->repaint();
}

QAbstractItemView *ListView::currentView() const
{
    return m_view == lvwReport ? static_cast<QAbstractItemView *>(m_reportView) : m_iconView;
}

QHeaderView *ListView::header() const { return m_reportView->header(); }

void ListView::flush() const { m_model->flush(); }

} // namespace controls

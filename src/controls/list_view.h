#pragma once
// ListView: a list of items, each a text with a large and a small picture key and a row of
// sub-item texts, shown as large icons, small icons, a list (names with small icons in
// columns, no header) or a report (one column per column header). Pictures come from the
// image lists bound to it, looked up by key when the items are painted.
//
// Items added one by one reach the views in batches: at Refresh(), on any read of the items,
// and when control returns to the event loop. Adding thousands of items thus costs one layout
// per batch, not one per item.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <unordered_map>

class QAbstractItemView;
class QHeaderView;
class QListView;
class QStackedLayout;
class QTreeView;

namespace controls {

class ImageList;
class ListViewModel;

class ListView : public QWidget {
    Q_OBJECT
public:
    enum View { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };
    struct ColumnHeader {
        QString text;
        int widthTwips = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    explicit ListView(QWidget *parent = nullptr);
    ~ListView() override;

    void clearColumnHeaders();
    void addColumnHeader(const QString &text, int widthTwips, Qt::Alignment alignment = Qt::AlignLeft);
    QList<ColumnHeader> columnHeaders() const;

    // Items are numbered from 0 here. Sub-items are numbered from 1, as the columns after the
    // first.
    void clearItems();
    int addItem(const QString &text, const QString &iconKey, const QString &smallIconKey);
    void setSubItem(int item, int subItem, const QString &text);
    int itemCount() const;
    QString itemText(int item) const;
    QString subItem(int item, int subItem) const;
    QString iconKey(int item) const;
    QString smallIconKey(int item) const;

    // The selected item, -1 when none is.
    int selectedItem() const;
    void setSelectedItem(int item);

    // Null unbinds.
    void setIcons(ImageList *list);
    void setSmallIcons(ImageList *list);
    ImageList *Icons() const { return m_icons; }
    ImageList *SmallIcons() const { return m_smallIcons; }

    View view() const { return m_view; }
    void setView(View view);

    // RGB value (red + 256 * green + 65536 * blue) of the background.
    int BackColor() const;
    void setBackColor(int rgb);

    // Shows the items added so far and paints the list at once.
    void Refresh();

    // The view that shows the items now, and the two views behind the four modes: the report
    // view owns the column header.
    QAbstractItemView *currentView() const;
    QListView *iconView() const { return m_iconView; }
    QTreeView *reportView() const { return m_reportView; }
    QHeaderView *header() const;

protected:
    void changeEvent(QEvent *event) override;

signals:
    // A double-click on an item.
    void DblClick();

private:
    void flush() const;
    void bind(QPointer<ImageList> &slot, ImageList *list);
    void applyColumnWidths();
    void measureNames(int first, int last);
    void remeasure();
    void updateListGrid();

    ListViewModel *m_model;
    QListView *m_iconView;
    QTreeView *m_reportView;
    QStackedLayout *m_stack;
    QPointer<ImageList> m_icons;
    QPointer<ImageList> m_smallIcons;
    View m_view = lvwIcon;
    int m_widestName = 0;  // pixels
    std::unordered_map<char16_t, int> m_advances;
};

} // namespace controls

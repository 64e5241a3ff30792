#pragma once
// A tab control whose tabs stand in rows of a fixed length above one page area, since
// QTabWidget keeps all its tabs in one row. The rows stay in place when a tab is chosen.
#include <QWidget>

class QStackedWidget;

namespace tools {

class TabControl : public QWidget {
    Q_OBJECT
public:
    TabControl(int tabsPerRow, int rowHeightPixels, QWidget *parent = nullptr);

    int addTab(const QString &caption, QWidget *page);
    int count() const;
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QString tabText(int index) const { return m_captions.value(index); }
    // Where tab index is drawn, in this widget's coordinates.
    QRect tabRect(int index) const;
    // Height of all tab rows; the pages start below it.
    int headerHeight() const;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowCount() const;
    int tabAt(const QPoint &pos) const;

    int m_perRow;
    int m_rowHeight;
    int m_current = -1;
    QStringList m_captions;
    QStackedWidget *m_pages;
};

} // namespace tools

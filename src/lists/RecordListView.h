#pragma once

#include <QTableView>

namespace vanteo {

class RecordListModel;

// A report-style list: full-row single selection, no row header, uniform rows, column widths
// that the register sets (0 hides a column). Header clicks, right clicks and double clicks
// come out as signals.
class RecordListView : public QTableView
{
    Q_OBJECT

public:
    explicit RecordListView(RecordListModel *model, QWidget *parent = nullptr);

    RecordListModel *listModel() const { return m_model; }

    // The selected row, or -1.
    int selectedRow() const;
    void selectRow(int row);

    // Per column, the width that shows its title and its widest cell.
    QList<int> fittedColumnWidths() const;
    // Fits every column; the last one is widened to fill what is left of the list's width.
    void fitAllColumns();
    void setColumnWidths(const QList<int> &widths);
    // Widens the shown columns that their cells no longer fit; hidden columns (width 0) stay
    // hidden and no column narrows, so widths the operator chose stay.
    void widenColumnsToFit();
    // Shows the arrow of a sort in the column's header, until the list is filled anew.
    void showSortIndicator(int column, bool ascending);

Q_SIGNALS:
    void headerClicked(int column);
    void listRightClicked();
    void listDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Widens the shown columns among first..last that the rows' cells no longer fit, as a
    // fill would; hidden columns (width 0) stay hidden and no column narrows.
    void widenToFit(int firstRow, int lastRow, int firstColumn, int lastColumn);

    RecordListModel *m_model;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace vanteo

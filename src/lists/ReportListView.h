#pragma once

#include <QTableView>

namespace vanteo {

class ReportListModel;

// A report-style list: full-row single selection, no row header, uniform rows, column widths
// that the register sets (0 hides a column). Header clicks, right clicks and double clicks
// come out as signals.
class ReportListView : public QTableView
{
    Q_OBJECT

public:
    explicit ReportListView(ReportListModel *model, QWidget *parent = nullptr);

    ReportListModel *listModel() const { return m_model; }

    // The selected row, or -1.
    int selectedRow() const;
    void selectRow(int row);

    // Per column, the width that shows its title and its widest cell.
    QList<int> fittedColumnWidths() const;
    // Fits every column; the last one is widened to fill what is left of the list's width.
    void fitAllColumns();
    void setColumnWidths(const QList<int> &widths);

Q_SIGNALS:
    void headerClicked(int column);
    void listRightClicked();
    void listDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ReportListModel *m_model;
};

} // namespace vanteo

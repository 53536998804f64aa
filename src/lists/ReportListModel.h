#pragma once

#include "lists/ListRow.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace vanteo {

// The rows of a report list (the trainee, income and expense lists): cell texts, item values,
// state images and cell images, held compactly so that 100,000 rows fill, sort and export fast.
class ReportListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ReportListModel(const QStringList &titles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QStringList &titles() const { return m_titles; }
    QStringView cell(int row, int column) const;
    QString cellText(int row, int column) const { return cell(row, column).toString(); }
    const ListRow &row(int row) const { return m_rows[std::size_t(row)]; }
    const std::vector<ListRow> &rows() const { return m_rows; }

    // Replaces every row at once (one reset of the views).
    void setRows(std::vector<ListRow> rows);
    void clear() { setRows({}); }
    void appendRow(ListRow row);
    void setCell(int row, int column, const QString &text);
    void setItemValue(int row, int value);
    void removeRow(int row);
    // Puts the rows into a new order: row k becomes what was row order[k].
    void reorderRows(const std::vector<int> &order);

private:
    QStringList m_titles;
    std::vector<ListRow> m_rows;
};

} // namespace vanteo

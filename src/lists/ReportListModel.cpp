/*
 * Keeps a report list as one vector of ListRow, with one column per title. Every change that
 * alters the shape or content of the rows is wrapped in Qt's begin/end or changed notifications,
 * so that attached views stay in step.
 */
#include "lists/ReportListModel.h"

namespace vanteo {

ReportListModel::ReportListModel(const QStringList &titles, QObject *parent)
    : QAbstractTableModel(parent), m_titles(titles)
{
}

int ReportListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children: the table is flat.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant ReportListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The tooltip shows the same text, so a cell cut off by its column can still be read in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cellText(index.row(), index.column());
    return {};
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return {};
}

QStringView ReportListModel::cell(int row, int column) const
{
    // A row out of range reads as an empty view, not as an error.
    if (row < 0 || row >= rowCount())
        return {};
    return m_rows[std::size_t(row)].cell(column);
}

void ReportListModel::setRows(std::vector<ListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ReportListModel::appendRow(ListRow row)
{
    const int at = rowCount();
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void ReportListModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    m_rows[std::size_t(row)].setCell(column, text);
    const QModelIndex changed = index(row, column);
    // Only the display role is reported, and only for the one changed cell.
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void ReportListModel::setItemValue(int row, int value)
{
    // Item values are not shown, so no signal is sent; a row out of range is ignored.
    if (row >= 0 && row < rowCount())
        m_rows[std::size_t(row)].itemValue = value;
}

void ReportListModel::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void ReportListModel::reorderRows(const std::vector<int> &order)
{
    // Every entry of order must be a valid row index, and order's length becomes the row count.
    // Each row is copied into its new place, so with rows A, B, C and order {2, 0, 1} the list
    // reads C, A, B.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<ListRow> reordered;
    reordered.reserve(order.size());
    for (int source : order)
        reordered.push_back(m_rows[std::size_t(source)]);
    m_rows = std::move(reordered);
    // Persistent indexes (the selection) stay on their rows' old positions; the caller selects
    // afresh.
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace vanteo

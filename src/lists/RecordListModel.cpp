/*
 * A table model whose rows come from two sources: a SnapshotRows that may still be reading, and
 * ListRow objects the model owns. m_order maps each shown row to a Slot. A value of zero or more
 * is a snapshot row, and -1-i stands for m_ownRows[i], so sorting and removing only move slots.
 * Editing a snapshot row first copies it into an own row, and setRows and showSnapshot each reset
 * the whole model.
 */
#include "lists/RecordListModel.h"

#include <algorithm>
#include <numeric>

namespace vanteo {

// A view with no model, as row() returns for out-of-range rows, gives empty cells and no image.
QStringView ListRowView::cell(int column) const
{
    return model ? model->cell(row, column) : QStringView();
}

int ListRowView::cellImage(int column) const
{
    return model ? model->cellImage(row, column) : -1;
}

RecordListModel::RecordListModel(const QStringList &titles, QObject *parent)
    : QAbstractTableModel(parent), m_titles(titles)
{
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int RecordListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cellText(index.row(), index.column());
    return {};
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return {};
}

QStringView RecordListModel::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const Slot slot = m_order[std::size_t(row)];
    if (isOwn(slot))
        return m_ownRows[ownIndex(slot)].cell(column);
    if (column < 0 || column >= columnCount())
        return {};
    // The shown columns start at field m_firstField: with m_firstField 2, column 0 is field 2.
    return m_snapshot->value(slot, column + m_firstField);
}

// The returned span points into room, which must outlive it. Own rows and out-of-range rows are
// filled cell by cell. A snapshot row has all its fields copied by rowValues: with 5 fields,
// m_firstField 1 and 6 columns, room holds 7 views, the last two empty.
std::span<const QStringView> RecordListModel::rowCells(int row, std::vector<QStringView> &room) const
{
    const std::size_t columns = std::size_t(columnCount());
    if (row < 0 || row >= rowCount() || isOwn(m_order[std::size_t(row)])) {
        room.resize(columns);
        for (std::size_t c = 0; c < columns; ++c)
            room[c] = cell(row, int(c));
        return {room.data(), columns};
    }
    // The row's fields as they lie; the shown ones start at m_firstField, and columns past the
    // fields stay empty.
    const auto fields = std::size_t(m_snapshot->fieldCount());
    room.resize(std::max(fields, std::size_t(m_firstField) + columns));
    std::fill(room.begin() + qsizetype(fields), room.end(), QStringView());
    m_snapshot->rowValues(m_order[std::size_t(row)], room.data());
    return {room.data() + m_firstField, columns};
}

int RecordListModel::cellImage(int row, int column) const
{
    if (row < 0 || row >= rowCount() || !isOwn(m_order[std::size_t(row)]))
        return -1;
    return m_ownRows[ownIndex(m_order[std::size_t(row)])].cellImage(column);
}

ListRowView RecordListModel::row(int row) const
{
    ListRowView view;
    if (row < 0 || row >= rowCount())
        return view;
    view.model = this;
    view.row = row;
    const Slot slot = m_order[std::size_t(row)];
    if (isOwn(slot)) {
        const ListRow &own = m_ownRows[ownIndex(slot)];
        view.recordId = own.recordId;
        view.itemValue = own.itemValue;
        view.stateImage = own.stateImage;
    } else {
        // Snapshot rows carry only a record id; the other view fields keep their defaults.
        view.recordId = m_snapshot->value(slot, m_recordIdField).toLongLong();
    }
    return view;
}

// Also drops the snapshot and its readRest callback, so no more rows are appended from it.
void RecordListModel::setRows(std::vector<ListRow> rows)
{
    beginResetModel();
    m_snapshot.reset();
    m_readRest = {};
    m_snapshotRowsShown = 0;
    m_ownRows = std::move(rows);
    m_order.resize(m_ownRows.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = Slot(-1 - qint64(i));
    endResetModel();
}

// All rows read so far are shown at once, and showNewSnapshotRows adds the later ones.
// m_finishTold is cleared so that this snapshot's finish is signalled once.
void RecordListModel::showSnapshot(std::shared_ptr<const SnapshotRows> snapshot, int firstField, int recordIdField,
                                   std::function<void()> readRest)
{
    beginResetModel();
    m_ownRows.clear();
    m_order.clear();
    m_snapshot = std::move(snapshot);
    m_firstField = firstField;
    m_recordIdField = recordIdField;
    m_readRest = std::move(readRest);
    m_snapshotRowsShown = 0;
    const int rows = m_snapshot ? m_snapshot->rowCount() : 0;
    m_order.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r)
        m_order.push_back(r);
    m_snapshotRowsShown = rows;
    m_finishTold = false;
    endResetModel();
}

// New slots go after any own rows: with 100 snapshot rows shown and 250 read, 150 rows get the
// slots 100 to 249. Returns true once the snapshot is finished or there is none.
bool RecordListModel::showNewSnapshotRows()
{
    if (!m_snapshot)
        return true;
    const int read = m_snapshot->rowCount();
    if (read > m_snapshotRowsShown) {
        const int first = rowCount();
        beginInsertRows({}, first, first + (read - m_snapshotRowsShown) - 1);
        m_order.resize(std::size_t(first + (read - m_snapshotRowsShown)));
        std::iota(m_order.begin() + first, m_order.end(), Slot(m_snapshotRowsShown));
        m_snapshotRowsShown = read;
        endInsertRows();
    }
    if (!m_snapshot->isFinished())
        return false;
    if (!m_finishTold) {
        m_finishTold = true;
        Q_EMIT snapshotFinished();
    }
    return true;
}

// Calls readRest only while the snapshot is unfinished, then shows whatever rows the snapshot now
// has.
void RecordListModel::readAllRows()
{
    if (m_snapshot && !m_snapshot->isFinished() && m_readRest)
        m_readRest();
    showNewSnapshotRows();
}

bool RecordListModel::isComplete() const
{
    return !m_snapshot || (m_snapshot->isFinished() && m_snapshotRowsShown == m_snapshot->rowCount());
}

// Reads the rest of the snapshot first, so a record not yet shown can still be found. Returns the
// first row with that id, or -1.
int RecordListModel::rowOfRecord(qint64 recordId)
{
    readAllRows();
    for (int r = 0; r < rowCount(); ++r) {
        if (row(r).recordId == recordId)
            return r;
    }
    return -1;
}

std::vector<qint64> RecordListModel::recordIds()
{
    readAllRows();
    std::vector<qint64> ids;
    ids.reserve(m_order.size());
    for (int r = 0; r < rowCount(); ++r)
        ids.push_back(row(r).recordId);
    return ids;
}

// No range check, so callers must pass a valid row. A snapshot row is turned into an own row in
// place: its record id and shown cells are copied, and its slot is moved to the copy, which then
// takes all edits.
ListRow &RecordListModel::ownRow(int row)
{
    Slot &slot = m_order[std::size_t(row)];
    if (!isOwn(slot)) {
        ListRow own;
        own.recordId = m_snapshot->value(slot, m_recordIdField).toLongLong();
        for (int c = 0; c < columnCount(); ++c)
            own.append(m_snapshot->value(slot, c + m_firstField));
        m_ownRows.push_back(std::move(own));
        slot = Slot(-qint64(m_ownRows.size()));
    }
    return m_ownRows[ownIndex(slot)];
}

void RecordListModel::appendRow(ListRow row)
{
    // Unread rows of the snapshot come before the new one, as they would have without the wait.
    readAllRows();
    const int at = rowCount();
    beginInsertRows({}, at, at);
    m_ownRows.push_back(std::move(row));
    m_order.push_back(Slot(-qint64(m_ownRows.size())));
    endInsertRows();
    Q_EMIT rowAppended(at);
}

// Cells out of range are ignored; any other row, from the snapshot or own, can be edited.
void RecordListModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    ownRow(row).setCell(column, text);
    const QModelIndex changed = index(row, column);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void RecordListModel::setItemValue(int row, int value)
{
    if (row >= 0 && row < rowCount())
        ownRow(row).itemValue = value;
}

void RecordListModel::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    // An own row's texts stay behind unused until the next fill: removing is rare and lists
    // are filled anew often.
    m_order.erase(m_order.begin() + row);
    endRemoveRows();
}

// order[i] is the current row that will be shown at position i: {2, 0, 1} moves row 2 to the top.
// Every entry must be a valid row, and the size of order becomes the row count.
void RecordListModel::reorderRows(const std::vector<int> &order)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Slot> reordered;
    reordered.reserve(order.size());
    for (int source : order)
        reordered.push_back(m_order[std::size_t(source)]);
    m_order = std::move(reordered);
    // Persistent indexes (the selection) stay on their rows' old positions; the caller selects
    // afresh.
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace vanteo

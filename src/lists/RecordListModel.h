#pragma once

#include "data/SnapshotRows.h"
#include "lists/ListRow.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vanteo {

class RecordListModel;

// One shown row of a report list, as its callers read it: what it carries and its cells.
struct ListRowView
{
    const RecordListModel *model = nullptr;
    int row = -1;
    qint64 recordId = 0;
    int itemValue = 0;
    int stateImage = -1;
    QStringView cell(int column) const;
    int cellImage(int column) const;
};

// The rows of a report list (the trainee, income and expense lists): cell texts, item values,
// state images and cell images. A list fills either from rows of its own (ListRow) or straight
// from a snapshot of the register, which it shows as it stands, without a copy, while the rest
// is still being read; a row of a snapshot that is changed becomes a row of its own. The shown
// order is an index over the rows, so a sort moves numbers, not texts.
class RecordListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordListModel(const QStringList &titles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QStringList &titles() const { return m_titles; }
    QStringView cell(int row, int column) const;
    QString cellText(int row, int column) const { return cell(row, column).toString(); }
    ListRowView row(int row) const;
    // Every cell of a row at once, columnCount() of them, as views kept in room: one look-up of
    // the row and no copying, for passes over the whole list.
    std::span<const QStringView> rowCells(int row, std::vector<QStringView> &room) const;
    // -1 for none.
    int cellImage(int row, int column) const;

    // Replaces every row at once (one reset of the views).
    void setRows(std::vector<ListRow> rows);
    void clear() { setRows({}); }

    // Shows a snapshot's rows read so far in place of every row: list column c shows field
    // c + firstField (columns past the fields are empty), recordIdField holds the record's
    // number. readRest reads the rest of the snapshot when the whole list is needed.
    void showSnapshot(std::shared_ptr<const SnapshotRows> snapshot, int firstField, int recordIdField,
                      std::function<void()> readRest);
    // Adds the snapshot rows read since they were last shown; true once the snapshot is
    // finished (also for a list without a snapshot).
    bool showNewSnapshotRows();
    // Reads and shows whatever of the snapshot is still unread. Whatever needs the whole list
    // (totals, sort, export, finding a record) calls it first; the calls below do it themselves.
    void readAllRows();
    bool isComplete() const;
    const std::shared_ptr<const SnapshotRows> &snapshot() const { return m_snapshot; }

    // The shown row of the record, or -1.
    int rowOfRecord(qint64 recordId);
    // The record numbers of every row, in the shown order.
    std::vector<qint64> recordIds();

    void appendRow(ListRow row);
    void setCell(int row, int column, const QString &text);
    void setItemValue(int row, int value);
    void removeRow(int row);
    // Puts the rows into a new order: row k becomes what was row order[k].
    void reorderRows(const std::vector<int> &order);

Q_SIGNALS:
    // A row added through appendRow (rows of a snapshot come in as plain inserted rows).
    void rowAppended(int row);
    // Every row of the shown snapshot is shown, or its read ended otherwise; told once per fill.
    void snapshotFinished();

private:
    // Where a shown row lives: >= 0 a snapshot row, < 0 the own row -1 - slot.
    using Slot = qint32;
    static bool isOwn(Slot slot) { return slot < 0; }
    static std::size_t ownIndex(Slot slot) { return std::size_t(-1 - slot); }
    // Makes the shown row a row of its own (to be changed), and gives it.
    ListRow &ownRow(int row);

    QStringList m_titles;
    std::vector<Slot> m_order;
    std::vector<ListRow> m_ownRows;
    std::shared_ptr<const SnapshotRows> m_snapshot;
    int m_snapshotRowsShown = 0;
    int m_firstField = 0;
    int m_recordIdField = -1;
    std::function<void()> m_readRest;
    bool m_finishTold = false;
};

} // namespace vanteo

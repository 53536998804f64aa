#pragma once

#include "data/RowReader.h"
#include "data/TableCursor.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

#include <memory>
#include <vector>

namespace vanteo {

class DatabaseConnection;

// The result cursor of one connection: a static snapshot of the rows a table or a select gave,
// read as text. Values are written only through statements, never through the set.
class RecordSet
{
public:
    // Table: a snapshot of a whole table. Statement: a snapshot of a select. KeyedTable: a whole
    // table read one row at a time as the cursor moves, for stepping through records.
    enum class Source { Table, Statement, KeyedTable };

    explicit RecordSet(DatabaseConnection &connection);

    // Opens the set on a whole table (in its stored order) or on a select statement with its
    // bound values, closing it first when open. The cursor stands on the first row, if any.
    bool open(const QString &source, Source kind, const QVariantList &values = {});
    // The same for a Table or Statement, reading only the first rows: readMoreRows() reads on,
    // so that a list shows its first screen before a long table is read. Opening the set again
    // reads the rest first, so that whoever shows the snapshot gets it whole; close() stops
    // the read (the snapshot then says Stopped).
    bool openFirstRows(const QString &source, Source kind, const QVariantList &values, int rows);
    void readMoreRows(int rows);
    // Every row read, or the read ended (failed or stopped); true for a keyed table.
    bool isComplete() const { return !m_reader; }
    // The rows read so far, shared with whoever shows them; null for a keyed table or a set
    // that is not open. It stays valid (and keeps filling) after the set moves on.
    std::shared_ptr<SnapshotRows> snapshot() const { return m_rows; }
    void close();
    bool isOpen() const { return m_open; }

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // After the last row (also for an empty or closed set).
    bool atEnd() const;
    // Before the first row (also for an empty or closed set).
    bool atStart() const;
    // Moves to the first row whose field equals value exactly; after the last row when none does.
    void findFirst(const QString &fieldName, const QString &value);

    // Number of rows (read so far); -1 for a set that is not open.
    int recordCount() const;
    int fieldCount() const;
    QString fieldName(int index) const;
    const QStringList &fieldNames() const;

    // The value of a field of the current row as text: empty for NULL, decimal digits for an
    // integer. ok is false, and the text empty, when the cursor is not on a row or the field
    // does not exist.
    QString field(int index, bool *ok = nullptr) const;
    QString field(const QString &name, bool *ok = nullptr) const;
    // The same without a copy, valid until the set changes; empty when there is no such value.
    QStringView fieldView(int index) const;

private:
    int rowsRead() const { return m_rows ? m_rows->rowCount() : 0; }

    DatabaseConnection &m_connection;
    bool m_open = false;
    // Packed, so that 100,000 rows cost a few allocations rather than millions.
    std::shared_ptr<SnapshotRows> m_rows;
    std::unique_ptr<SnapshotReader> m_reader;  // while rows are still to be read
    int m_position = 0;
    std::unique_ptr<TableCursor> m_cursor;
};

} // namespace vanteo

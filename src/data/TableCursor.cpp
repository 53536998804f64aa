/*
 * Steps through a table one row at a time in the connection's stored order, reading each row with
 * a select of its own that returns at most one row. Every move goes through fetch. fetch adds the
 * stored order column as an extra last field, remembers its value in m_key and keeps the one-row
 * result as the current row. The next or previous move then asks for the nearest key beyond m_key.
 * The constructor reads only the field names, and only a readable table is moved to its first row.
 */
#include "data/TableCursor.h"

#include "data/DatabaseConnection.h"

#include <QSqlDatabase>

namespace vanteo {

TableCursor::TableCursor(DatabaseConnection &connection, const QString &table)
    : m_connection(connection), m_table(DatabaseConnection::quoteName(table))
{
    // The "limit 0" select returns no rows but still carries the column names. A null result means
    // the table could not be read.
    const std::shared_ptr<SnapshotRows> names =
        ReadRows(m_connection.database(), QStringLiteral("select * from %1 limit 0").arg(m_table), {});
    m_valid = names != nullptr;
    if (m_valid)
        m_fieldNames = names->fieldNames();
    // On an empty table this leaves the cursor AfterEnd.
    if (m_valid)
        moveFirst();
}

void TableCursor::fetch(const QString &condition, const QString &order, const QVariantList &values, State whenMissing)
{
    // The key rides along as an extra last field.
    const QString statement =
        QStringLiteral("select *, %1 from %2 %3 order by %1 %4 limit 1").arg(m_connection.storedOrderColumn(), m_table, condition, order);
    std::shared_ptr<SnapshotRows> row;
    // An invalid cursor never queries, so every move on it ends in whenMissing.
    if (m_valid)
        row = ReadRows(m_connection.database(), statement, values);
    if (row && row->rowCount() == 1) {
        m_key = row->value(0, row->fieldCount() - 1).toLongLong();
        m_current = std::move(row);
        m_state = State::OnRow;
        return;
    }
    // Dropping the old row keeps fieldView empty whenever the state is not OnRow.
    m_current.reset();
    m_state = whenMissing;
}

void TableCursor::moveFirst()
{
    fetch({}, QStringLiteral("asc"), {}, State::AfterEnd);
}

void TableCursor::moveLast()
{
    fetch({}, QStringLiteral("desc"), {}, State::AfterEnd);
}

void TableCursor::moveNext()
{
    // At AfterEnd nothing happens. From OnRow with m_key 41, the select asks "where key > 41 order
    // by key asc limit 1".
    if (m_state == State::BeforeStart)
        moveFirst();
    else if (m_state == State::OnRow)
        fetch(QStringLiteral("where %1 > ?").arg(m_connection.storedOrderColumn()), QStringLiteral("asc"), {m_key}, State::AfterEnd);
}

void TableCursor::movePrevious()
{
    if (m_state == State::AfterEnd)
        moveLast();
    else if (m_state == State::OnRow)
        fetch(QStringLiteral("where %1 < ?").arg(m_connection.storedOrderColumn()), QStringLiteral("desc"), {m_key}, State::BeforeStart);
    // Reading backwards, an empty table is reported as being before the start, not after the end.
    if (m_state == State::AfterEnd) // an empty table
        m_state = State::BeforeStart;
}

void TableCursor::findFirst(const QString &field, const QString &value)
{
    if (!m_fieldNames.contains(field)) {
        // An unknown field name is never quoted into the statement. "where 0" matches nothing, so
        // the cursor ends AfterEnd through the same path as a miss.
        fetch(QStringLiteral("where 0"), QStringLiteral("asc"), {}, State::AfterEnd);
        return;
    }
    fetch(QStringLiteral("where %1 = ?").arg(DatabaseConnection::quoteName(field)), QStringLiteral("asc"), {value},
          State::AfterEnd);
}

int TableCursor::recordCount() const
{
    // Counts with a fresh query on every call. Gives -1 when the count cannot be read.
    const std::shared_ptr<SnapshotRows> count =
        ReadRows(m_connection.database(), QStringLiteral("select count(*) from %1").arg(m_table), {});
    if (!count || count->rowCount() != 1)
        return -1;
    return count->value(0, 0).toInt();
}

QStringView TableCursor::fieldView(int index) const
{
    // The key rides along as an extra last field, which is not shown.
    if (m_state != State::OnRow || !m_current || index < 0 || index >= m_fieldNames.size())
        return {};
    // Bounding index by m_fieldNames, not by the row's own field count, keeps the key field out of
    // reach.
    return m_current->value(0, index);
}

} // namespace vanteo

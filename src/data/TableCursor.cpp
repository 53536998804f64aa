#include "data/TableCursor.h"

#include "data/DatabaseConnection.h"

#include <QSqlDatabase>

namespace vanteo {

TableCursor::TableCursor(DatabaseConnection &connection, const QString &table)
    : m_connection(connection), m_table(DatabaseConnection::quoteName(table))
{
    PackedRows names;
    m_valid = ReadRows(m_connection.database(), QStringLiteral("select * from %1 limit 0").arg(m_table), {}, names);
    m_current.fieldNames = names.fieldNames;
    if (m_valid)
        moveFirst();
}

void TableCursor::fetch(const QString &condition, const QString &order, const QVariantList &values, State whenMissing)
{
    // The key rides along as an extra last field.
    PackedRows row;
    const QString statement =
        QStringLiteral("select *, rowid from %1 %2 order by rowid %3 limit 1").arg(m_table, condition, order);
    if (m_valid && ReadRows(m_connection.database(), statement, values, row) && row.rowCount == 1) {
        const qsizetype fields = row.ends.size() - 1;
        const qsizetype keyBegin = fields > 0 ? row.ends[fields - 1] : 0;
        m_key = QStringView(row.text).sliced(keyBegin).toLongLong();
        row.text.truncate(keyBegin);
        row.ends.pop_back();
        row.fieldNames = m_current.fieldNames;
        m_current = std::move(row);
        m_state = State::OnRow;
        return;
    }
    m_current.text.clear();
    m_current.ends.clear();
    m_current.rowCount = 0;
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
    if (m_state == State::BeforeStart)
        moveFirst();
    else if (m_state == State::OnRow)
        fetch(QStringLiteral("where rowid > ?"), QStringLiteral("asc"), {m_key}, State::AfterEnd);
}

void TableCursor::movePrevious()
{
    if (m_state == State::AfterEnd)
        moveLast();
    else if (m_state == State::OnRow)
        fetch(QStringLiteral("where rowid < ?"), QStringLiteral("desc"), {m_key}, State::BeforeStart);
    if (m_state == State::AfterEnd) // an empty table
        m_state = State::BeforeStart;
}

void TableCursor::findFirst(const QString &field, const QString &value)
{
    if (!m_current.fieldNames.contains(field)) {
        fetch(QStringLiteral("where 0"), QStringLiteral("asc"), {}, State::AfterEnd);
        return;
    }
    fetch(QStringLiteral("where %1 = ?").arg(DatabaseConnection::quoteName(field)), QStringLiteral("asc"), {value},
          State::AfterEnd);
}

int TableCursor::recordCount() const
{
    PackedRows count;
    if (!ReadRows(m_connection.database(), QStringLiteral("select count(*) from %1").arg(m_table), {}, count) || count.rowCount != 1)
        return -1;
    return QStringView(count.text).toInt();
}

QStringView TableCursor::fieldView(int index) const
{
    if (m_state != State::OnRow || index < 0 || std::size_t(index) >= m_current.ends.size())
        return {};
    const qsizetype begin = index == 0 ? 0 : m_current.ends[std::size_t(index) - 1];
    return QStringView(m_current.text).mid(begin, m_current.ends[std::size_t(index)] - begin);
}

} // namespace vanteo

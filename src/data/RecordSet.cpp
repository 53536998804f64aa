#include "data/RecordSet.h"

#include "data/DatabaseConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vanteo {

RecordSet::RecordSet(DatabaseConnection &connection) : m_connection(connection) {}

namespace {

// The portable way through Qt Sql, for engines without a faster reader.
bool readThroughQtSql(const QSqlDatabase &database, const QString &statement, const QVariantList &values, PackedRows &rows)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.isSelect())
        return false;
    const QSqlRecord record = query.record();
    const int fields = record.count();
    for (int i = 0; i < fields; ++i)
        rows.fieldNames.append(record.fieldName(i));
    while (query.next()) {
        for (int i = 0; i < fields; ++i) {
            rows.text.append(query.value(i).toString());
            rows.ends.push_back(rows.text.size());
        }
        ++rows.rowCount;
    }
    // A read error in the middle of the table must not pass for a shorter register.
    return !query.lastError().isValid();
}

} // namespace

bool RecordSet::open(const QString &source, Source kind, const QVariantList &values)
{
    close();
    if (!m_connection.isOpen())
        return false;

    const QString statement = kind == Source::Table ? DatabaseConnection::wholeTableStatement(source) : source;
    const QSqlDatabase database = m_connection.database();
    SnapshotRead read = ReadSqliteSnapshot(database, statement, values, m_rows);
    if (read == SnapshotRead::NotAvailable)
        read = readThroughQtSql(database, statement, values, m_rows) ? SnapshotRead::Done : SnapshotRead::Failed;
    if (read != SnapshotRead::Done) {
        close();
        return false;
    }
    m_open = true;
    m_position = 0;
    return true;
}

void RecordSet::close()
{
    m_open = false;
    m_rows = {};
    m_position = 0;
}

void RecordSet::moveFirst()
{
    m_position = 0;
}

void RecordSet::moveLast()
{
    m_position = m_rows.rowCount > 0 ? m_rows.rowCount - 1 : 0;
}

void RecordSet::moveNext()
{
    if (m_position < m_rows.rowCount)
        ++m_position;
}

void RecordSet::movePrevious()
{
    if (m_position >= 0)
        --m_position;
}

bool RecordSet::atEnd() const
{
    return m_position >= m_rows.rowCount;
}

bool RecordSet::atStart() const
{
    return m_position < 0 || m_rows.rowCount == 0;
}

int RecordSet::recordCount() const
{
    return m_open ? m_rows.rowCount : -1;
}

int RecordSet::fieldCount() const
{
    return m_rows.fieldNames.size();
}

QString RecordSet::fieldName(int index) const
{
    return m_rows.fieldNames.value(index);
}

QStringView RecordSet::fieldView(int index) const
{
    const int fields = m_rows.fieldNames.size();
    if (m_position < 0 || m_position >= m_rows.rowCount || index < 0 || index >= fields)
        return {};
    const std::size_t slot = std::size_t(m_position) * fields + index;
    const qsizetype begin = slot == 0 ? 0 : m_rows.ends[slot - 1];
    return QStringView(m_rows.text).mid(begin, m_rows.ends[slot] - begin);
}

QString RecordSet::field(int index, bool *ok) const
{
    const bool valid = m_position >= 0 && m_position < m_rows.rowCount && index >= 0 && index < m_rows.fieldNames.size();
    if (ok)
        *ok = valid;
    return valid ? fieldView(index).toString() : QString();
}

QString RecordSet::field(const QString &name, bool *ok) const
{
    // Field names match regardless of ASCII case, as the engine's own names do.
    for (int i = 0; i < m_rows.fieldNames.size(); ++i) {
        if (m_rows.fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return field(i, ok);
    }
    return field(-1, ok);
}

} // namespace vanteo

#include "data/RecordSet.h"

#include "data/DatabaseConnection.h"

#include <QSqlDatabase>


namespace vanteo {

RecordSet::RecordSet(DatabaseConnection &connection) : m_connection(connection) {}

bool RecordSet::open(const QString &source, Source kind, const QVariantList &values)
{
    close();
    if (!m_connection.isOpen())
        return false;

    if (kind == Source::KeyedTable) {
        m_cursor = std::make_unique<TableCursor>(m_connection, source);
        m_open = m_cursor->isValid();
        if (!m_open)
            m_cursor.reset();
        return m_open;
    }
    const QString statement = kind == Source::Table ? m_connection.wholeTableStatement(source) : source;
    if (!ReadRows(m_connection.database(), statement, values, m_rows)) {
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
    m_cursor.reset();
}

void RecordSet::moveFirst()
{
    if (m_cursor)
        return m_cursor->moveFirst();
    m_position = 0;
}

void RecordSet::moveLast()
{
    if (m_cursor)
        return m_cursor->moveLast();
    m_position = m_rows.rowCount > 0 ? m_rows.rowCount - 1 : 0;
}

void RecordSet::moveNext()
{
    if (m_cursor)
        return m_cursor->moveNext();
    if (m_position < m_rows.rowCount)
        ++m_position;
}

void RecordSet::movePrevious()
{
    if (m_cursor)
        return m_cursor->movePrevious();
    if (m_position >= 0)
        --m_position;
}

void RecordSet::findFirst(const QString &fieldName, const QString &value)
{
    if (m_cursor)
        return m_cursor->findFirst(fieldName, value);
    for (moveFirst(); !atEnd(); moveNext()) {
        if (field(fieldName) == value)
            return;
    }
}

bool RecordSet::atEnd() const
{
    if (m_cursor)
        return m_cursor->atEnd();
    return m_position >= m_rows.rowCount;
}

bool RecordSet::atStart() const
{
    if (m_cursor)
        return m_cursor->atStart();
    return m_position < 0 || m_rows.rowCount == 0;
}

int RecordSet::recordCount() const
{
    if (m_cursor)
        return m_cursor->recordCount();
    return m_open ? m_rows.rowCount : -1;
}

int RecordSet::fieldCount() const
{
    return int(fieldNames().size());
}

QString RecordSet::fieldName(int index) const
{
    return fieldNames().value(index);
}

const QStringList &RecordSet::fieldNames() const
{
    return m_cursor ? m_cursor->fieldNames() : m_rows.fieldNames;
}

QStringView RecordSet::fieldView(int index) const
{
    if (m_cursor)
        return m_cursor->fieldView(index);
    const int fields = m_rows.fieldNames.size();
    if (m_position < 0 || m_position >= m_rows.rowCount || index < 0 || index >= fields)
        return {};
    const std::size_t slot = std::size_t(m_position) * fields + index;
    const qsizetype begin = slot == 0 ? 0 : m_rows.ends[slot - 1];
    return QStringView(m_rows.text).mid(begin, m_rows.ends[slot] - begin);
}

QString RecordSet::field(int index, bool *ok) const
{
    const bool onRow = m_cursor ? !m_cursor->atStart() && !m_cursor->atEnd() : m_position >= 0 && m_position < m_rows.rowCount;
    const bool valid = onRow && index >= 0 && index < fieldCount();
    if (ok)
        *ok = valid;
    return valid ? fieldView(index).toString() : QString();
}

QString RecordSet::field(const QString &name, bool *ok) const
{
    // Field names match regardless of ASCII case, as the engine's own names do.
    const QStringList &names = fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return field(i, ok);
    }
    return field(-1, ok);
}

} // namespace vanteo

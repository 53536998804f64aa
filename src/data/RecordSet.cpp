/*
 * Reads a table or statement in one of two ways: into a shared SnapshotRows that a SnapshotReader
 * fills in batches, or, for a keyed table, through a TableCursor that reads as it moves. Each
 * navigation and field call goes to the cursor when there is one. Otherwise it works on m_position
 * over the rows read so far, from -1 (before the first) to rowsRead() (after the last). The reader
 * is dropped once the rows are finished.
 */
#include "data/RecordSet.h"

#include "data/DatabaseConnection.h"

#include <QSqlDatabase>

#include <limits>

namespace vanteo {

RecordSet::RecordSet(DatabaseConnection &connection) : m_connection(connection) {}

bool RecordSet::open(const QString &source, Source kind, const QVariantList &values)
{
    if (!openFirstRows(source, kind, values, std::numeric_limits<int>::max()))
        return false;
    readMoreRows(std::numeric_limits<int>::max());
    // A state other than Done closes the set and fails; for a keyed table m_rows is null and the
    // check passes.
    if (m_rows && m_rows->state() != SnapshotRows::State::Done) {
        close();
        return false;
    }
    return true;
}

bool RecordSet::openFirstRows(const QString &source, Source kind, const QVariantList &values, int rows)
{
    // Reads out the previous snapshot's remaining rows before closing, so whoever still shows it
    // gets it whole.
    readMoreRows(std::numeric_limits<int>::max());
    close();
    if (!m_connection.isOpen())
        return false;

    if (kind == Source::KeyedTable) {
        m_cursor = std::make_unique<TableCursor>(m_connection, source);
        // An invalid cursor is dropped, so the set gives its closed, row-less answers.
        m_open = m_cursor->isValid();
        if (!m_open)
            m_cursor.reset();
        return m_open;
    }
    // For Table the connection builds the whole-table statement; for Statement the text is the
    // select itself, with values bound.
    const QString statement = kind == Source::Table ? m_connection.wholeTableStatement(source) : source;
    m_reader = StartSnapshotRead(m_connection.database(), statement, values);
    if (!m_reader)
        return false;
    m_rows = m_reader->rows();
    m_open = true;
    m_position = 0;
    readMoreRows(rows);
    // Only a failed first batch closes the set; an unfinished snapshot stays open for
    // readMoreRows.
    if (m_rows->state() == SnapshotRows::State::Failed) {
        close();
        return false;
    }
    return true;
}

void RecordSet::readMoreRows(int rows)
{
    if (!m_reader)
        return;
    m_reader->readRows(rows);
    // Dropping the reader once the rows are finished is what isComplete() reports.
    if (m_rows->isFinished())
        m_reader.reset();
}

void RecordSet::close()
{
    if (m_reader) {
        // Marks an unfinished snapshot Stopped before its reader goes, so a holder knows it will
        // fill no further.
        m_rows->setState(SnapshotRows::State::Stopped);
        m_reader.reset();
    }
    m_open = false;
    m_rows.reset();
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
    // With no rows the position stays 0, which atEnd() reads as after the end.
    m_position = rowsRead() > 0 ? rowsRead() - 1 : 0;
}

void RecordSet::moveNext()
{
    if (m_cursor)
        return m_cursor->moveNext();
    // Stops at rowsRead(), one past the last row.
    if (m_position < rowsRead())
        ++m_position;
}

void RecordSet::movePrevious()
{
    if (m_cursor)
        return m_cursor->movePrevious();
    // Stops at -1, before the first row, which atStart() reads.
    if (m_position >= 0)
        --m_position;
}

void RecordSet::findFirst(const QString &fieldName, const QString &value)
{
    if (m_cursor)
        return m_cursor->findFirst(fieldName, value);
    // Linear scan that leaves the position at rowsRead() when no row matches.
    for (moveFirst(); !atEnd(); moveNext()) {
        if (field(fieldName) == value)
            return;
    }
}

bool RecordSet::atEnd() const
{
    if (m_cursor)
        return m_cursor->atEnd();
    return m_position >= rowsRead();
}

bool RecordSet::atStart() const
{
    if (m_cursor)
        return m_cursor->atStart();
    return m_position < 0 || rowsRead() == 0;
}

int RecordSet::recordCount() const
{
    if (m_cursor)
        return m_cursor->recordCount();
    return m_open ? rowsRead() : -1;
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
    static const QStringList none;
    // The static empty list gives a closed set a reference that stays valid.
    return m_cursor ? m_cursor->fieldNames() : m_rows ? m_rows->fieldNames() : none;
}

QStringView RecordSet::fieldView(int index) const
{
    if (m_cursor)
        return m_cursor->fieldView(index);
    return m_rows ? m_rows->value(m_position, index) : QStringView();
}

QString RecordSet::field(int index, bool *ok) const
{
    // A NULL value gives empty text with ok true; only ok tells it apart from a missing field or
    // row.
    const bool onRow = m_cursor ? !m_cursor->atStart() && !m_cursor->atEnd() : m_position >= 0 && m_position < rowsRead();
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
    // An unknown name goes through index -1, which makes ok false.
    return field(-1, ok);
}

} // namespace vanteo

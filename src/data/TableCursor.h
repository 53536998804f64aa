#pragma once

#include "data/RowReader.h"

#include <QString>

namespace vanteo {

class DatabaseConnection;

// A cursor over a whole table in stored order that reads one row at a time by its key, so that
// stepping through a register of 100,000 trainees never waits for the whole table.
class TableCursor
{
public:
    TableCursor(DatabaseConnection &connection, const QString &table);

    // False when the table cannot be read.
    bool isValid() const { return m_valid; }
    const QStringList &fieldNames() const { return m_fieldNames; }

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Moves to the first row, in stored order, whose field equals value exactly; after the last
    // row when there is none.
    void findFirst(const QString &field, const QString &value);

    bool atEnd() const { return m_state == State::AfterEnd; }
    bool atStart() const { return m_state == State::BeforeStart; }
    int recordCount() const;
    // A value of the current row; empty when there is none.
    QStringView fieldView(int index) const;

private:
    enum class State { BeforeStart, OnRow, AfterEnd };
    // Reads the one row the condition and order give; the state becomes OnRow, or whenMissing.
    void fetch(const QString &condition, const QString &order, const QVariantList &values, State whenMissing);

    DatabaseConnection &m_connection;
    QString m_table;
    bool m_valid = false;
    State m_state = State::BeforeStart;
    qint64 m_key = 0;
    QStringList m_fieldNames;
    std::shared_ptr<SnapshotRows> m_current;
};

} // namespace vanteo

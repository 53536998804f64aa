#pragma once

#include "data/SqliteSnapshot.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

#include <vector>

namespace vanteo {

class DatabaseConnection;

// The result cursor of one connection: a static snapshot of the rows a table or a select gave,
// read as text. Values are written only through statements, never through the set.
class RecordSet
{
public:
    enum class Source { Table, Statement };

    explicit RecordSet(DatabaseConnection &connection);

    // Opens the set on a whole table (in its stored order) or on a select statement with its
    // bound values, closing it first when open. The cursor stands on the first row, if any.
    bool open(const QString &source, Source kind, const QVariantList &values = {});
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

    // Number of rows; -1 for a set that is not open.
    int recordCount() const;
    int fieldCount() const;
    QString fieldName(int index) const;

    // The value of a field of the current row as text: empty for NULL, decimal digits for an
    // integer. ok is false, and the text empty, when the cursor is not on a row or the field
    // does not exist.
    QString field(int index, bool *ok = nullptr) const;
    QString field(const QString &name, bool *ok = nullptr) const;
    // The same without a copy, valid until the set changes; empty when there is no such value.
    QStringView fieldView(int index) const;

private:
    DatabaseConnection &m_connection;
    bool m_open = false;
    // Packed, so that 100,000 rows cost a few allocations rather than millions.
    PackedRows m_rows;
    int m_position = 0;
};

} // namespace vanteo

#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace vanteo {

// A column the old register must have, found by its name: engine column numbers have gaps where
// a column was once deleted.
struct JetColumnLayout
{
    enum class Type { Text, Long };
    QString name;
    Type type;
};

struct JetTableLayout
{
    QString name;
    QList<JetColumnLayout> columns;
};

// The rows of one table, each with its values in the order of the layout's columns: an invalid
// QVariant for NULL, a QString (never a null one) for text, a qint64 for a long integer.
struct JetTable
{
    QString name;
    QList<QVariantList> rows;
    // The last AutoNumber value the engine handed out, as its table definition keeps it; -1 when
    // it cannot be read.
    qint64 lastAutoNumber = -1;
};

} // namespace vanteo

#pragma once

#include "data/TraineeColumns.h"
#include "support/RegisterFixture.h"

#include <QHash>
#include <QStringList>

namespace vanteo::test {

// The 29 fields of a trainee: number and name, then the named columns set, the rest empty.
inline QStringList Trainee(const QString &number, const QString &name, const QHash<QString, QString> &values = {})
{
    QStringList fields = TraineeFields(number, name);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int column = TraineeColumnIndex(it.key());
        if (column < 0)
            qFatal("no trainee column %s", qPrintable(it.key()));
        fields[column] = it.value();
    }
    return fields;
}

// "column=value;column=value" as a map, for tables of cases.
inline QHash<QString, QString> Values(const QString &text)
{
    QHash<QString, QString> values;
    for (const QString &pair : text.split(u';', Qt::SkipEmptyParts))
        values.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    return values;
}

} // namespace vanteo::test

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vanteo {

// The trainee table of a register: its name, its identity column and its 29 stored columns in
// table order. Everything that names trainee columns (schema, list, form, converters, import,
// checks) takes them from here.
inline constexpr const char16_t *TraineeTableName = u"学员管理";
inline constexpr const char16_t *RecordIdColumn = u"编号";

struct TraineeColumn
{
    QString name;
    // The title of the column in the trainee list (and the header row of an export).
    QString listTitle;
    // The width the list gives the column at first, in pixels.
    int listWidth;
    // The most characters the register's column holds.
    int maxLength;
    // One of the eleven date columns.
    bool isDate;
};

inline constexpr int TraineeColumnCount = 29;
const QList<TraineeColumn> &TraineeColumns();
QStringList TraineeColumnNames();
// The index of the column with that name, or -1.
int TraineeColumnIndex(const QString &name);

} // namespace vanteo

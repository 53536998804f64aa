#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vanteo {

class DatabaseConnection;

// The 29 stored fields of a trainee, from 学员编号 to 备注, in table order, with the form
// control that edits each one.
struct StudentField
{
    enum class Kind { Edit, Combo, Date, Remark };
    QString control;
    Kind kind;
    QString label;
    int row;
    QStringList items;
    // The column's name and the most characters it holds, from the register's column table.
    QString column = {};
    int maxLength = 50;
};

const QList<StudentField> &StudentFields();
inline constexpr int StudentFieldCount = 29;

// For the first of the 29 texts that is longer than its field may be, the message that names
// the field and its limit; nothing when every text fits.
std::optional<QString> OverlongFieldMessage(const QStringList &texts);

// The insert and update statements of a trainee, with every value bound; the update takes the
// 28 values after the number, then the record's 编号.
QString InsertStudentStatement();
QString UpdateStudentStatement();

// Trainees are found by their number on every view, add, modify and delete, and every save looks
// for the same 身份证号 (x compared as X); indexes keep both from reading the whole table. Made
// when missing; a register that cannot be written goes without them.
void EnsureTraineeIndexes(DatabaseConnection &connection);

} // namespace vanteo

#pragma once

#include <QString>
#include <QStringView>

namespace vanteo {

class RecordSet;

// The 学员编号 proposed after a trainee numbered newestNumber: one more than the number's leading
// integer (so "1" after an empty or non-numeric number).
QString NextStudentNumber(QStringView newestNumber);

// The 学员编号 the record form proposes for a new trainee: the next after the register's most
// recently added trainee, or a null text when the register cannot be read. Uses records for the
// query and leaves it closed.
QString ProposedStudentNumber(RecordSet &records);

} // namespace vanteo

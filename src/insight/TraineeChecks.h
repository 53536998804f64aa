#pragma once

#include "insight/TraineeRow.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace vanteo {

class DatabaseConnection;

// The problems a trainee record can have, in the order they are reported.
enum class ProblemCode {
    IdNumberForm,
    IdCheckCharacter,
    IdBirthDate,
    SexMismatch,
    InvalidDate,
    DateOrder,
    InvalidAmount,
    StageOrder,
    DuplicateIdNumber,
    DuplicateTraineeNumber,
};
// The code as written in reports: 身份证号格式, 身份证校验位, ….
QString ProblemCodeText(ProblemCode code);

// One problem on one column; several reasons for the same code and column make one problem.
struct TraineeProblem
{
    ProblemCode code;
    int column; // index in the trainee column table
    QString explanation;
};

// The problems of one record that need no other record (all but the duplicates), in code order
// then column order. today is the day a birth date may not lie after.
QList<TraineeProblem> CheckTrainee(const TraineeCells &cells, const QDate &today);

// A problem found in a register: the record with its number and name, and the problem.
struct RegisterProblem
{
    qint64 recordId;
    QString traineeNumber;
    QString name;
    TraineeProblem problem;
};

// Checks every trainee of the register in one pass, duplicates included, in 编号 order, then
// code order, then column order. Nothing when the trainees cannot be read (ok false).
QList<RegisterProblem> CheckRegister(DatabaseConnection &connection, const QDate &today, bool *ok = nullptr);

// What the record form warns about before saving the 29 texts of a trainee: the record's own
// problems, and an 身份证号 that another record (not recordId; 0 for a new record) holds too.
// One line per problem, "栏目：问题（说明）"; empty when there is none.
QStringList SaveWarnings(DatabaseConnection &connection, const QStringList &texts, qint64 recordId, const QDate &today);

} // namespace vanteo

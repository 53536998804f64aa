/*
 * Checks trainee records and reports each problem as a code, a column and a reason. CheckTrainee
 * runs the single-record checks (identity number, readable dates, date order, fee amounts) through
 * a ProblemList, which merges reasons per code and column and then sorts. CheckRegister reads the
 * whole register once and runs CheckTrainee on each row. It then finds duplicate identity numbers
 * and trainee numbers by sorting keys. SaveWarnings does the same for one record about to be
 * saved, asking the database for other records with the same identity key.
 */
#include "insight/TraineeChecks.h"

#include "data/Conversions.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "insight/IdNumber.h"
#include "insight/TraineeDates.h"


#include <algorithm>
#include <vector>

namespace vanteo {

namespace {

QString columnName(int column)
{
    return TraineeColumns().at(column).name;
}

// Collects problems so that one code on one column is one problem, its reasons joined.
class ProblemList
{
public:
    // The search is linear. When code and column match, the reason is appended after ；, unless
    // that exact reason is already there. So adding 早于登记日期 twice to one column leaves one problem
    // with that reason once.
    void add(ProblemCode code, int column, const QString &reason)
    {
        for (TraineeProblem &problem : m_problems) {
            if (problem.code == code && problem.column == column) {
                if (!problem.explanation.split(u'；').contains(reason))
                    problem.explanation += u'；' + reason;
                return;
            }
        }
        m_problems.append({code, column, reason});
    }
    QList<TraineeProblem> sorted()
    {
        std::stable_sort(m_problems.begin(), m_problems.end(), [](const TraineeProblem &a, const TraineeProblem &b) {
            return a.code != b.code ? a.code < b.code : a.column < b.column;
        });
        return m_problems;
    }

private:
    QList<TraineeProblem> m_problems;
};

// The date cells read once; other columns stay empty.
using CellDates = std::array<TraineeDate, TraineeColumnCount>;

void checkIdNumber(const TraineeCells &cells, const TraineeDate &registered, const QDate &today, ProblemList &problems)
{
    const TraineeColumnPlaces &at = Columns();
    const QStringView number = cells[at.idNumber];
    // An empty identity number raises no problem here.
    if (number.isEmpty())
        return;
    const IdNumberForm form = IdNumberFormOf(number);
    if (form == IdNumberForm::Invalid) {
        problems.add(ProblemCode::IdNumberForm, at.idNumber,
                     QStringLiteral("应为18位（17位数字加一位数字或X）或15位数字"));
        // The later checks read digits at fixed positions, which only a valid form guarantees, so
        // an invalid form stops here with a single problem.
        return;
    }
    if (form == IdNumberForm::Eighteen && IdLastCharacter(number) != IdCheckCharacter(number))
        problems.add(ProblemCode::IdCheckCharacter, at.idNumber,
                     QStringLiteral("校验位应为%1").arg(IdCheckCharacter(number)));

    const QDate birth = IdBirthDate(number);
    // Worked example: an 18-character number whose month digits are 13 gives an invalid QDate, and
    // the reason quotes the eight digits as written. Only a real birth date is compared with the
    // registration date (when valid) and with today. Each failure adds its own reason under the
    // same code.
    if (!birth.isValid())
        problems.add(ProblemCode::IdBirthDate, at.idNumber,
                     QStringLiteral("出生日期%1不是有效日期").arg(IdBirthDigits(number)));
    else {
        if (registered.isValid() && birth > registered.date)
            problems.add(ProblemCode::IdBirthDate, at.idNumber, QStringLiteral("出生日期晚于登记日期"));
        if (birth > today)
            problems.add(ProblemCode::IdBirthDate, at.idNumber, QStringLiteral("出生日期晚于今天"));
    }

    const QStringView sex = cells[at.sex];
    const bool saysMale = IdSaysMale(number);
    // Only 男 and 女 are compared; any other sex text, empty included, raises nothing.
    if ((sex == u"男" && !saysMale) || (sex == u"女" && saysMale))
        problems.add(ProblemCode::SexMismatch, at.sex,
                     QStringLiteral("性别为%1，身份证号为%2").arg(sex, saysMale ? QStringLiteral("男") : QStringLiteral("女")));
}

void checkOrder(const CellDates &dates, ProblemList &problems)
{
    const TraineeColumnPlaces &at = Columns();
    const TraineeDate &registered = dates[at.registered];
    // Empty or unreadable dates take no part in ordering; CheckTrainee reports unreadable ones as
    // InvalidDate.
    const auto beforeRegistration = [&](int column) {
        const TraineeDate &value = dates[column];
        if (registered.isValid() && value.isValid() && value.date < registered.date)
            problems.add(ProblemCode::DateOrder, column, QStringLiteral("早于登记日期"));
    };

    const auto &stages = Stages();
    for (int i = 0; i < StageCount; ++i) {
        const StageColumns &stage = stages[i];
        beforeRegistration(stage.appointment);
        beforeRegistration(stage.pass);
        const TraineeDate &appointment = dates[stage.appointment];
        const TraineeDate &pass = dates[stage.pass];
        if (appointment.isValid() && pass.isValid() && pass.date < appointment.date)
            problems.add(ProblemCode::DateOrder, stage.pass, QStringLiteral("早于%1预约时间").arg(stage.stage));

        if (i == 0)
            continue;
        const StageColumns &previous = stages[i - 1];
        const TraineeDate &previousPass = dates[previous.pass];
        // Each stage is compared only with the pass of the stage just before it. If that earlier
        // pass is empty while this stage's pass is valid, a problem is raised. If the earlier pass
        // is filled but unreadable, neither branch applies and no stage-order problem is raised.
        if (previousPass.isValid()) {
            const QString reason = QStringLiteral("早于%1合格时间").arg(previous.stage);
            if (appointment.isValid() && appointment.date < previousPass.date)
                problems.add(ProblemCode::StageOrder, stage.appointment, reason);
            if (pass.isValid() && pass.date < previousPass.date)
                problems.add(ProblemCode::StageOrder, stage.pass, reason);
        } else if (previousPass.isEmpty() && pass.isValid()) {
            problems.add(ProblemCode::StageOrder, stage.pass, QStringLiteral("%1合格时间为空").arg(previous.stage));
        }
    }
    // The issue date is compared only with the registration date, not with any stage.
    beforeRegistration(at.issued);
}

// "与编号 3、7 重复", naming at most a few of the others.
QString duplicateReason(const std::vector<int> &rows, int self, const std::vector<qint64> &recordIds)
{
    // Worked example: self plus eight other rows names the first five others' 编号 and reports 等 8
    // 条记录重复. With two others, both are listed. The count leaves out self, and rows holds indexes
    // into recordIds.
    constexpr int named = 5;
    QStringList others;
    int count = 0;
    for (const int row : rows) {
        if (row == self)
            continue;
        if (++count <= named)
            others.append(QString::number(recordIds[row]));
    }
    if (count <= named)
        return QStringLiteral("与编号 %1 重复").arg(others.join(u'、'));
    return QStringLiteral("与编号 %1 等 %2 条记录重复").arg(others.join(u'、')).arg(count);
}

} // namespace

QString ProblemCodeText(ProblemCode code)
{
    switch (code) {
    case ProblemCode::IdNumberForm: return QStringLiteral("身份证号格式");
    case ProblemCode::IdCheckCharacter: return QStringLiteral("身份证校验位");
    case ProblemCode::IdBirthDate: return QStringLiteral("身份证出生日期");
    case ProblemCode::SexMismatch: return QStringLiteral("性别不符");
    case ProblemCode::InvalidDate: return QStringLiteral("日期无效");
    case ProblemCode::DateOrder: return QStringLiteral("日期顺序");
    case ProblemCode::InvalidAmount: return QStringLiteral("金额无效");
    case ProblemCode::StageOrder: return QStringLiteral("阶段顺序");
    case ProblemCode::DuplicateIdNumber: return QStringLiteral("重复身份证号");
    case ProblemCode::DuplicateTraineeNumber: return QStringLiteral("重复学员编号");
    }
    return {};
}

QList<TraineeProblem> CheckTrainee(const TraineeCells &cells, const QDate &today)
{
    ProblemList problems;
    // The InvalidDate loop below visits every column, so non-date columns must keep their default,
    // empty entry.
    CellDates dates;
    const QList<TraineeColumn> &columns = TraineeColumns();
    for (int column = 0; column < TraineeColumnCount; ++column) {
        if (columns[column].isDate)
            dates[column] = ReadTraineeDate(cells[column]);
    }
    // The registration date is passed even when unreadable; checkIdNumber only compares against a
    // valid one. The order of checks does not affect the result, since sorted() reorders.
    checkIdNumber(cells, dates[Columns().registered], today, problems);
    for (int column = 0; column < TraineeColumnCount; ++column) {
        if (dates[column].isInvalid())
            problems.add(ProblemCode::InvalidDate, column, QStringLiteral("「%1」不是有效日期").arg(cells[column]));
    }
    checkOrder(dates, problems);
    for (const int column : {Columns().fee, Columns().miscFee}) {
        // An empty fee is accepted; only filled text that IsFeeAmount rejects is a problem.
        if (!cells[column].isEmpty() && !IsFeeAmount(cells[column]))
            problems.add(ProblemCode::InvalidAmount, column, QStringLiteral("「%1」不是金额").arg(cells[column]));
    }
    return problems.sorted();
}

QList<RegisterProblem> CheckRegister(DatabaseConnection &connection, const QDate &today, bool *ok)
{
    // The columns the checks read: number and name, sex, the identity number, the fees and the dates.
    const TraineeColumnPlaces &at = Columns();
    QList<int> columns{at.number, at.name, at.sex, at.idNumber, at.fee, at.miscFee};
    for (int column = 0; column < TraineeColumnCount; ++column) {
        if (TraineeColumns().at(column).isDate)
            columns.append(column);
    }
    RecordSet records(connection);
    const bool opened = OpenTrainees(records, columns);
    // ok may be null. A register that cannot be opened also returns an empty list, so only ok
    // tells it apart from a register with no problems.
    if (ok)
        *ok = opened;
    if (!opened)
        return {};

    // Views into the set's rows, which stay put while the set is open: no copy per trainee.
    QList<RegisterProblem> problems;
    std::vector<qint64> recordIds;
    std::vector<QStringView> numbers, names;
    std::vector<std::pair<QStringView, int>> idNumbers, traineeNumbers;
    std::vector<QString> upperCasedIds; // numbers ending in x, compared as X
    // A negative record count is clamped to zero for reserve; the vectors still grow as rows
    // arrive.
    const std::size_t rowCount = std::size_t(std::max(records.recordCount(), 0));
    recordIds.reserve(rowCount);
    numbers.reserve(rowCount);
    names.reserve(rowCount);
    for (records.moveFirst(); !records.atEnd(); records.moveNext()) {
        // row indexes recordIds, numbers and names, which grow together with one entry per record.
        const int row = int(recordIds.size());
        const TraineeCells cells = CellsOf(records, columns);
        recordIds.push_back(records.fieldView(0).toLongLong());
        numbers.push_back(cells[at.number]);
        names.push_back(cells[at.name]);
        for (TraineeProblem &problem : CheckTrainee(cells, today))
            problems.append({recordIds.back(), numbers.back().toString(), names.back().toString(), std::move(problem)});
        const QStringView idNumber = cells[at.idNumber];
        if (!idNumber.isEmpty()) {
            // Only numbers holding a lowercase x need a key of their own; any other number already
            // equals its key, so a view of the cell serves. The keys are kept in upperCasedIds so
            // the views outlive this iteration.
            if (idNumber.contains(u'x')) {
                upperCasedIds.push_back(IdComparisonKey(idNumber));
                idNumbers.emplace_back(upperCasedIds.back(), row);
            } else {
                idNumbers.emplace_back(idNumber, row);
            }
        }
        // Empty identity numbers and empty trainee numbers are left out of the duplicate search,
        // so blank cells never count as duplicates of each other.
        if (!numbers.back().isEmpty())
            traineeNumbers.emplace_back(numbers.back(), row);
    }

    // Equal keys end up side by side; each run of two or more is a duplicate.
    const auto addDuplicates = [&](std::vector<std::pair<QStringView, int>> &keys, ProblemCode code, int column) {
        // Pairs sort by key, then by row. Worked example: equal keys at rows 2, 5 and 9 form one
        // run of three, and each of the three records gets a problem naming the other two.
        std::sort(keys.begin(), keys.end());
        for (std::size_t first = 0; first < keys.size();) {
            std::size_t end = first + 1;
            while (end < keys.size() && keys[end].first == keys[first].first)
                ++end;
            if (end - first > 1) {
                std::vector<int> rows;
                for (std::size_t k = first; k < end; ++k)
                    rows.push_back(keys[k].second);
                for (const int row : rows)
                    problems.append({recordIds[row], numbers[row].toString(), names[row].toString(),
                                     {code, column, duplicateReason(rows, row, recordIds)}});
            }
            first = end;
        }
    };
    addDuplicates(idNumbers, ProblemCode::DuplicateIdNumber, at.idNumber);
    addDuplicates(traineeNumbers, ProblemCode::DuplicateTraineeNumber, at.number);

    // Each record's own problems are already in order; a stable sort by 编号 and code keeps that.
    std::stable_sort(problems.begin(), problems.end(), [](const RegisterProblem &a, const RegisterProblem &b) {
        if (a.recordId != b.recordId)
            return a.recordId < b.recordId;
        if (a.problem.code != b.problem.code)
            return a.problem.code < b.problem.code;
        return a.problem.column < b.problem.column;
    });
    return problems;
}

QStringList SaveWarnings(DatabaseConnection &connection, const QStringList &texts, qint64 recordId, const QDate &today)
{
    QStringList lines;
    const auto line = [](const TraineeProblem &problem) {
        return QStringLiteral("%1：%2（%3）").arg(columnName(problem.column), ProblemCodeText(problem.code), problem.explanation);
    };
    for (const TraineeProblem &problem : CheckTrainee(CellsOf(texts), today))
        lines.append(line(problem));

    const int idColumn = Columns().idNumber;
    // value() gives an empty string when texts is shorter than the column index.
    const QString idNumber = texts.value(idColumn);
    if (idNumber.isEmpty())
        return lines;
    RecordSet records(connection);
    // The query matches other records by the same x-to-X key the index is built on, and leaves out
    // the record being saved.
    const QString statement = QStringLiteral("select %1 from %2 where %3 = ? and %1 <> ? order by %1")
                                  .arg(DatabaseConnection::quoteName(QString::fromUtf16(RecordIdColumn)),
                                       DatabaseConnection::quoteName(QString::fromUtf16(TraineeTableName)), IdComparisonExpression());
    if (records.open(statement, RecordSet::Source::Statement, {IdComparisonKey(idNumber), recordId})) {
        // The record being saved sits at index 0 of both recordIds and rows, so duplicateReason
        // treats it as self and names only the records found. If the query cannot be opened, no
        // duplicate warning is given.
        std::vector<qint64> recordIds{recordId};
        std::vector<int> rows{0};
        for (records.moveFirst(); !records.atEnd(); records.moveNext()) {
            rows.push_back(int(recordIds.size()));
            recordIds.push_back(records.fieldView(0).toLongLong());
        }
        if (rows.size() > 1)
            lines.append(line({ProblemCode::DuplicateIdNumber, idColumn, duplicateReason(rows, 0, recordIds)}));
    }
    return lines;
}

} // namespace vanteo

/*
 * Lists the exam appointments that fall within a window of days and whose stage has not been
 * passed. A select filters in the engine to trainees with at least one pending appointment. Each
 * row's stage cells are then parsed with ReadTraineeDate and kept when the day lies in range.
 * Within a record, stages are appended in Stages order, and the stable sort by date, time and
 * record id keeps that order for ties. The title and cell functions give the eight list columns in
 * the same order.
 */
#include "insight/UpcomingExams.h"

#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "insight/TraineeDates.h"
#include "insight/TraineeRow.h"

#include <algorithm>

namespace vanteo {

namespace {

// The time written after a valid date, invalid when there is none: a date alone comes first.
QTime appointmentTime(const QString &cell)
{
    // section(' ', 1) takes everything after the first space. For a date alone this is empty, both
    // parses fail, and the QTime stays invalid.
    const QString time = cell.section(u' ', 1);
    // Tries with seconds first: "9:05" fails H:mm:ss and is then read by H:mm.
    const QTime withSeconds = QTime::fromString(time, u"H:mm:ss");
    return withSeconds.isValid() ? withSeconds : QTime::fromString(time, u"H:mm");
}

// The columns the list shows and the stage columns, in the order the select gives them.
QList<int> neededColumns()
{
    const TraineeColumnPlaces &at = Columns();
    // The order matters: CellsOf maps select field k+1 to columns[k], so the statement and the
    // cell reading must use this same list.
    QList<int> columns{at.number, at.name, at.vehicle, at.phone, at.instructor};
    for (const StageColumns &stage : Stages())
        columns << stage.appointment << stage.pass;
    return columns;
}

// Only trainees with an appointment whose stage is not passed: the note after login reads them
// while the list loads, so the engine leaves the others out and only the columns needed come.
QString pendingAppointmentsStatement(const QList<int> &columns)
{
    const auto name = [](int column) { return DatabaseConnection::quoteName(TraineeColumns().at(column).name); };
    QStringList fields{DatabaseConnection::quoteName(QString::fromUtf16(RecordIdColumn))};
    for (const int column : columns)
        fields.append(name(column));
    QStringList pending;
    for (const StageColumns &stage : Stages())
        pending.append(QStringLiteral("(%1 <> '' and coalesce(%2, '') = '')").arg(name(stage.appointment), name(stage.pass)));
    return QStringLiteral("select %1 from %2 where %3 order by %4")
        .arg(fields.join(u','), DatabaseConnection::quoteName(QString::fromUtf16(TraineeTableName)),
             pending.join(QStringLiteral(" or ")), fields.first());
}

} // namespace

QList<UpcomingExam> FindUpcomingExams(DatabaseConnection &connection, const QDate &today, int days, bool *ok,
                                      int *unreadable)
{
    // Reset first so the caller sees 0 on every return path.
    if (unreadable)
        *unreadable = 0;
    const QList<int> columns = neededColumns();
    RecordSet records(connection);
    const bool opened = records.open(pendingAppointmentsStatement(columns), RecordSet::Source::Statement);
    if (ok)
        *ok = opened;
    QList<UpcomingExam> exams;
    // A days value of zero or less gives an empty list, while ok still reports whether the read
    // worked.
    if (!opened || days <= 0)
        return exams;
    // Inclusive end: with today 3 March and days 7, last is 9 March.
    const QDate last = today.addDays(days - 1);
    const TraineeColumnPlaces &at = Columns();
    const auto &stages = Stages();
    for (records.moveFirst(); !records.atEnd(); records.moveNext()) {
        const TraineeCells cells = CellsOf(records, columns);
        for (const StageColumns &stage : stages) {
            // Stages already passed are skipped even when another stage of the same row is
            // pending.
            if (!cells[stage.pass].isEmpty())
                continue;
            const TraineeDate date = ReadTraineeDate(cells[stage.appointment]);
            // Only cells that hold text but no valid date are counted. Empty cells, and valid
            // dates outside the window, are not counted.
            if (date.isInvalid() && unreadable)
                ++*unreadable;
            if (!date.isValid() || date.date < today || date.date > last)
                continue;
            // Field 0 of the select is the record id.
            exams.append({date.date, cells[stage.appointment].toString(), stage.stage, records.fieldView(0).toLongLong(),
                          cells[at.number].toString(), cells[at.name].toString(), cells[at.vehicle].toString(),
                          cells[at.phone].toString(), cells[at.instructor].toString()});
        }
    }
    std::stable_sort(exams.begin(), exams.end(), [](const UpcomingExam &a, const UpcomingExam &b) {
        if (a.date != b.date)
            return a.date < b.date;
        const QTime left = appointmentTime(a.appointment), right = appointmentTime(b.appointment);
        if (left != right)
            return !left.isValid() || (right.isValid() && left < right);
        return a.recordId < b.recordId;
    });
    return exams;
}

QStringList UpcomingExamTitles()
{
    return {QStringLiteral("考试日期"), QStringLiteral("科目"), QStringLiteral("学员编号"), QStringLiteral("姓名"),
            QStringLiteral("车型"), QStringLiteral("联系电话"), QStringLiteral("教练员"), QStringLiteral("预约时间")};
}

QStringList UpcomingExamCells(const UpcomingExam &exam)
{
    // The date is always written yyyy-MM-dd, however the cell wrote it. The stored cell text is
    // shown unchanged in the last column.
    return {exam.date.toString(u"yyyy-MM-dd"), exam.stage, exam.traineeNumber, exam.name,
            exam.vehicle, exam.phone, exam.instructor, exam.appointment};
}

} // namespace vanteo

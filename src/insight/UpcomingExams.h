#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace vanteo {

class DatabaseConnection;

// One appointment of a trainee for a stage that has not been passed yet.
struct UpcomingExam
{
    QDate date;
    QString appointment; // the cell as stored, time included
    QString stage;       // 科目1, 桩考, 场地 or 路考
    qint64 recordId;
    QString traineeNumber;
    QString name;
    QString vehicle;
    QString phone;
    QString instructor;
};

// Appointments of any stage from today to days - 1 days later (days 7: today and the six days
// after) whose stage's 合格时间 is empty, by date, then time as written, then 编号, then stage order.
// Appointment cells that are no valid date are left out and counted in unreadable. ok is false
// when the trainees cannot be read.
QList<UpcomingExam> FindUpcomingExams(DatabaseConnection &connection, const QDate &today, int days, bool *ok = nullptr,
                                      int *unreadable = nullptr);

// The columns of the exam list, and one exam as its row.
QStringList UpcomingExamTitles();
QStringList UpcomingExamCells(const UpcomingExam &exam);

} // namespace vanteo

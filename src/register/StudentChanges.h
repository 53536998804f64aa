#pragma once

#include <QStringList>

class QWidget;

namespace vanteo {

class DatabaseConnection;
class RecordSet;
class ReportListView;
class StatusParts;

// Adding, modifying and deleting trainees on the main connection, with the list row and the
// register statistics on the status bar brought up to date in place. Each reports its outcome
// to the operator and gives true when the register changed.
class StudentChanges
{
public:
    StudentChanges(DatabaseConnection &connection, RecordSet &records, ReportListView &list, StatusParts &status);

    // Adds the trainee of the 29 texts (学员编号 to 备注).
    bool add(QWidget *parent, const QStringList &texts);
    // Saves the 28 texts after the number into the record recordId (its 编号), then rewrites the
    // list row that shows that record, wherever a sort has moved it.
    bool modify(QWidget *parent, const QStringList &texts, qint64 recordId);
    // Deletes the trainee of the selected list row, after asking.
    bool deleteSelected(QWidget *parent);

    // Adds deltas to the shown register statistics.
    void adjustStatistics(int count, qint64 fee, qint64 misc);

private:
    bool numberTaken(const QString &number);
    void warnOfProblems(QWidget *parent, const QStringList &texts, qint64 recordId);
    // The 编号 the last insert on the connection was given, 0 when it cannot be read.
    qint64 lastAddedRecord();
    int rowOfRecord(qint64 recordId) const;

    DatabaseConnection &m_connection;
    RecordSet &m_records;
    ReportListView &m_list;
    StatusParts &m_status;
};

} // namespace vanteo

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
    // Saves the 28 texts after the number into every record with that number, then rewrites the
    // list row that shows it: editRow, unless the list was reordered meanwhile.
    bool modify(QWidget *parent, const QStringList &texts, int editRow);
    // Deletes the trainee of the selected list row, after asking.
    bool deleteSelected(QWidget *parent);

    // Adds deltas to the shown register statistics.
    void adjustStatistics(int count, qint64 fee, qint64 misc);

private:
    bool numberTaken(const QString &number);

    DatabaseConnection &m_connection;
    RecordSet &m_records;
    ReportListView &m_list;
    StatusParts &m_status;
};

} // namespace vanteo

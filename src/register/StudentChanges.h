#pragma once

#include "register/TraineeWrites.h"

#include <QStringList>

#include <optional>

class QWidget;

namespace vanteo {

class DatabaseConnection;
class RecordListView;
class StatusParts;

// Adding, modifying and deleting trainees on the main connection, told to the clerk, with the
// list row and the register statistics on the status bar brought up to date in place. The
// database side is TraineeWrites.
class StudentChanges
{
public:
    StudentChanges(DatabaseConnection &connection, RecordListView &list, StatusParts &status);

    // Adds the trainee of the 29 texts (学员编号 to 备注); proposedNumber is the 学员编号 the form
    // offered. Gives the 学员编号 the trainee was added with (the next free one when another desk
    // took the proposed number meanwhile); nothing when it was not added.
    std::optional<QString> add(QWidget *parent, const QStringList &texts, const QString &proposedNumber = {});
    // Saves the 28 texts after the number into the record recordId (its 编号), as long as it
    // still holds shownTexts (the 29 texts the form was filled with), then rewrites the list row
    // that shows that record, wherever a sort has moved it. When another desk changed the record
    // meanwhile, the list row shows what is stored now and the caller tells the clerk (the
    // outcome carries it for the form); when another desk deleted it, the list drops the row.
    TraineeWriteOutcome modify(QWidget *parent, const QStringList &texts, qint64 recordId, const QStringList &shownTexts);
    // Deletes the trainee of the selected list row, after asking, unless another desk changed
    // it since the list showed it.
    bool deleteSelected(QWidget *parent);

    // Adds deltas to the shown register statistics.
    void adjustStatistics(int count, qint64 fee, qint64 misc);

private:
    void warnOfProblems(QWidget *parent, const QStringList &texts, qint64 recordId);
    // Tells the clerk that another desk got there first (a delete refused, or a trainee deleted),
    // and makes the list show the record as stored now (or no longer).
    void showOtherDeskChange(QWidget *parent, qint64 recordId, const TraineeWriteOutcome &outcome, bool deleting);
    // The list row that shows the record, wherever a sort has moved it; -1 when none does.
    int listRowOf(qint64 recordId);
    // Puts the texts into the list row of the record and the statistics.
    void replaceRow(int row, const QStringList &texts);
    void dropRow(int row);

    DatabaseConnection &m_connection;
    TraineeWrites m_writes;
    RecordListView &m_list;
    StatusParts &m_status;
};

} // namespace vanteo

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vanteo {

class DatabaseConnection;

// What became of one add, modify or delete of a trainee.
struct TraineeWriteOutcome
{
    enum class Kind {
        Done,
        // Add: another record holds the 学员编号.
        NumberExists,
        // Modify or delete: another desk changed the record since it was shown; currentTexts
        // holds what is stored now.
        ChangedElsewhere,
        // Modify or delete: another desk deleted the record since it was shown.
        DeletedElsewhere,
        // The register refused or could not be reached; error holds the engine's words.
        Failed,
    };
    Kind kind = Kind::Failed;
    // Added: the record's 编号 and the 学员编号 it was given.
    qint64 recordId = 0;
    QString number;
    QStringList currentTexts;
    QString error;
};

// The writes of trainee records, each a check and a write in one transaction that other desks'
// writes of the trainee table wait for. A modify or a delete goes through only while the record
// still holds the texts the desk showed (compared as the lists read them: NULL as empty text),
// so that no desk overwrites or deletes a change it has not seen; this needs nothing stored
// beside the record, so registers of every age work alike. Texts are the 29 fields, 学员编号
// to 备注.
class TraineeWrites
{
public:
    explicit TraineeWrites(DatabaseConnection &connection);

    // Adds the trainee. When the 学员编号 is taken: NumberExists, unless it is proposedNumber
    // (the number the form offered, not typed by the clerk), which then gives way to the next
    // free one after it.
    TraineeWriteOutcome add(const QStringList &texts, const QString &proposedNumber = {});
    // Stores the 28 texts after the number into the record recordId, if it still holds shownTexts.
    TraineeWriteOutcome modify(qint64 recordId, const QStringList &shownTexts, const QStringList &texts);
    // Deletes the record recordId, if it still holds shownTexts.
    TraineeWriteOutcome remove(qint64 recordId, const QStringList &shownTexts);

    // Whether a record holds that 学员编号 (the exact text).
    bool numberTaken(const QString &number);
    // The 29 texts the record holds now; nothing when it is not there or cannot be read.
    std::optional<QStringList> storedTexts(qint64 recordId);

private:
    // Reads the record's texts into *texts (nothing when it is not there); false when the read failed.
    bool readTexts(qint64 recordId, std::optional<QStringList> *texts);
    // Inside the transaction: why the write may not go on (the transaction then ended), if it may not.
    std::optional<TraineeWriteOutcome> refusal(qint64 recordId, const QStringList &shownTexts);
    TraineeWriteOutcome failed();
    qint64 lastAddedRecord();

    DatabaseConnection &m_connection;
};

} // namespace vanteo

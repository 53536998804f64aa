/*
 * Carries out adds, modifies and deletes of trainee records, each opened with beginSerialWrite on
 * the trainee table and ended by a commit or a rollback. A modify or delete first rereads the
 * stored row and compares it with the texts the desk showed, refusing on any difference. An add
 * checks the 学员编号 and, for a form-proposed number, steps on to a free one. Every failing step goes
 * through failed(), which takes the engine's error text and then rolls back.
 */
#include "register/TraineeWrites.h"

#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "register/StudentFields.h"
#include "register/StudentNumber.h"

namespace vanteo {

namespace {

const QString TraineeTable = QStringLiteral("学员管理");

// How far a proposed number steps on past numbers other desks took meanwhile.
constexpr int MaxNumberSteps = 1000;

QVariantList bound(const QStringList &texts)
{
    QVariantList values;
    for (const QString &text : texts)
        values.append(text.isNull() ? QStringLiteral("") : text); // an empty control stores empty text, not NULL
    return values;
}

TraineeWriteOutcome outcome(TraineeWriteOutcome::Kind kind)
{
    TraineeWriteOutcome result;
    result.kind = kind;
    return result;
}

} // namespace

TraineeWrites::TraineeWrites(DatabaseConnection &connection) : m_connection(connection) {}

bool TraineeWrites::numberTaken(const QString &number)
{
    RecordSet records(m_connection);
    // Exact text: no trimming, no case folding.
    records.open(QStringLiteral("select 学员编号 from 学员管理 where 学员编号 = ? limit 1"), RecordSet::Source::Statement, {number});
    return records.recordCount() > 0;
}

bool TraineeWrites::readTexts(qint64 recordId, std::optional<QStringList> *texts)
{
    RecordSet records(m_connection);
    if (!records.open(QStringLiteral("select * from 学员管理 where 编号 = ?"), RecordSet::Source::Statement, {recordId}))
        return false;
    // Reset first, so a missing record leaves *texts empty, which tells the caller the row is gone
    // rather than unread.
    texts->reset();
    if (records.recordCount() < 1)
        return true;
    texts->emplace();
    // Field 0 is the 编号.
    for (int field = 1; field <= StudentFieldCount; ++field)
        (*texts)->append(records.field(field));
    return true;
}

std::optional<QStringList> TraineeWrites::storedTexts(qint64 recordId)
{
    std::optional<QStringList> texts;
    readTexts(recordId, &texts);
    return texts;
}

TraineeWriteOutcome TraineeWrites::failed()
{
    // Ends the open transaction; callers return this outcome directly.
    TraineeWriteOutcome result = outcome(TraineeWriteOutcome::Kind::Failed);
    result.error = m_connection.errorText();
    m_connection.rollback();
    return result;
}

qint64 TraineeWrites::lastAddedRecord()
{
    // Other adders wait for this transaction, so the highest 编号 is the one just given.
    RecordSet records(m_connection);
    records.open(QStringLiteral("select max(编号) from 学员管理"), RecordSet::Source::Statement);
    return records.field(0).toLongLong();
}

TraineeWriteOutcome TraineeWrites::add(const QStringList &texts, const QString &proposedNumber)
{
    if (!m_connection.beginSerialWrite(TraineeTable))
        return failed();
    QStringList saved = texts;
    // saved.value(0) gives empty text when texts is empty, so a missing number is still checked.
    if (numberTaken(saved.value(0))) {
        bool freeFound = false;
        // Only the number the form offered may move; a typed number that clashes is refused.
        // Example: the proposed "105" is taken and "106" is free, so the record is stored as
        // "106".
        if (!proposedNumber.isEmpty() && saved.value(0) == proposedNumber) {
            for (int step = 0; step < MaxNumberSteps && !freeFound; ++step) {
                const QString next = NextStudentNumber(saved[0]);
                if (next == saved[0])
                    break; // the number cannot grow any further
                saved[0] = next;
                freeFound = !numberTaken(next);
            }
        }
        if (!freeFound) {
            m_connection.rollback();
            return outcome(TraineeWriteOutcome::Kind::NumberExists);
        }
    }
    TraineeWriteOutcome result = outcome(TraineeWriteOutcome::Kind::Done);
    // The assignment inside the condition fills recordId before the commit; a 编号 of 0 or less
    // counts as a failure and rolls back.
    if (!m_connection.execute(InsertStudentStatement(), bound(saved)) || (result.recordId = lastAddedRecord()) <= 0
        || !m_connection.commit())
        return failed();
    // This is the number actually stored, which differs from texts[0] when the proposed number
    // moved on.
    result.number = saved[0];
    return result;
}

std::optional<TraineeWriteOutcome> TraineeWrites::refusal(qint64 recordId, const QStringList &shownTexts)
{
    std::optional<QStringList> current;
    if (!readTexts(recordId, &current))
        return failed();
    // Under optional equality an absent row never equals the shown list, so a deleted record
    // refuses.
    if (current == shownTexts)
        return std::nullopt;
    // The refusal ends the transaction itself, so callers just return it.
    m_connection.rollback();
    TraineeWriteOutcome result = outcome(current ? TraineeWriteOutcome::Kind::ChangedElsewhere : TraineeWriteOutcome::Kind::DeletedElsewhere);
    result.currentTexts = current.value_or(QStringList());
    return result;
}

TraineeWriteOutcome TraineeWrites::modify(qint64 recordId, const QStringList &shownTexts, const QStringList &texts)
{
    if (!m_connection.beginSerialWrite(TraineeTable))
        return failed();
    if (std::optional<TraineeWriteOutcome> refused = refusal(recordId, shownTexts))
        return *refused;
    // texts.mid(1) drops the 学员编号; the 编号 is bound last, after the 28 field values.
    QVariantList values = bound(texts.mid(1));
    values.append(recordId);
    if (!m_connection.execute(UpdateStudentStatement(), values) || !m_connection.commit())
        return failed();
    TraineeWriteOutcome result = outcome(TraineeWriteOutcome::Kind::Done);
    result.recordId = recordId;
    return result;
}

TraineeWriteOutcome TraineeWrites::remove(qint64 recordId, const QStringList &shownTexts)
{
    if (!m_connection.beginSerialWrite(TraineeTable))
        return failed();
    if (std::optional<TraineeWriteOutcome> refused = refusal(recordId, shownTexts))
        return *refused;
    // By 编号: a number shared by several records, or no number at all, deletes just this row.
    if (!m_connection.execute(QStringLiteral("delete from 学员管理 where 编号 = ?"), {recordId}) || !m_connection.commit())
        return failed();
    TraineeWriteOutcome result = outcome(TraineeWriteOutcome::Kind::Done);
    result.recordId = recordId;
    return result;
}

} // namespace vanteo

/*
 * Keeps one intake's income and expense entries and their type lists in PostgreSQL tables,
 * reporting results as EntryStore outcomes. connection() opens lazily and creates the four tables
 * in one transaction when any is missing. Each entry write runs begin(), which starts a
 * transaction and takes an advisory lock, then its statements, then either finish() to commit or
 * fail() to roll back. Entries carry their row's xmin as a version, so modify and remove answer
 * Stale when the row changed after it was shown. Type edits address rows by the keys the last
 * typeNames() read.
 */
#include "ledger/ServerEntryStore.h"

#include "data/DatabaseConnection.h"
#include "data/RegisterAddress.h"
#include "data/ServerRegisters.h"
#include "ledger/LedgerAmount.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace vanteo {

namespace {

// PostgreSQL's code for a lock not granted within lock_timeout.
constexpr QLatin1StringView LockNotAvailable("55P03");

const ServerLedgerTables &tablesOf(const LedgerSide &side)
{
    return side.income ? ServerIncomeTables() : ServerExpenseTables();
}

QString q(const QString &name)
{
    return DatabaseConnection::quoteName(name);
}

// The column order is fixed because storedFrom reads by position: 0 key, 1 type, 2 amount, 3 time,
// 4 note, 5 the row's xmin as text, which serves as its version.
QString entryColumns(const ServerLedgerTables &t)
{
    return QStringLiteral("\"序号\", %1, %2, %3, \"备注信息\", xmin::text").arg(q(t.typeColumn), q(t.amountColumn), q(t.timeColumn));
}

QString typeTable(const LedgerSide &side)
{
    return q(LedgerTypeSchema()) + u'.' + q(tablesOf(side).typeTable);
}

StoredEntry storedFrom(const QSqlQuery &query)
{
    return {{query.value(1).toString(), query.value(2).toFloat(), query.value(3).toString(), query.value(4).toString()},
            query.value(0).toLongLong(),
            query.value(5).toString()};
}

QString word(const LedgerSide &side)
{
    return side.income ? QStringLiteral("收入") : QStringLiteral("支出");
}

} // namespace

// Only the address text is kept; connection() parses it when it first opens.
ServerEntryStore::ServerEntryStore(const RegisterAddress &address) : m_address(address.text()), m_intake(address.intake()) {}

ServerEntryStore::~ServerEntryStore() = default;

DatabaseConnection *ServerEntryStore::connection()
{
    // A failed open leaves m_connection empty, so the next call tries again.
    if (!m_connection) {
        auto connection = std::make_unique<DatabaseConnection>();
        if (!connection->open(RegisterAddress::parse(m_address)))
            return nullptr;
        m_connection = std::move(connection);
    }
    // to_regclass gives null for a missing table, so the select is true only when all four exist;
    // once true it is not checked again.
    if (!m_tablesReady) {
        QSqlQuery check(m_connection->database());
        const QString types = q(LedgerTypeSchema()) + u'.';
        const auto exists = [](const QString &table) { return QStringLiteral("to_regclass('%1') is not null").arg(table); };
        m_tablesReady = check.exec(QStringLiteral("select %1 and %2 and %3 and %4")
                                       .arg(exists(q(ServerIncomeTables().entryTable)), exists(q(ServerExpenseTables().entryTable)),
                                            exists(types + q(ServerIncomeTables().typeTable)), exists(types + q(ServerExpenseTables().typeTable))))
                        && check.next() && check.value(0).toBool();
    }
    // Each creation statement runs only if the lock statement and every statement before it
    // succeeded. Any failure rolls back and returns null, leaving m_tablesReady false so the next
    // call retries.
    if (!m_tablesReady) {
        if (!m_connection->beginTransaction())
            return nullptr;
        QSqlQuery query(m_connection->database());
        bool made = query.exec(LedgerTablesLockStatement());
        for (const QString &statement : ServerLedgerStatements(QString())) {
            if (made)
                made = query.exec(statement);
        }
        if (!made || !m_connection->commit()) {
            m_connection->rollback();
            return nullptr;
        }
        m_tablesReady = true;
    }
    return m_connection.get();
}

// pg_advisory_xact_lock is held until the transaction ends, so finish() or fail() releases it. Its
// second key hashes current_schema(), so desks working in different schemas do not wait on each
// other.
EntryStore::Outcome ServerEntryStore::begin()
{
    DatabaseConnection *db = connection();
    if (!db || !db->beginTransaction())
        return Outcome::NotOpened;
    QSqlQuery query(db->database());
    // Every desk's ledger change of this intake takes the same lock, so the sums read next are
    // the ones the write lands on.
    if (!query.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('vanteo ledger'), hashtext(current_schema()))"))) {
        // A lock timeout becomes Busy and any other failure NotOpened, so callers can tell waiting
        // apart from a broken connection; the transaction is rolled back either way.
        const bool busy = query.lastError().nativeErrorCode() == LockNotAvailable;
        db->rollback();
        return busy ? Outcome::Busy : Outcome::NotOpened;
    }
    return Outcome::Done;
}

// Valid only after begin() returned Done, since m_connection is used without a null check. A
// failed commit is rolled back and reported as NotWritten.
EntryStore::Outcome ServerEntryStore::finish()
{
    if (!m_connection->commit())
        return fail(Outcome::NotWritten);
    return Outcome::Done;
}

// Passes the outcome through after the rollback, so callers can write return fail(...).
EntryStore::Outcome ServerEntryStore::fail(Outcome outcome)
{
    m_connection->rollback();
    return outcome;
}

// condition is pasted into the SQL after the table name (for example where "序号" = ?), and values
// bind its placeholders in order. An error partway through the rows returns nothing rather than a
// partial list.
std::optional<QList<StoredEntry>> ServerEntryStore::entries(const LedgerSide &side, const QString &condition, const QVariantList &values)
{
    DatabaseConnection *db = connection();
    if (!db)
        return std::nullopt;
    const ServerLedgerTables &t = tablesOf(side);
    QSqlQuery query(db->database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select %1 from %2 %3 order by \"序号\"").arg(entryColumns(t), q(t.entryTable), condition));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return std::nullopt;
    QList<StoredEntry> read;
    while (query.next())
        read.append(storedFrom(query));
    if (query.lastError().isValid())
        return std::nullopt;
    return read;
}

// Starts as Damaged, so every early return reports the list as unreadable. It becomes Read only
// when every row is read and every amount passes EntryAmountFits; total is then the float sum in
// key order.
EntryList ServerEntryStore::read(const LedgerSide &side)
{
    EntryList list;
    list.state = EntryList::State::Damaged;
    std::optional<QList<StoredEntry>> read = entries(side);
    if (!read)
        return list;
    float total = 0.0f;
    for (const StoredEntry &stored : std::as_const(*read)) {
        if (!EntryAmountFits(stored.entry.amount))
            return list;
        total += stored.entry.amount;
    }
    list.state = EntryList::State::Read;
    list.entries = std::move(*read);
    list.total = total;
    return list;
}

// Called inside the caller's locked transaction, so the fee income and both sums are read under
// the same lock the write holds. Total income is the fees plus the income entries. If any of the
// three cannot be read, the result is NotOpened.
EntryStore::Outcome ServerEntryStore::checkBalance(const LedgerSide &side, float amount)
{
    const std::optional<float> fees = TraineeFeeIncome(*m_connection);
    const EntryList income = read(LedgerSide::Income());
    const EntryList expense = read(LedgerSide::Expense());
    if (!fees || income.state != EntryList::State::Read || expense.state != EntryList::State::Read)
        return Outcome::NotOpened;
    const float totalIncome = *fees + income.total;
    return BalanceCovers(side.income, amount, totalIncome, expense.total) ? Outcome::Done : Outcome::NotCovered;
}

// The insert's returning clause gives back the new row with its key and xmin, so stored matches
// the database without a second read.
EntryStore::Outcome ServerEntryStore::add(const LedgerSide &side, const LedgerEntry &entry, Rule rule, StoredEntry *stored)
{
    if (const Outcome begun = begin(); begun != Outcome::Done)
        return begun;
    if (rule == Rule::MustCover) {
        if (const Outcome balance = checkBalance(side, entry.amount); balance != Outcome::Done)
            return fail(balance);
    }
    const ServerLedgerTables &t = tablesOf(side);
    const LedgerEntry kept = KeptEntry(entry);
    QSqlQuery query(m_connection->database());
    query.prepare(QStringLiteral("insert into %1 (%2, %3, %4, \"备注信息\") values (?, ?, ?, ?) returning %5")
                      .arg(q(t.entryTable), q(t.typeColumn), q(t.amountColumn), q(t.timeColumn), entryColumns(t)));
    for (const QVariant &value : kept.values())
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return fail(Outcome::NotWritten);
    *stored = storedFrom(query);
    return finish();
}

// The row is re-read by key inside the locked transaction. A missing row or a different xmin means
// it was changed or removed after it was shown, so the change is refused as Stale before any
// balance check.
EntryStore::Outcome ServerEntryStore::modify(const LedgerSide &side, int, const StoredEntry &shown, const LedgerEntry &changed, Rule rule,
                                             StoredEntry *stored)
{
    if (const Outcome begun = begin(); begun != Outcome::Done)
        return begun;
    const std::optional<QList<StoredEntry>> now = entries(side, QStringLiteral("where \"序号\" = ?"), {shown.key});
    if (!now)
        return fail(Outcome::NotOpened);
    if (now->isEmpty() || now->first().version != shown.version)
        return fail(Outcome::Stale);
    if (rule == Rule::MustCover) {
        if (const Outcome balance = checkBalance(side, changed.amount); balance != Outcome::Done)
            return fail(balance);
    }
    const ServerLedgerTables &t = tablesOf(side);
    const LedgerEntry kept = KeptEntry(changed);
    QSqlQuery query(m_connection->database());
    query.prepare(QStringLiteral("update %1 set %2 = ?, %3 = ?, %4 = ?, \"备注信息\" = ? where \"序号\" = ? returning %5")
                      .arg(q(t.entryTable), q(t.typeColumn), q(t.amountColumn), q(t.timeColumn), entryColumns(t)));
    for (const QVariant &value : kept.values())
        query.addBindValue(value);
    query.addBindValue(shown.key);
    if (!query.exec() || !query.next())
        return fail(Outcome::NotWritten);
    *stored = storedFrom(query);
    return finish();
}

// Key and version are checked in the delete itself: zero rows affected means the entry was changed
// or already removed, reported as Stale. No balance check is made here.
EntryStore::Outcome ServerEntryStore::remove(const LedgerSide &side, int, const StoredEntry &shown)
{
    if (const Outcome begun = begin(); begun != Outcome::Done)
        return begun;
    QSqlQuery query(m_connection->database());
    query.prepare(QStringLiteral("delete from %1 where \"序号\" = ? and xmin::text = ?").arg(q(tablesOf(side).entryTable)));
    query.addBindValue(shown.key);
    query.addBindValue(shown.version);
    if (!query.exec())
        return fail(Outcome::NotWritten);
    if (query.numRowsAffected() != 1)
        return fail(Outcome::Stale);
    return finish();
}

// Removes every entry of the side in one locked transaction; the type table is untouched.
bool ServerEntryStore::clear(const LedgerSide &side)
{
    if (begin() != Outcome::Done)
        return false;
    QSqlQuery query(m_connection->database());
    if (!query.exec(QStringLiteral("delete from %1").arg(q(tablesOf(side).entryTable))))
        return fail(Outcome::NotWritten), false;
    return finish() == Outcome::Done;
}

// Works inside a transaction the caller owns and neither begins nor commits it. Refuses a table
// that already holds any row. It then inserts each kept entry, reads all rows back in key order
// and compares them one by one with the kept entries. Extra, missing or differing rows fail, with
// the message placed in error.
bool FillServerEntries(DatabaseConnection &connection, const QString &intake, const LedgerSide &side,
                       const QList<LedgerEntry> &entries, QString *error)
{
    const ServerLedgerTables &t = tablesOf(side);
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("select count(*) from %1").arg(q(t.entryTable))) || !query.next() || query.value(0).toLongLong() != 0) {
        *error = QStringLiteral("服务器上年级「%1」的%2记录不是空的，没有覆盖。").arg(intake, word(side));
        return false;
    }
    query.prepare(QStringLiteral("insert into %1 (%2, %3, %4, \"备注信息\") values (?, ?, ?, ?)")
                      .arg(q(t.entryTable), q(t.typeColumn), q(t.amountColumn), q(t.timeColumn)));
    QList<LedgerEntry> kept;
    for (const LedgerEntry &entry : entries) {
        kept.append(KeptEntry(entry));
        for (const QVariant &value : kept.last().values())
            query.addBindValue(value);
        if (!query.exec()) {
            *error = QStringLiteral("服务器上年级「%1」的%2记录写不进去：%3").arg(intake, word(side), query.lastError().text().trimmed());
            return false;
        }
    }
    QSqlQuery readBack(connection.database());
    readBack.setForwardOnly(true);
    bool same = readBack.exec(QStringLiteral("select %1 from %2 order by \"序号\"").arg(entryColumns(t), q(t.entryTable)));
    int count = 0;
    // count < kept.size() guards the index when more rows come back than were inserted; the count
    // check below catches too few.
    while (same && readBack.next())
        same = count < kept.size() && storedFrom(readBack).entry == kept[count++];
    if (!same || count != kept.size() || readBack.lastError().isValid()) {
        *error = QStringLiteral("服务器上年级「%1」读回的%2记录与原记录不一致。").arg(intake, word(side));
        return false;
    }
    return true;
}

bool ServerEntryStore::fillEmpty(const LedgerSide &side, const QList<LedgerEntry> &entries, QString *error)
{
    if (begin() != Outcome::Done) {
        *error = notOpenedText(side);
        return false;
    }
    // FillServerEntries has already set error here; the rollback leaves the table as it was.
    if (!FillServerEntries(*m_connection, m_intake, side, entries, error))
        return fail(Outcome::NotWritten), false;
    if (finish() != Outcome::Done) {
        *error = notWrittenText(side);
        return false;
    }
    return true;
}

// Also records each row's key in m_typeKeys (slot 0 income, 1 expense). setTypeName and removeType
// turn a row position into a key through this list, so they act on the rows as this call last saw
// them.
std::optional<QStringList> ServerEntryStore::typeNames(const LedgerSide &side)
{
    DatabaseConnection *db = connection();
    if (!db)
        return std::nullopt;
    QSqlQuery query(db->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select \"序号\", %1 from %2 order by \"序号\"").arg(q(tablesOf(side).typeValueColumn), typeTable(side))))
        return std::nullopt;
    QList<qint64> &keys = m_typeKeys[side.income ? 0 : 1];
    keys.clear();
    QStringList names;
    while (query.next()) {
        keys.append(query.value(0).toLongLong());
        names.append(query.value(1).toString());
    }
    return names;
}

bool ServerEntryStore::setTypeName(const LedgerSide &side, int row, const QString &name)
{
    const QList<qint64> &keys = m_typeKeys[side.income ? 0 : 1];
    DatabaseConnection *db = connection();
    // An out-of-range row, or one before any typeNames() read, fails before any SQL runs.
    if (!db || row < 0 || row >= keys.size())
        return false;
    // Type edits call execute() without begin(), so they do not take the ledger lock that entry
    // writes take.
    return db->execute(QStringLiteral("update %1 set %2 = ? where \"序号\" = ?").arg(typeTable(side), q(tablesOf(side).typeValueColumn)),
                       {LedgerFieldText(name, LedgerTypeWidth), keys[row]});
}

bool ServerEntryStore::appendType(const LedgerSide &side)
{
    DatabaseConnection *db = connection();
    // Appends an empty name. Its key is not in m_typeKeys until the next typeNames().
    return db && db->execute(QStringLiteral("insert into %1 (%2) values ('')").arg(typeTable(side), q(tablesOf(side).typeValueColumn)));
}

bool ServerEntryStore::removeType(const LedgerSide &side, int row)
{
    const QList<qint64> &keys = m_typeKeys[side.income ? 0 : 1];
    DatabaseConnection *db = connection();
    if (!db || row < 0 || row >= keys.size())
        return false;
    return db->execute(QStringLiteral("delete from %1 where \"序号\" = ?").arg(typeTable(side)), {keys[row]});
}

// Each message names the intake and the side's word, 收入 or 支出.
QString ServerEntryStore::damagedText(const LedgerSide &side) const
{
    return QStringLiteral("服务器上年级「%1」的%2记录读不出来，记录已原样保留，本次不显示。").arg(m_intake, word(side));
}

QString ServerEntryStore::notWrittenText(const LedgerSide &side) const
{
    return QStringLiteral("服务器上年级「%1」的%2记录没有写成，记录保持原样。").arg(m_intake, word(side));
}

QString ServerEntryStore::notOpenedText(const LedgerSide &side) const
{
    return QStringLiteral("服务器上年级「%1」的%2记录读不出来，本次操作没有写入。").arg(m_intake, word(side));
}

QString ServerEntryStore::typesNotOpenedText(const LedgerSide &side) const
{
    return QStringLiteral("服务器上的%1类型读不出来，不能编辑。").arg(word(side));
}

} // namespace vanteo

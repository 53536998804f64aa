/*
 * Holds the pieces the ledger stores share: converting an entry to and from a value list, the
 * balance rule, summing the trainee fees from the 学员管理 table, choosing a server or file store for
 * a register text, and cutting texts to their field widths.
 */
#include "ledger/EntryStore.h"

#include "data/Conversions.h"
#include "data/DatabaseConnection.h"
#include "data/Gbk.h"
#include "data/RegisterAddress.h"
#include "data/ServerRegisters.h"
#include "ledger/FileEntryStore.h"
#include "ledger/ServerEntryStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace vanteo {

namespace {

// The slack allowed when float amounts are compared with double totals; a shortfall of up to 1e-7
// still counts as covered.
constexpr double Tolerance = 0.0000001;

// Clamps a 64-bit sum into int range; for example, 3000000000 becomes 2147483647 rather than
// wrapping.
int heldTo32Bits(qint64 sum)
{
    return int(std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

LedgerEntry LedgerEntry::fromValues(const QVariantList &values)
{
    // Missing values fall back to QList::value defaults, an empty text or an amount of 0.
    return {values.value(0).toString(), values.value(1).toFloat(), values.value(2).toString(), values.value(3).toString()};
}

bool BalanceCovers(bool income, float amount, double totalIncome, double totalExpense)
{
    const double a = amount;
    // Spending 20 against an income of 100 and an expense of 80 gives (100-80)-20 = 0 ≥ -1e-7, so
    // it is covered; spending 20.5 is not. For income, adding 20 against 50 and 80 leaves 80-70 =
    // 10 > tolerance, so it is not covered.
    return income ? totalExpense - (totalIncome + a) <= Tolerance : (totalIncome - totalExpense) - a >= -Tolerance;
}

std::optional<TraineeFees> ReadTraineeFees(DatabaseConnection &connection)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select %1, %2 from %3")
                        .arg(DatabaseConnection::quoteName(QStringLiteral("交费金额")), DatabaseConnection::quoteName(QStringLiteral("学杂费")),
                             DatabaseConnection::quoteName(QStringLiteral("学员管理")))))
        return std::nullopt;
    // The sums are kept in qint64 so that many rows cannot overflow before heldTo32Bits clamps
    // them.
    qint64 fees = 0, misc = 0;
    while (query.next()) {
        fees += TextToInt(query.value(0).toString());
        misc += TextToInt(query.value(1).toString());
    }
    // An error met while stepping through the rows also gives nothing, rather than a partial sum.
    if (query.lastError().isValid())
        return std::nullopt;
    return TraineeFees{heldTo32Bits(fees), heldTo32Bits(misc)};
}

std::optional<float> TraineeFeeIncome(DatabaseConnection &connection)
{
    const std::optional<TraineeFees> fees = ReadTraineeFees(connection);
    // The two ints are added in qint64 first, so their sum cannot overflow int before it becomes a
    // float.
    return fees ? std::optional<float>(float(qint64(fees->fee) + fees->misc)) : std::nullopt;
}

std::unique_ptr<EntryStore> EntryStore::forRegister(const QString &registerText)
{
    // Any text that does not look like a server address is taken as a register file path.
    if (RegisterAddress::looksLikeServer(registerText))
        return std::make_unique<ServerEntryStore>(RegisterAddress::parse(registerText));
    return std::make_unique<FileEntryStore>(registerText);
}

QString LedgerFieldText(const QString &text, int width)
{
    // Drops everything from the first zero character on, then cuts the rest to width GBK bytes.
    const qsizetype zero = text.indexOf(QChar(0));
    return GbkCut(zero >= 0 ? text.left(zero) : text, width);
}

LedgerEntry KeptEntry(const LedgerEntry &entry)
{
    return {LedgerFieldText(entry.type, LedgerTypeWidth), entry.amount, LedgerFieldText(entry.time, LedgerTimeWidth),
            LedgerFieldText(entry.remark, LedgerRemarkWidth)};
}

} // namespace vanteo

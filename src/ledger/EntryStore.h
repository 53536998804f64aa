#pragma once

#include "ledger/LedgerFiles.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vanteo {

class DatabaseConnection;

// One ledger entry's values, as its fields hold them.
struct LedgerEntry
{
    QString type;
    float amount = 0.0f;
    QString time;
    QString remark;

    QVariantList values() const { return {type, amount, time, remark}; }
    static LedgerEntry fromValues(const QVariantList &values);
    bool operator==(const LedgerEntry &) const = default;
};

// An entry as a store gave it, with what tells the store later whether another desk changed it
// since: on a server its 序号 and row version; in a file its values (records are known by place).
struct StoredEntry
{
    LedgerEntry entry;
    qint64 key = 0;
    QString version;
};

// What a side of the ledger holds, for its list and its total.
struct EntryList
{
    using State = EntryFileContents::State;
    State state = State::Missing;
    QList<StoredEntry> entries; // in stored order
    float total = 0.0f;         // the sum of the amounts in that order, in single precision
};

// The balance rule for an amount added or modified on a side: whether the totals cover it.
// Asked as "within the limit", so that a total that is not a number never passes.
bool BalanceCovers(bool income, float amount, double totalIncome, double totalExpense);

// The trainee fees of the register the connection has open, as the status bar adds them: the
// training fees and the misc fees, each summed as whole numbers and held to 32 bits. Nothing when
// they cannot be read.
struct TraineeFees
{
    int fee = 0;
    int misc = 0;
};
std::optional<TraineeFees> ReadTraineeFees(DatabaseConnection &connection);
// Both added up, the trainees' part of the income.
std::optional<float> TraineeFeeIncome(DatabaseConnection &connection);

// The ledger of one register: its entries and the type lists it uses. A register file keeps them
// in record files (ledger/LedgerFiles), an intake on a server in tables of the school's database
// (data/ServerRegisters). Every change is checked and made under a lock that other desks' ledger
// changes take too, against what is stored at that moment, never against what a desk showed.
class EntryStore
{
public:
    enum class Outcome {
        Done,
        Stale,       // another desk changed or deleted the entry since it was read: nothing written
        NotCovered,  // the balance as stored now does not cover the amount: nothing written
        Busy,        // another desk held the ledger too long: nothing written
        NotOpened,   // the entries (or the register's fees) could not be read: nothing written
        NotWritten,  // the write was refused: the entries are as they were
    };
    enum class Rule { None, MustCover };

    virtual ~EntryStore() = default;
    // The store of the register file at the path, or of the intake a postgresql:// address names.
    static std::unique_ptr<EntryStore> forRegister(const QString &registerText);

    // Reads a side whole; a side that has no entries yet is made empty (Missing). Damaged when
    // it cannot be read or holds an amount the ledger does not add up: no entry is given then.
    virtual EntryList read(const LedgerSide &side) = 0;
    // Appends an entry (texts cut to their widths); with MustCover only when the balance read
    // afresh covers its amount. *stored receives the entry as kept.
    virtual Outcome add(const LedgerSide &side, const LedgerEntry &entry, Rule rule, StoredEntry *stored) = 0;
    // Replaces the entry shown at position (from 1, in the order read) with changed, when it is
    // still as shown; with MustCover only when the balance read afresh covers the new amount.
    virtual Outcome modify(const LedgerSide &side, int position, const StoredEntry &shown, const LedgerEntry &changed,
                           Rule rule, StoredEntry *stored) = 0;
    virtual Outcome remove(const LedgerSide &side, int position, const StoredEntry &shown) = 0;
    // Removes every entry of the side; true also when there were none.
    virtual bool clear(const LedgerSide &side) = 0;
    // Stores the entries into a side that holds none yet and reads them back; false, with the
    // reason in *error, when the side is not empty or they are not stored exactly.
    virtual bool fillEmpty(const LedgerSide &side, const QList<LedgerEntry> &entries, QString *error) = 0;

    // The type names of a side in stored order; nothing when they cannot be read (a missing
    // list is made empty and gives nothing too, so a selector keeps what it holds).
    virtual std::optional<QStringList> typeNames(const LedgerSide &side) = 0;
    // Rows as typeNames() last gave them. Names are cut to their width.
    virtual bool setTypeName(const LedgerSide &side, int row, const QString &name) = 0;
    virtual bool appendType(const LedgerSide &side) = 0;
    virtual bool removeType(const LedgerSide &side, int row) = 0;

    // Texts for the operator.
    virtual QString damagedText(const LedgerSide &side) const = 0;
    virtual QString notWrittenText(const LedgerSide &side) const = 0;
    virtual QString notOpenedText(const LedgerSide &side) const = 0;
    virtual QString typesNotOpenedText(const LedgerSide &side) const = 0;
};

// The entry as its fields keep it: each text cut to its field's width (LedgerFieldText).
LedgerEntry KeptEntry(const LedgerEntry &entry);

// A text as a field of the given width keeps it: up to a zero character, cut to the width in GBK
// bytes without splitting a character.
QString LedgerFieldText(const QString &text, int width);

} // namespace vanteo

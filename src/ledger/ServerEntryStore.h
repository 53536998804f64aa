#pragma once

#include "ledger/EntryStore.h"

namespace vanteo {

class RegisterAddress;
class DatabaseConnection;

// The ledger of an intake on a server: each side's entries in the intake's table, the type lists
// in the school's shared tables (data/ServerRegisters). Each change is one transaction that
// first takes the intake's ledger lock, which every desk's ledger changes take, so the check reads
// the sums and the trainee fees as committed at that moment. An entry is known by its 序号, its
// version by the row's xmin.
// Adds the entries to the side's empty table of the intake the connection works in (named for
// messages), inside the transaction it has begun, and reads them back. False, with the reason in
// *error, when the table is not empty or anything fails; the caller then rolls back.
bool FillServerEntries(DatabaseConnection &connection, const QString &intake, const LedgerSide &side,
                       const QList<LedgerEntry> &entries, QString *error);

class ServerEntryStore : public EntryStore
{
public:
    explicit ServerEntryStore(const RegisterAddress &address);
    ~ServerEntryStore() override;

    EntryList read(const LedgerSide &side) override;
    Outcome add(const LedgerSide &side, const LedgerEntry &entry, Rule rule, StoredEntry *stored) override;
    Outcome modify(const LedgerSide &side, int position, const StoredEntry &shown, const LedgerEntry &changed, Rule rule,
                   StoredEntry *stored) override;
    Outcome remove(const LedgerSide &side, int position, const StoredEntry &shown) override;
    bool clear(const LedgerSide &side) override;
    bool fillEmpty(const LedgerSide &side, const QList<LedgerEntry> &entries, QString *error) override;

    std::optional<QStringList> typeNames(const LedgerSide &side) override;
    bool setTypeName(const LedgerSide &side, int row, const QString &name) override;
    bool appendType(const LedgerSide &side) override;
    bool removeType(const LedgerSide &side, int row) override;

    QString damagedText(const LedgerSide &side) const override;
    QString notWrittenText(const LedgerSide &side) const override;
    QString notOpenedText(const LedgerSide &side) const override;
    QString typesNotOpenedText(const LedgerSide &side) const override;

private:
    // The connection, opened with the ledger's tables made when missing; null when it fails.
    DatabaseConnection *connection();
    // Begins the transaction and takes the intake's ledger lock; Busy or NotOpened when not.
    Outcome begin();
    // Commits; NotWritten (rolled back) when that fails.
    Outcome finish();
    Outcome fail(Outcome outcome);
    Outcome checkBalance(const LedgerSide &side, float amount);
    std::optional<QList<StoredEntry>> entries(const LedgerSide &side, const QString &condition = {}, const QVariantList &values = {});

    QString m_address;
    QString m_intake;
    std::unique_ptr<DatabaseConnection> m_connection;
    bool m_tablesReady = false;
    // The 序号 of each type row as typeNames() last gave them, per side (income first).
    QList<qint64> m_typeKeys[2];
};

} // namespace vanteo

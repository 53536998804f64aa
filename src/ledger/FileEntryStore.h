#pragma once

#include "ledger/EntryStore.h"

namespace vanteo {

class RecordFile;

// The ledger of a register file: each side's entries in its entry file beside the register, the
// type lists in the run directory's type files. Changes, and making a missing file, are done
// holding the ledger lock beside the register (LedgerLockPath), which every desk on it takes, so
// the check reads the entry files and the trainee fees as they are on disk at that moment and
// no desk makes a file over entries another desk has just written.
class FileEntryStore : public EntryStore
{
public:
    explicit FileEntryStore(QString registerPath);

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
    QString entryFileName(const LedgerSide &side) const;
    // Whether the balance as stored now covers amount on side.
    Outcome checkBalance(const LedgerSide &side, float amount);
    // The entry at position, still as shown; Stale otherwise.
    Outcome checkUnchanged(const LedgerSide &side, int position, const StoredEntry &shown);
    bool openEntries(const LedgerSide &side, RecordFile &file) const;
    bool openTypes(const LedgerSide &side, RecordFile &file) const;

    QString m_registerPath;
};

} // namespace vanteo

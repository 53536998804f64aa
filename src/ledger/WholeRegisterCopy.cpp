#include "ledger/WholeRegisterCopy.h"

#include "data/DatabaseConnection.h"
#include "data/FilesPlacedTogether.h"
#include "data/RegisterAddress.h"
#include "data/RegisterCopy.h"
#include "ledger/EntryStore.h"
#include "ledger/ServerEntryStore.h"

#include <QDir>
#include <QFile>

#include <array>

namespace vanteo {

namespace {

const std::array<const LedgerSide *, 2> Sides{&LedgerSide::Income(), &LedgerSide::Expense()};

// Both sides' entries of the source, income first; false with *error when a side is damaged.
// A file's entry files are read as they are: a copy makes none that are missing.
bool readLedger(const QString &source, std::array<QList<LedgerEntry>, 2> *ledger, QString *error)
{
    const std::unique_ptr<EntryStore> store = EntryStore::forRegister(source);
    const bool file = !RegisterAddress::looksLikeServer(source);
    for (size_t i = 0; i < Sides.size(); ++i) {
        const LedgerSide &side = *Sides[i];
        EntryList list;
        if (file) {
            const EntryFileContents contents = ReadEntryFile(EntryFilePath(side, source));
            list.state = contents.state;
            for (const QVariantList &values : contents.entries)
                list.entries.append({LedgerEntry::fromValues(values), 0, {}});
        } else {
            list = store->read(side);
        }
        if (list.state == EntryList::State::Damaged) {
            *error = store->damagedText(side);
            return false;
        }
        for (const StoredEntry &stored : std::as_const(list.entries))
            (*ledger)[i].append(stored.entry);
    }
    return true;
}

// A new entry file at path, to become the side's file of the register at target, holding the
// entries, read back and compared.
bool writeEntryFile(const LedgerSide &side, const QString &path, const QString &target, const QList<LedgerEntry> &entries,
                    QString *error)
{
    RecordFile file;
    bool same = RecordFile::create(path, side.entryFields) && file.open(path);
    for (const LedgerEntry &entry : entries)
        same = same && file.appendRecord(entry.values());
    const std::optional<QList<QVariantList>> written = same ? file.readAll() : std::nullopt;
    same = written && written->size() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = LedgerEntry::fromValues(written->at(i)) == KeptEntry(entries[i]);
    if (!same)
        *error = QStringLiteral("账目文件「%1」没有写成").arg(QDir::toNativeSeparators(EntryFilePath(side, target)));
    return same;
}

} // namespace

bool CopyWholeRegisterToIntake(const QString &source, const QString &target, QString *error)
{
    DatabaseConnection from;
    if (!from.open(source)) {
        *error = from.errorText();
        return false;
    }
    std::array<QList<LedgerEntry>, 2> ledger;
    if (!readLedger(source, &ledger, error))
        return false;
    const QString intake = RegisterAddress::parse(target).intake();
    return CopyIntoNewIntake(from, target, error, [&](DatabaseConnection &server, QString *failure) {
        for (size_t i = 0; i < Sides.size(); ++i)
            if (!ledger[i].isEmpty() && !FillServerEntries(server, intake, *Sides[i], ledger[i], failure))
                return false;
        return true;
    });
}

bool CopyWholeRegisterToFile(const QString &source, const QString &target, QString *error, QString *refusal)
{
    DatabaseConnection from;
    if (!from.open(source)) {
        if (refusal)
            *refusal = from.refusal();
        *error = from.errorText();
        return false;
    }
    std::array<QList<LedgerEntry>, 2> ledger;
    if (!readLedger(source, &ledger, error))
        return false;
    FilesPlacedTogether files({EntryFilePath(*Sides[0], target), EntryFilePath(*Sides[1], target), target});
    if (!files.begin(error))
        return false;
    PartialFile &copy = files.file(2);
    if (!copy.create()) {
        *error = QStringLiteral("写不了文件「%1」").arg(QDir::toNativeSeparators(target));
        return false;
    }
    copy.file().close();
    // A file is copied by the engine in one read transaction; an intake row by row.
    if (from.isServer() ? !WriteRegisterFileCopy(from, copy.path(), error) : !from.copyInto(copy.path())) {
        if (error->isEmpty())
            *error = from.failureText();
        return false;
    }
    for (size_t i = 0; i < Sides.size(); ++i) {
        if (ledger[i].isEmpty())
            continue; // a side without entries gets its file when it is first used
        PartialFile &entries = files.file(int(i));
        // The record file makes its own file under the fresh name taken here.
        if (!entries.create() || !(entries.file().close(), QFile::remove(entries.path()))
            || !writeEntryFile(*Sides[i], entries.path(), target, ledger[i], error))
            return false;
    }
    return files.place(error);
}

} // namespace vanteo

/*
 * Keeps a register's ledger in record files: each side's entries in the file that EntryFilePath
 * names beside the register, and its type names in a file in the run directory. Each entry change
 * first takes the register's lock file, waiting up to LedgerLockWaitMs. It then checks the file as
 * stored now: modify and remove compare the entry at the position with the one shown, and
 * MustCover adds the register's trainee fees to both side totals. Only after these checks does it
 * open the record file and write. An entry's key is its position from 1, and the version stays
 * empty. The type edits open the type file directly, without the lock.
 */
#include "ledger/FileEntryStore.h"

#include "data/DatabaseConnection.h"
#include "data/RunDirectory.h"
#include "ledger/RecordFile.h"

#include <QFileInfo>
#include <QLockFile>

namespace vanteo {

namespace {

// The current record as the file keeps it.
StoredEntry currentEntry(const LedgerSide &side, const RecordFile &file)
{
    // Fields are taken by position: 0 is the type, 1 the amount (read as a number), 2 the time and
    // 3 the remark. The caller sets the key; the version stays empty.
    const QList<RecordFile::Field> &fields = side.entryFields;
    return {{file.text(fields[0].name), file.number(fields[1].name), file.text(fields[2].name), file.text(fields[3].name)}, 0, {}};
}

// Takes the register's ledger lock: Done, or why it was not had (another window holds it, or the
// lock file cannot be made where the register lies).
EntryStore::Outcome lockLedger(QLockFile &lock)
{
    if (lock.tryLock(LedgerLockWaitMs))
        return EntryStore::Outcome::Done;
    // LockFailedError means another holder kept the lock past the wait, which gives Busy. Any
    // other lock error, such as a lock file that cannot be made, gives NotWritten.
    return lock.error() == QLockFile::LockFailedError ? EntryStore::Outcome::Busy : EntryStore::Outcome::NotWritten;
}

// Makes a missing record file; the caller holds the ledger lock. A file that is there, or that
// another program put there meanwhile, is kept as it is. Whether the file is there now.
bool makeIfMissing(const QString &path, const QList<RecordFile::Field> &fields)
{
    // Existence is checked again after a failed create, so a file another program made in the
    // meantime still counts as there.
    return QFileInfo::exists(path) || RecordFile::create(path, fields) || QFileInfo::exists(path);
}

} // namespace

FileEntryStore::FileEntryStore(QString registerPath) : m_registerPath(std::move(registerPath)) {}

QString FileEntryStore::entryFileName(const LedgerSide &side) const
{
    return QFileInfo(EntryFilePath(side, m_registerPath)).fileName();
}

EntryList FileEntryStore::read(const LedgerSide &side)
{
    const QString path = EntryFilePath(side, m_registerPath);
    const EntryFileContents contents = ReadEntryFile(path);
    EntryList list;
    list.state = contents.state;
    list.total = contents.total;
    for (int i = 0; i < contents.entries.size(); ++i)
        list.entries.append({LedgerEntry::fromValues(contents.entries[i]), i + 1, {}});
    if (contents.state == EntryList::State::Missing) {
        // Left for the next change to make when another desk holds the ledger that long.
        QLockFile lock(LedgerLockPath(m_registerPath));
        // If the lock is not had within the wait, the file is not made; the list still comes back
        // as Missing and empty.
        if (lock.tryLock(LedgerLockWaitMs))
            makeIfMissing(path, side.entryFields);
    }
    return list;
}

bool FileEntryStore::openEntries(const LedgerSide &side, RecordFile &file) const
{
    const QString path = EntryFilePath(side, m_registerPath);
    // makeIfMissing takes no lock here; every caller already holds it.
    return makeIfMissing(path, side.entryFields) && file.open(path);
}

EntryStore::Outcome FileEntryStore::checkBalance(const LedgerSide &side, float amount)
{
    DatabaseConnection connection;
    if (!connection.open(m_registerPath))
        return Outcome::NotOpened;
    const std::optional<float> fees = TraineeFeeIncome(connection);
    const EntryFileContents income = ReadEntryFile(EntryFilePath(LedgerSide::Income(), m_registerPath));
    const EntryFileContents expense = ReadEntryFile(EntryFilePath(LedgerSide::Expense(), m_registerPath));
    // Unreadable fees or a Damaged side on either side give NotOpened, so nothing is written on a
    // partial balance.
    if (!fees || income.state == EntryFileContents::State::Damaged || expense.state == EntryFileContents::State::Damaged)
        return Outcome::NotOpened;
    // The trainee fees count as income, added to the income side's total in single precision.
    const float totalIncome = *fees + income.total;
    return BalanceCovers(side.income, amount, totalIncome, expense.total) ? Outcome::Done : Outcome::NotCovered;
}

EntryStore::Outcome FileEntryStore::checkUnchanged(const LedgerSide &side, int position, const StoredEntry &shown)
{
    const EntryFileContents contents = ReadEntryFile(EntryFilePath(side, m_registerPath));
    if (contents.state != EntryFileContents::State::Read)
        return Outcome::NotOpened;
    // A position outside 1..count, or an entry whose values differ from the one shown, gives
    // Stale. Records carry no version, so only the values are compared.
    if (position < 1 || position > contents.entries.size() || LedgerEntry::fromValues(contents.entries[position - 1]) != shown.entry)
        return Outcome::Stale;
    return Outcome::Done;
}

EntryStore::Outcome FileEntryStore::add(const LedgerSide &side, const LedgerEntry &entry, Rule rule, StoredEntry *stored)
{
    QLockFile lock(LedgerLockPath(m_registerPath));
    if (const Outcome locked = lockLedger(lock); locked != Outcome::Done)
        return locked;
    // The balance is read while the lock is held, so an entry another desk wrote just before
    // counts.
    if (rule == Rule::MustCover) {
        if (const Outcome balance = checkBalance(side, entry.amount); balance != Outcome::Done)
            return balance;
    }
    RecordFile file;
    if (!openEntries(side, file))
        return Outcome::NotOpened;
    if (!file.appendRecord(entry.values()))
        return Outcome::NotWritten;
    *stored = currentEntry(side, file);
    stored->key = file.currentRecord();
    return Outcome::Done;
}

EntryStore::Outcome FileEntryStore::modify(const LedgerSide &side, int position, const StoredEntry &shown, const LedgerEntry &changed,
                                           Rule rule, StoredEntry *stored)
{
    QLockFile lock(LedgerLockPath(m_registerPath));
    if (const Outcome locked = lockLedger(lock); locked != Outcome::Done)
        return locked;
    // Checked before the balance, so a changed entry reports Stale even when its amount would not
    // be covered.
    if (const Outcome unchanged = checkUnchanged(side, position, shown); unchanged != Outcome::Done)
        return unchanged;
    if (rule == Rule::MustCover) {
        if (const Outcome balance = checkBalance(side, changed.amount); balance != Outcome::Done)
            return balance;
    }
    RecordFile file;
    if (!openEntries(side, file))
        return Outcome::NotOpened;
    // Records are numbered from 1 in the same order read() gives, so the position goes straight to
    // goTo.
    file.goTo(position);
    if (!file.writeRecord(changed.values()))
        return Outcome::NotWritten;
    *stored = currentEntry(side, file);
    stored->key = position;
    return Outcome::Done;
}

EntryStore::Outcome FileEntryStore::remove(const LedgerSide &side, int position, const StoredEntry &shown)
{
    QLockFile lock(LedgerLockPath(m_registerPath));
    if (const Outcome locked = lockLedger(lock); locked != Outcome::Done)
        return locked;
    if (const Outcome unchanged = checkUnchanged(side, position, shown); unchanged != Outcome::Done)
        return unchanged;
    RecordFile file;
    if (!openEntries(side, file))
        return Outcome::NotOpened;
    file.goTo(position);
    return file.deleteCurrent() ? Outcome::Done : Outcome::NotWritten;
}

bool FileEntryStore::clear(const LedgerSide &side)
{
    QLockFile lock(LedgerLockPath(m_registerPath));
    // Without the lock within the wait, nothing is cleared and the result is false.
    if (!lock.tryLock(LedgerLockWaitMs))
        return false;
    RecordFile file;
    // A file that does not open is left as it is; the reload that follows reports it.
    return !file.open(EntryFilePath(side, m_registerPath)) || file.clear();
}

bool FileEntryStore::fillEmpty(const LedgerSide &side, const QList<LedgerEntry> &entries, QString *error)
{
    QLockFile lock(LedgerLockPath(m_registerPath));
    if (!lock.tryLock(LedgerLockWaitMs)) {
        *error = QStringLiteral("其他窗口正在记账，账目文件 %1 没有写入，请稍后再试。").arg(entryFileName(side));
        return false;
    }
    RecordFile file;
    if (!openEntries(side, file)) {
        *error = notOpenedText(side);
        return false;
    }
    // Only an empty side is filled; a side that already has records is left as it is.
    if (file.recordCount() != 0) {
        *error = QStringLiteral("账目文件 %1 里已有记录，没有覆盖。").arg(entryFileName(side));
        return false;
    }
    for (const LedgerEntry &entry : entries) {
        // Stops at the first failed append; the records appended before it stay in the file.
        if (!file.appendRecord(entry.values())) {
            *error = notWrittenText(side);
            return false;
        }
    }
    // Each record read back is compared with KeptEntry of its source, because the file cuts texts
    // to their widths. A remark longer than LedgerRemarkWidth bytes therefore matches its cut
    // form. An unreadable file or a different count fails.
    const std::optional<QList<QVariantList>> written = file.readAll();
    bool same = written && written->size() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = LedgerEntry::fromValues(written->at(i)) == KeptEntry(entries[i]);
    if (!same)
        *error = QStringLiteral("账目文件 %1 读回的记录与原记录不一致。").arg(entryFileName(side));
    return same;
}

bool FileEntryStore::openTypes(const LedgerSide &side, RecordFile &file) const
{
    // The type file's path comes from the run directory, not from the register's path.
    return file.open(RunDirectoryFile(side.typeFile));
}

std::optional<QStringList> FileEntryStore::typeNames(const LedgerSide &side)
{
    const QString path = RunDirectoryFile(side.typeFile);
    RecordFile file;
    if (!file.open(path)) {
        // A damaged file is left as it is; only a missing one is made, as entry files are.
        if (!QFileInfo::exists(path)) {
            QLockFile lock(LedgerLockPath(m_registerPath));
            if (lock.tryLock(LedgerLockWaitMs))
                makeIfMissing(path, TypeFileFields(side.typeField));
        }
        // Gives nothing even when the missing file has just been made, as the header describes.
        return std::nullopt;
    }
    const std::optional<QList<QVariantList>> records = file.readAll();
    if (!records)
        return std::nullopt;
    QStringList names;
    for (const QVariantList &record : *records)
        names.append(record.value(0).toString());
    return names;
}

bool FileEntryStore::setTypeName(const LedgerSide &side, int row, const QString &name)
{
    RecordFile file;
    // Rows count from 0, as typeNames lists them, and records count from 1, hence row + 1. A row
    // at or past the current record count is refused.
    if (!openTypes(side, file) || row < 0 || row >= file.recordCount())
        return false;
    file.goTo(row + 1);
    return file.write(side.typeField, name);
}

bool FileEntryStore::appendType(const LedgerSide &side)
{
    RecordFile file;
    // Adds an empty record, which typeNames then lists as an empty name.
    return openTypes(side, file) && file.appendBlank();
}

bool FileEntryStore::removeType(const LedgerSide &side, int row)
{
    RecordFile file;
    if (!openTypes(side, file) || row < 0 || row >= file.recordCount())
        return false;
    file.goTo(row + 1);
    return file.deleteCurrent();
}

QString FileEntryStore::damagedText(const LedgerSide &side) const
{
    // These operator texts name the entry file by its file name only, using entryFileName.
    return QStringLiteral("账目文件 %1 已损坏或无法打开，文件已原样保留，本次不显示其中的记录。").arg(entryFileName(side));
}

QString FileEntryStore::notWrittenText(const LedgerSide &side) const
{
    return QStringLiteral("账目文件 %1 没有写成，记录保持原样，请检查磁盘。").arg(entryFileName(side));
}

QString FileEntryStore::notOpenedText(const LedgerSide &side) const
{
    return QStringLiteral("账目文件 %1 已损坏或无法打开，本次操作没有写入。").arg(entryFileName(side));
}

QString FileEntryStore::typesNotOpenedText(const LedgerSide &side) const
{
    return QStringLiteral("类型文件 %1 无法打开，不能编辑。").arg(side.typeFile);
}

} // namespace vanteo

/*
 * Describes the two ledger sides, places each register's entry file and lock beside the register,
 * moves an older shared entry file over to a register, and reads an entry file whole.
 * LedgerSide::Income and Expense build their tables once and return references that callers such
 * as a page keep. EntryFilePath and LedgerLockPath derive every path from the register path.
 * AdoptSharedEntryFile takes the lock from LedgerLockPath before it renames.
 */
#include "ledger/LedgerFiles.h"

#include "data/PartialFile.h"
#include "data/RunDirectory.h"
#include "data/ServerRegisters.h"
#include "ledger/LedgerAmount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace vanteo {

namespace {

// The first three field names carry the side's word, while the remark field has the same name on
// both sides; the amount is a number field given width 0.
QList<RecordFile::Field> entryFieldList(const QString &prefix)
{
    using T = RecordFile::FieldType;
    return {{prefix + QStringLiteral("类型"), T::Text, LedgerTypeWidth},
            {prefix + QStringLiteral("金额"), T::Number, 0},
            {prefix + QStringLiteral("时间"), T::Text, LedgerTimeWidth},
            {QStringLiteral("备注信息"), T::Text, LedgerRemarkWidth}};
}

} // namespace

const LedgerSide &LedgerSide::Income()
{
    // A function-local static is built once, on the first call, so the returned reference stays
    // valid for the rest of the run.
    static const LedgerSide side{
        true, QStringLiteral("财务收入.edb"), QStringLiteral("收入类型.edb"), QStringLiteral("收入类型值"), entryFieldList(QStringLiteral("收入")),
        QStringLiteral("收入信息列表"), QStringLiteral("组合框_收入类型"), QStringLiteral("按钮_添加收入类型"),
        QStringLiteral("编辑框_收入金额"), QStringLiteral("编辑框_收入时间"), QStringLiteral("编辑框_收入备注信息"),
        QStringLiteral("图片框1"), QStringLiteral("日期框_收入时间"),
        QStringLiteral("按钮_收入添加"), QStringLiteral("按钮收入修改"), QStringLiteral("按钮收入删除"), QStringLiteral("按钮收入打印"),
        QStringLiteral("添加收入记录"), QStringLiteral("管理收入类型"), QStringLiteral("收入类型管理"),
        QStringLiteral("请选择收入类型！"), QStringLiteral("请填写收入金额！"), QStringLiteral("请选中需要查看信息的某."),
        {QStringLiteral("序号"), QStringLiteral("收入金额"), QStringLiteral("收入类型"), QStringLiteral("收入时间"), QStringLiteral("备注信息")}};
    return side;
}

const LedgerSide &LedgerSide::Expense()
{
    static const LedgerSide side{
        false, QStringLiteral("财务支出.edb"), QStringLiteral("支出类型.edb"), QStringLiteral("支出类型值"), entryFieldList(QStringLiteral("支出")),
        QStringLiteral("支出信息列表"), QStringLiteral("组合框_支出类型"), QStringLiteral("按钮_添加支出类型"),
        QStringLiteral("编辑框_支出金额"), QStringLiteral("编辑框_支出时间"), QStringLiteral("编辑框_备注信息"),
        QStringLiteral("图片框2"), QStringLiteral("日期框_支出时间"),
        QStringLiteral("按钮_支出添加"), QStringLiteral("按钮支出修改"), QStringLiteral("按钮支出删除"), QStringLiteral("按钮支出打印"),
        QStringLiteral("添加支出记录"), QStringLiteral("管理支出类型"), QStringLiteral("支出类型管理"),
        QStringLiteral("请选择支出类型！"), QStringLiteral("请填写支出金额！"), QStringLiteral("请选中需要查看信息的支出."),
        {QStringLiteral("序号"), QStringLiteral("支出金额"), QStringLiteral("支出类型"), QStringLiteral("支出时间"), QStringLiteral("备注信息")}};
    return side;
}

QString EntryFilePath(const LedgerSide &side, const QString &registerPath)
{
    const QFileInfo file(registerPath);
    // absoluteDir resolves a relative register path, so the entry file lands in the register's own
    // directory.
    return file.absoluteDir().filePath(file.fileName() + u'.' + side.entryFileName);
}

QString LedgerLockPath(const QString &registerPath)
{
    return registerPath + QStringLiteral(".账目.lock");
}

bool AdoptSharedEntryFile(const LedgerSide &side, const QString &registerPath)
{
    const QString own = EntryFilePath(side, registerPath);
    const QString shared = RunDirectoryFile(side.entryFileName);
    // This check runs first without the lock, so a register that already has its file, or has no
    // shared file to take, never waits.
    if (QFileInfo::exists(own) || !QFileInfo(shared).isFile())
        return true;
    QLockFile lock(LedgerLockPath(registerPath));
    // tryLock gives up after LedgerLockWaitMs; QLockFile releases the lock when lock leaves scope,
    // after the rename.
    if (!lock.tryLock(LedgerLockWaitMs))
        return false;
    // Another desk may have made the file or taken the shared one over while this one waited.
    if (QFileInfo::exists(own) || !QFileInfo(shared).isFile())
        return true;
    {
        // Opening plays back a journal a crash left beside it, which would not follow the rename.
        RecordFile settle;
        // The open result is not checked and the rename goes ahead either way; the enclosing block
        // ends first, so this object is destroyed before the rename.
        settle.open(shared);
    }
    // QFile::rename never replaces an existing file.
    return QFile::rename(shared, own);
}

EntryFileContents ReadEntryFile(const QString &path)
{
    EntryFileContents contents;
    RecordFile file;
    if (!file.open(path)) {
        // A file that exists but does not open is Damaged, never Missing, so callers can tell it
        // from a file not yet made.
        contents.state = QFileInfo::exists(path) ? EntryFileContents::State::Damaged : EntryFileContents::State::Missing;
        return contents;
    }
    std::optional<QList<QVariantList>> entries = file.readAll();
    // Damaged is set before the checks, so every early return below carries it, with entries still
    // empty and total 0.
    contents.state = EntryFileContents::State::Damaged;
    if (!entries)
        return contents;
    float total = 0.0f;
    for (const QVariantList &entry : std::as_const(*entries)) {
        // The amount is field 1, second in entryFieldList; a record without it yields an empty
        // QVariant, whose toFloat is 0, which fits.
        const float amount = entry.value(1).toFloat();
        if (!EntryAmountFits(amount))
            return contents;
        total += amount;
    }
    contents.state = EntryFileContents::State::Read;
    contents.entries = std::move(*entries);
    contents.total = total;
    return contents;
}

QList<RecordFile::Field> TypeFileFields(const QString &typeField)
{
    return {{typeField, RecordFile::FieldType::Text, LedgerTypeWidth}};
}

} // namespace vanteo

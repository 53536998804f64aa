/*
 * Names, checks and copies register files of the run directory. BackupDefaultName turns a moment
 * into a default backup name. RefusedDatabaseName and DatabaseNameTaken judge a typed name: first
 * whether it is a bare file name, then whether it clashes, regardless of case, with the
 * directory's entries. BackUpDatabase hands the copy to CopyWholeRegisterToFile. None of them
 * holds state.
 */
#include "maintenance/DatabaseFiles.h"

#include "data/DatabaseConnection.h"
#include "data/PartialFile.h"
#include "ledger/WholeRegisterCopy.h"
#include "data/RunDirectory.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vanteo {

QString BackupDefaultName(const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString text = QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
    // Only trailing zero parts are dropped: 9:30:00 gives 9时30分, 9:00:05 gives 9时0分5秒, and exactly
    // midnight adds no time at all.
    if (time.second() != 0)
        text += QStringLiteral("%1时%2分%3秒").arg(time.hour()).arg(time.minute()).arg(time.second());
    else if (time.minute() != 0)
        text += QStringLiteral("%1时%2分").arg(time.hour()).arg(time.minute());
    else if (time.hour() != 0)
        text += QStringLiteral("%1时").arg(time.hour());
    return text + QStringLiteral("备份数据库");
}

std::optional<QString> RefusedDatabaseName(const QString &name)
{
    const bool blank = name.trimmed().isEmpty();
    // The test looks at each UTF-16 unit for the Other_Control category, so tabs and newlines are
    // refused along with the rest.
    const bool control = std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    // ".." is refused anywhere in the name, so "a..b" is refused too.
    if (blank || control || name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")))
        return QStringLiteral("名称只能是一个文件名：不能为空白，不能含有 / \\ .. 或控制字符，请重新命名.");
    return std::nullopt;
}

bool DatabaseNameTaken(const QString &fileName)
{
    // The names to look for are the file itself and the file with each side-file suffix of the
    // connection appended.
    QStringList names{fileName};
    for (const QString &suffix : DatabaseConnection::sideFileSuffixes())
        names.append(fileName + suffix);
    // Hidden and system entries are listed too, so such a file still counts as a clash.
    const QStringList entries = QDir(RunDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QString &entry) { return names.contains(entry, Qt::CaseInsensitive); });
}

bool BackUpDatabase(const QString &source, const QString &target, QString *refusal, QString *error)
{
    QString failure;
    // When the caller passes no error pointer, a local string receives the message, so the copy
    // always has somewhere to write it.
    return CopyWholeRegisterToFile(source, target, error ? error : &failure, refusal);
}

} // namespace vanteo

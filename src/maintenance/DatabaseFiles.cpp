#include "maintenance/DatabaseFiles.h"

#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "data/RunDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace vanteo {

QString BackupDefaultName(const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString text = QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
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
    const bool control = std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (blank || control || name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")))
        return QStringLiteral("名称只能是一个文件名：不能为空白，不能含有 / \\ .. 或控制字符，请重新命名.");
    return std::nullopt;
}

bool DatabaseNameTaken(const QString &fileName)
{
    const QStringList entries = QDir(RunDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QString &entry) { return entry.compare(fileName, Qt::CaseInsensitive) == 0; });
}

namespace {

// A byte-for-byte copy that is on the disk when it returns.
bool copyDurably(const QString &source, const QString &target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return in.error() == QFileDevice::NoError && out.flush() && ::fsync(out.handle()) == 0;
}

} // namespace

bool BackUpDatabase(DatabaseConnection &connection, const QString &source, const QString &target)
{
    if (QFileInfo::exists(target))
        return false;
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);

    bool copied = false;
    if (connection.beginTransaction()) {
        // Reading takes the shared lock that keeps writers out until the copy is done.
        RecordSet probe(connection);
        if (probe.open(QStringLiteral("select count(*) from sqlite_master"), RecordSet::Source::Statement))
            copied = copyDurably(source, partial);
        connection.commit();
    }
    // Renaming never replaces a file that appeared meanwhile.
    const bool placed = copied && QFile::rename(partial, target);
    if (!placed)
        QFile::remove(partial);
    return placed;
}

} // namespace vanteo

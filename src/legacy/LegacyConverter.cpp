/*
 * Converts the old program's Jet register into the new format and puts the result under its name
 * without overwriting another file. A Converter first checks the header, then reads both legacy
 * tables through the reader process and checks their numbers and text lengths. It then writes a
 * fresh register from the template as a PartialFile beside the target, fills it in one transaction
 * and reads every row back for comparison. ConvertLegacyRegister places that file under a name
 * that must not exist yet. ConvertInPlace first keeps the original under a backup name and then
 * replaces it. Both run inside guarded, which turns exceptions into messages.
 */
#include "legacy/LegacyConverter.h"

#include "data/DatabaseConnection.h"
#include "data/DatabaseTemplate.h"
#include "data/PartialFile.h"
#include "data/TraineeColumns.h"
#include "legacy/JetFile.h"
#include "legacy/JetReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

namespace vanteo {

namespace {

// These table names serve both for the old file's layouts and for the new register's SQL.
const QString TraineeTable = QStringLiteral("学员管理");
const QString AccountTable = QStringLiteral("manager");
const QString NumberColumn = QStringLiteral("编号");

// The old program's two tables, column by column, with the longest text each holds. Both sides
// have the same names; the limits are the ones the new register enforces.
struct Column
{
    QString name;
    JetColumnLayout::Type type;
    int maxChars;
};

struct Table
{
    QString name;
    QList<Column> columns;
};

// Built once, on first use. Index 0 is the trainee table and index 1 the account table everywhere
// in this file. m_tables keeps that order because the parser accepts tables only in the order they
// were asked for.
const QList<Table> &legacyTables()
{
    static const QList<Table> tables = [] {
        using Type = JetColumnLayout::Type;
        // The number column comes first in both tables, and the code below reads it as row[0]. Its
        // maxChars of 0 is never used, since only Text columns are measured.
        Table trainees{TraineeTable, {{NumberColumn, Type::Long, 0}}};
        for (const TraineeColumn &column : TraineeColumns())
            trainees.columns.append({column.name, Type::Text, column.maxLength});
        Table accounts{AccountTable,
                       {{NumberColumn, Type::Long, 0},
                        {QStringLiteral("用户名"), Type::Text, 50},
                        {QStringLiteral("密码"), Type::Text, 50},
                        {QStringLiteral("权限"), Type::Long, 0}}};
        return QList<Table>{trainees, accounts};
    }();
    return tables;
}

// The reader gets only names and types. The length limits are checked here, after reading.
QList<JetTableLayout> readerLayouts()
{
    QList<JetTableLayout> layouts;
    for (const Table &table : legacyTables()) {
        JetTableLayout layout{table.name, {}};
        for (const Column &column : table.columns)
            layout.columns.append({column.name, column.type});
        layouts.append(layout);
    }
    return layouts;
}

QString nativeName(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).fileName());
}

// Compares a value from the old file with one read back from the new. An invalid stored value must
// meet a null read value. A stored QString is compared as text, and anything else as a 64-bit
// integer.
bool sameValue(const QVariant &stored, const QVariant &read)
{
    if (!stored.isValid())
        return read.isNull();
    if (read.isNull())
        return false;
    if (stored.typeId() == QMetaType::QString)
        return read.toString() == stored.toString();
    return read.toLongLong() == stored.toLongLong();
}

// Holds what one conversion reads and builds. m_tables serves the checks, the writing, the
// read-back and the report in turn.
class Converter
{
public:
    // Reads the old file and builds the new register beside target under a temporary name.
    bool build(const QString &jetPath, const QString &target, QString *error, const JetReadOptions &options)
    {
        // The header is judged first, so a file whose first page already shows a problem never
        // starts the reader.
        const JetFile header = JetFile::inspect(jetPath);
        if (const QString problem = header.problem(); !problem.isEmpty())
            return fail(error, problem);
        if (!ReadJetTables(jetPath, readerLayouts(), &m_tables, error, options))
            return false;
        if (!checkValues(error))
            return false;
        return writeRegister(target, error);
    }

    // The finished file beside its target; it is removed when the converter ends unless placed.
    PartialFile &builtFile() { return *m_file; }

    void fillReport(LegacyConversion *report) const
    {
        if (!report)
            return;
        // value() yields an empty JetTable when reading never filled the list, so the counts are
        // then 0.
        report->trainees = int(m_tables.value(0).rows.size());
        report->accounts = int(m_tables.value(1).rows.size());
    }

private:
    static bool fail(QString *error, const QString &text)
    {
        if (error)
            *error = text;
        return false;
    }

    bool checkValues(QString *error)
    {
        for (qsizetype t = 0; t < legacyTables().size(); ++t) {
            const Table &table = legacyTables()[t];
            QSet<qint64> numbers;
            // m_tables[t] lines up with legacyTables()[t], because the reader returned the tables
            // in the order the layouts were built.
            for (const QVariantList &row : m_tables[t].rows) {
                const QVariant &number = row.value(0);
                // Every row needs a number and no number may repeat. Both are later relied on to
                // order the rows and set the sequence.
                if (!number.isValid())
                    return fail(error, QStringLiteral("表「%1」有一行没有编号，文件可能已损坏。").arg(table.name));
                if (numbers.contains(number.toLongLong())) {
                    return fail(error, QStringLiteral("表「%1」的编号 %2 出现了两次，文件可能已损坏。")
                                           .arg(table.name)
                                           .arg(number.toLongLong()));
                }
                numbers.insert(number.toLongLong());
                for (qsizetype c = 0; c < table.columns.size(); ++c) {
                    const Column &column = table.columns[c];
                    // A NULL text turns into an empty string here and so always fits. For example,
                    // a 51-character value in an account column limited to 50 fails, and the
                    // message names the table, the row's number and the column.
                    if (column.type == JetColumnLayout::Type::Text && row.value(c).toString().size() > column.maxChars) {
                        return fail(error, QStringLiteral("表「%1」编号 %2 的「%3」超过 %4 个字符，新格式放不下。")
                                               .arg(table.name)
                                               .arg(number.toLongLong())
                                               .arg(column.name)
                                               .arg(column.maxChars));
                    }
                }
            }
        }
        return true;
    }

    bool createFile(const QString &target, QString *error)
    {
        // The PartialFile lives in m_file so that any later failure, or an exception, removes it
        // when the converter is destroyed.
        m_file = std::make_unique<PartialFile>(target);
        // The file starts as the template's bytes, an empty register. It is closed before
        // DatabaseConnection opens it by path.
        const QByteArray empty = DatabaseTemplateBytes();
        if (m_file->create() && m_file->file().write(empty) == empty.size() && m_file->file().flush()) {
            m_file->file().close();
            return true;
        }
        return fail(error, QStringLiteral("无法在「%1」中写入新文件（没有写入权限，或磁盘已满）。")
                               .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
    }

    bool writeRegister(const QString &target, QString *error)
    {
        if (!createFile(target, error))
            return false;
        DatabaseConnection connection;
        if (!connection.open(m_file->path()))
            return fail(error, QStringLiteral("新文件写好后打不开（磁盘可能有问题）。"));
        QString failure;
        // All rows go in within one transaction. On any failure the transaction is rolled back,
        // and failure carries the SQL error text into the message.
        const bool written = connection.beginTransaction() && fillTables(connection, &failure) && connection.commit();
        if (!written) {
            connection.rollback();
            return fail(error, QStringLiteral("写入新文件失败（磁盘已满或没有写入权限？）。%1").arg(failure));
        }
        // The read-back runs after commit, so it compares what the file now holds.
        if (!verify(connection))
            return fail(error, QStringLiteral("转换后读回的数据和原文件不一致，已放弃转换。"));
        connection.close();
        return true;
    }

    bool fillTables(DatabaseConnection &connection, QString *failure)
    {
        QSqlQuery query(connection.database());
        // The empty register's own accounts give way to the old file's.
        if (!query.exec(QStringLiteral("delete from %1").arg(DatabaseConnection::quoteName(AccountTable))))
            return fail(failure, query.lastError().text());
        for (qsizetype t = 0; t < legacyTables().size(); ++t) {
            const Table &table = legacyTables()[t];
            QStringList names;
            for (const Column &column : table.columns)
                names.append(DatabaseConnection::quoteName(column.name));
            // Values are bound by position in the layout's column order, which is the order in
            // which the reader filled each row.
            const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                                       .arg(DatabaseConnection::quoteName(table.name), names.join(u", "),
                                            QStringList(names.size(), QStringLiteral("?")).join(u", "));
            if (!query.prepare(insert))
                return fail(failure, query.lastError().text());
            // highest starts at 0, so an empty table still gets a sequence row, with 0 or the old
            // engine's number.
            qint64 highest = 0;
            for (const QVariantList &row : m_tables[t].rows) {
                for (qsizetype c = 0; c < row.size(); ++c)
                    query.bindValue(int(c), row[c]);
                if (!query.exec())
                    return fail(failure, query.lastError().text());
                // row[0] is the number, which checkValues has already found present and unique.
                highest = std::max(highest, row[0].toLongLong());
            }
            // New rows continue after the old engine's last number, like they would have there.
            const qint64 next = std::max(highest, m_tables[t].lastAutoNumber);
            // For example, rows numbered up to 120 whose old engine had handed out 125 get seq
            // 125. If lastAutoNumber is -1, the highest row, 120, is used.
            QSqlQuery sequence(connection.database());
            // Any existing sequence row for the table is deleted first, so afterwards only the one
            // inserted below is there.
            if (!sequence.prepare(QStringLiteral("delete from sqlite_sequence where name = ?")))
                return fail(failure, sequence.lastError().text());
            sequence.addBindValue(table.name);
            if (!sequence.exec() || !sequence.prepare(QStringLiteral("insert into sqlite_sequence (name, seq) values (?, ?)")))
                return fail(failure, sequence.lastError().text());
            sequence.addBindValue(table.name);
            sequence.addBindValue(next);
            if (!sequence.exec())
                return fail(failure, sequence.lastError().text());
        }
        return true;
    }

    // Reads every row of the new file back and compares it with what was read from the old one.
    bool verify(DatabaseConnection &connection)
    {
        for (qsizetype t = 0; t < legacyTables().size(); ++t) {
            const Table &table = legacyTables()[t];
            QList<QVariantList> expected = m_tables[t].rows;
            // The expected rows are sorted by number to match the select's order by that same
            // column.
            std::sort(expected.begin(), expected.end(),
                      [](const QVariantList &a, const QVariantList &b) { return a[0].toLongLong() < b[0].toLongLong(); });
            QStringList names;
            for (const Column &column : table.columns)
                names.append(DatabaseConnection::quoteName(column.name));
            QSqlQuery query(connection.database());
            query.setForwardOnly(true);
            if (!query.exec(QStringLiteral("select %1 from %2 order by %3")
                                .arg(names.join(u", "), DatabaseConnection::quoteName(table.name),
                                     DatabaseConnection::quoteName(NumberColumn))))
                return false;
            qsizetype row = 0;
            for (; query.next(); ++row) {
                // A row more than the old file had fails here. Fewer rows fail after the loop.
                if (row >= expected.size())
                    return false;
                for (qsizetype c = 0; c < table.columns.size(); ++c) {
                    if (!sameValue(expected[row][c], query.value(int(c))))
                        return false;
                }
            }
            // A query that stopped with an error is not taken as the end of the rows.
            if (query.lastError().isValid() || row != expected.size())
                return false;
        }
        return true;
    }

    QList<JetTable> m_tables;
    std::unique_ptr<PartialFile> m_file;
};

bool guarded(QString *error, const std::function<bool()> &work)
{
    // Whatever goes wrong, the caller gets a message; the converter's destructors have already
    // removed anything half-made by the time it arrives.
    try {
        return work();
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("转换时发生意外错误：%1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (error)
            *error = QStringLiteral("转换时发生意外错误。");
    }
    return false;
}

} // namespace

// Returns the first name among path + ".jet-backup", then "-2", "-3" and so on, that is neither an
// existing file nor a symlink. QFileInfo::exists follows links, so isSymLink is what catches a
// link pointing at nothing. The name is free only when checked, which is why ConvertInPlace still
// treats EEXIST from link as a name already taken.
QString LegacyBackupPath(const QString &path)
{
    const QString first = path + QStringLiteral(".jet-backup");
    if (!QFileInfo::exists(first) && !QFileInfo(first).isSymLink())
        return first;
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1-%2").arg(first).arg(n);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

bool ConvertLegacyRegister(const QString &jetPath, const QString &targetPath, QString *error, LegacyConversion *report,
                           const JetReadOptions &options)
{
    return guarded(error, [&] {
        // The target check counts a symlink too, even one that points at nothing.
        if (QFileInfo::exists(targetPath) || QFileInfo(targetPath).isSymLink()) {
            if (error)
                *error = QStringLiteral("「%1」已经存在，不会覆盖它。").arg(QDir::toNativeSeparators(targetPath));
            return false;
        }
        Converter converter;
        // build writes the new register beside targetPath under a temporary name. targetPath is
        // not touched until place().
        if (!converter.build(jetPath, targetPath, error, options))
            return false;
        // Never replaces a file that appeared meanwhile.
        if (!converter.builtFile().place()) {
            if (error) {
                *error = QFileInfo::exists(targetPath)
                             ? QStringLiteral("「%1」已经存在，不会覆盖它。").arg(QDir::toNativeSeparators(targetPath))
                             : QStringLiteral("无法把新文件放到「%1」。").arg(QDir::toNativeSeparators(targetPath));
            }
            return false;
        }
        // The report is filled only after the file is in place, so a failed conversion leaves it
        // unchanged.
        converter.fillReport(report);
        return true;
    });
}

bool ConvertInPlace(const QString &path, QString *error, LegacyConversion *report, const JetReadOptions &options)
{
    return guarded(error, [&] {
        Converter converter;
        // Building uses the original's own path as the target, so the new file sits beside it. The
        // original is untouched until the backup exists.
        if (!converter.build(path, path, error, options))
            return false;

        // The backup is a second name for the original file, so the original is not copied and
        // at no moment is there no file under its name. Where the file system has no such links
        // (FAT on a USB stick), it is copied instead.
        const QByteArray original = QFile::encodeName(path);
        QString backup;
        // There are up to 100 tries. A name taken between LegacyBackupPath and link makes link
        // fail with EEXIST, and the loop asks for the next name. Any other link failure switches
        // to copying under that same name.
        for (int attempt = 0; attempt < 100 && backup.isEmpty(); ++attempt) {
            const QString candidate = LegacyBackupPath(path);
            if (::link(original.constData(), QFile::encodeName(candidate).constData()) == 0) {
                backup = candidate;
            } else if (errno != EEXIST) {
                // A copy counts only if its size equals the original's. Otherwise the partial copy
                // is removed and nothing is replaced.
                if (!QFile::copy(path, candidate) || QFileInfo(candidate).size() != QFileInfo(path).size()) {
                    QFile::remove(candidate);
                    if (error)
                        *error = QStringLiteral("无法保留原文件的备份「%1」（没有写入权限，或磁盘已满）。").arg(nativeName(candidate));
                    return false;
                }
                backup = candidate;
            }
        }
        if (backup.isEmpty()) {
            if (error)
                *error = QStringLiteral("找不到可用的备份文件名。");
            return false;
        }
        // One step replaces the name's file: the old file or the new one, never neither.
        if (!converter.builtFile().replace()) {
            // When replacing fails, the original is still under its name, so the backup name is
            // removed again. For a hard link this removes only the second name.
            QFile::remove(backup);
            if (error)
                *error = QStringLiteral("无法用新文件替换「%1」。").arg(nativeName(path));
            return false;
        }
        converter.fillReport(report);
        // backupPath is reported only on success, and it names the link or the copy that holds the
        // old file.
        if (report)
            report->backupPath = backup;
        return true;
    });
}

} // namespace vanteo

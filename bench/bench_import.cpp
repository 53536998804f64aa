// Imports N trainees (100,000 unless told) from a CSV file and from an .xlsx workbook into an
// empty register, each in a fresh process, and compares the time with what sqlite3's own
// ".import" needs for the same rows as CSV into the same table, in the same run (best of R
// rounds each, 3 unless told). Also reports the peak memory of each import process.
//
//   bench_import [N] [--rounds R]
//   bench_import --one FILE REGISTER     (one import; prints its peak memory in KiB)
#include "RegisterGenerator.h"
#include "data/CsvText.h"
#include "data/DatabaseConnection.h"
#include "data/DatabaseTemplate.h"
#include "data/TraineeColumns.h"
#include "exchange/RegisterExport.h"
#include "exchange/TraineeImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <limits>

using namespace vanteo;

namespace {

int importOnce(const QString &file, const QString &registerPath)
{
    TraineeImport import;
    DatabaseConnection connection;
    QString error;
    // The generated register holds a few fees that are not amounts ("1,500", "约1500"): the import
    // refuses those rows after checking them like every other, so they count as handled.
    if (!import.read(file, &error) || !connection.open(registerPath) || !import.plan(connection, &error)
        || import.write(connection, {}, &error) != TraineeImport::Outcome::Written
        || import.acceptedCount() + import.refusals().size() != import.rowCount()) {
        QTextStream(stderr) << "import failed: " << error << "\n";
        return 2;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    QTextStream(stdout) << usage.ru_maxrss << "\n";
    return 0;
}

struct Timing
{
    double bestMs = std::numeric_limits<double>::max();
    // CPU time (user and system) of the quickest round by CPU: on a loaded machine the wall
    // time mostly tells how long the process waited for a core.
    double bestCpuMs = std::numeric_limits<double>::max();
    qint64 peakKiB = 0;
    bool ok = true;
};

// User and system time of the finished child processes so far.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs a program once per round on a fresh copy of the empty register.
Timing timeRuns(int rounds, const QString &directory, const QString &program, const std::function<QStringList(const QString &)> &arguments)
{
    Timing timing;
    for (int round = 0; round < rounds && timing.ok; ++round) {
        const QString registerPath = QStringLiteral("%1/run-%2-%3.mdb").arg(directory, QFileInfo(program).fileName()).arg(round);
        QFile::remove(registerPath);
        timing.ok = WriteDatabaseTemplate(registerPath);
        QProcess process;
        const double cpuBefore = childrenCpuMs();
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments(registerPath));
        timing.ok = timing.ok && process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        timing.bestMs = std::min(timing.bestMs, timer.nsecsElapsed() / 1e6);
        timing.bestCpuMs = std::min(timing.bestCpuMs, childrenCpuMs() - cpuBefore);
        timing.peakKiB = std::max(timing.peakKiB, process.readAllStandardOutput().trimmed().toLongLong());
        if (!timing.ok)
            QTextStream(stderr) << program << ": " << process.readAllStandardError() << "\n";
        QFile::remove(registerPath);
    }
    return timing;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.value(0) == u"--one" && arguments.size() == 3)
        return importOnce(arguments[1], arguments[2]);
    int rounds = 3;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--rounds")); at >= 0 && at + 1 < arguments.size()) {
        rounds = std::max(1, arguments[at + 1].toInt());
        arguments.remove(at, 2);
    }
    const int count = arguments.isEmpty() ? 100000 : std::max(1, arguments[0].toInt());
    QTextStream out(stdout);

    QTemporaryDir directory;
    const QString source = directory.filePath(QStringLiteral("source.mdb"));
    const QString csv = directory.filePath(QStringLiteral("trainees.csv"));
    const QString xlsx = directory.filePath(QStringLiteral("trainees.xlsx"));
    const QString reference = directory.filePath(QStringLiteral("reference.csv"));
    QString error;
    {
        DatabaseConnection connection;
        if (!bench::GenerateRegister(source, count) || !connection.open(source) || !ExportRegister(connection, csv, &error)
            || !ExportRegister(connection, xlsx, &error)) {
            out << "cannot prepare the files: " << error << "\n";
            return 1;
        }
    }
    // sqlite3 gets the same rows with their 编号, since its .import fills every column of the table.
    {
        QFile file(reference);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QStringList titles = TraineeColumnNames();
        titles.prepend(QStringLiteral("编号"));
        file.write(CsvRecord(titles).toUtf8());
        int id = 0;
        bench::GenerateTrainees(count, 2019, [&](const QVariantList &values) {
            QStringList fields{QString::number(++id)};
            for (const QVariant &value : values)
                fields.append(value.toString());
            file.write(CsvRecord(fields).toUtf8());
        });
    }

    const QString self = QCoreApplication::applicationFilePath();
    const Timing sqlite = timeRuns(rounds, directory.path(), QStringLiteral("sqlite3"), [&](const QString &target) {
        return QStringList{target, QStringLiteral(".import --csv --skip 1 %1 学员管理").arg(reference)};
    });
    const Timing fromCsv = timeRuns(rounds, directory.path(), self, [&](const QString &target) {
        return QStringList{QStringLiteral("--one"), csv, target};
    });
    const Timing fromXlsx = timeRuns(rounds, directory.path(), self, [&](const QString &target) {
        return QStringList{QStringLiteral("--one"), xlsx, target};
    });
    if (!sqlite.ok || !fromCsv.ok || !fromXlsx.ok) {
        out << "a run failed\n";
        return 1;
    }
    out << count << " trainees, best of " << rounds << " fresh processes\n";
    out << QStringLiteral("sqlite3 .import (CSV)   %1 ms (CPU %2 ms)\n").arg(sqlite.bestMs, 0, 'f', 0).arg(sqlite.bestCpuMs, 0, 'f', 0);
    const auto line = [&](const QString &what, const Timing &timing) {
        out << QStringLiteral("%1%2 ms  %3× sqlite3  peak %4 MB  (CPU %5 ms, %6× sqlite3's)\n")
                   .arg(what.leftJustified(24))
                   .arg(timing.bestMs, 0, 'f', 0)
                   .arg(timing.bestMs / sqlite.bestMs, 0, 'f', 2)
                   .arg(timing.peakKiB / 1024)
                   .arg(timing.bestCpuMs, 0, 'f', 0)
                   .arg(timing.bestCpuMs / sqlite.bestCpuMs, 0, 'f', 2);
    };
    line(QStringLiteral("import CSV"), fromCsv);
    line(QStringLiteral("import .xlsx"), fromXlsx);
    return 0;
}

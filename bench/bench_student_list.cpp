// Loads a register of N trainees into the main window exactly as start-up does (fill, status
// sums, fitting every column) and sets the time beside what sqlite3 needs to read the same rows.
//
//   bench_student_list [N] [--check]
//
// --check exits non-zero when the load takes more than 3 times sqlite3's time or the peak memory
// passes 400 MB.
#include "RegisterGenerator.h"
#include "app/MainWindow.h"
#include "support/LoginDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <limits>

namespace {

constexpr int Rounds = 3;

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Best of a few runs of sqlite3 reading every trainee row, in milliseconds; -1 without sqlite3.
double sqliteMs(const QString &file)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty())
        return -1;
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < Rounds; ++round) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(sqlite, {file, QStringLiteral("select * from 学员管理")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            return -1;
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // The window is measured, not looked at.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool check = args.contains(QStringLiteral("--check"));
    int count = 100000;
    for (const QString &arg : args.mid(1)) {
        if (!arg.startsWith(u'-'))
            count = arg.toInt();
    }
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.mdb"));
    if (!vanteo::bench::GenerateRegister(file, count)) {
        out << "cannot generate " << file << Qt::endl;
        return 1;
    }
    qputenv("VANTEO_RUN_DIR", QFile::encodeName(dir.path()));

    double best = std::numeric_limits<double>::max();
    double first = 0;
    for (int round = 0; round < Rounds; ++round) {
        vanteo::MainWindow window;
        // The login is answered at once; its own time is part of the measure, as at start-up.
        vanteo::test::ScheduleLogin();
        QElapsedTimer timer;
        timer.start();
        if (!window.start())
            return 1;
        const double ms = timer.nsecsElapsed() / 1e6;
        if (round == 0)
            first = ms;
        best = std::min(best, ms);
    }
    const double memory = peakMemoryMb();
    const double sqlite = sqliteMs(file);
    const double ratio = sqlite > 0 ? best / sqlite : 0;

    out << "trainees: " << count << Qt::endl
        << "start-up load (fill, sums, fit every column): " << QString::number(best, 'f', 1) << " ms (best of "
        << Rounds << "; the first, in a fresh process: " << QString::number(first, 'f', 1) << " ms)" << Qt::endl
        << "sqlite3 reading the same rows: " << QString::number(sqlite, 'f', 1) << " ms" << Qt::endl
        << "ratio: " << QString::number(ratio, 'f', 2) << " (budget 3)" << Qt::endl
        << "peak memory: " << QString::number(memory, 'f', 0) << " MB (budget 400)" << Qt::endl;
    if (check && (sqlite <= 0 || ratio > 3.0 || memory > 400.0))
        return 1;
    return 0;
}

// Start-up with a register of N trainees, measured as the operator meets it: a fresh process from
// its start to the main window shown with its first rows painted, and on to every row loaded
// and the totals shown, beside a fresh sqlite3 process reading the same table. Wall and CPU
// time, best of 5 fresh runs each; peak memory of the program beside the register file's size.
// The program's figures end when the totals are shown, read by the process itself (its CPU
// clock counts from its start, every thread included); sqlite3's are its whole run.
//
//   bench_student_list [N] [--rounds R] [--register FILE] [--check]
//
// --register measures an existing register file (of N trainees) instead of generating one.
// --check exits non-zero when a ratio is over its budget: every row loaded within 1.5 times
// sqlite3's wall and CPU time, the first rows painted within 0.3 s of the process start (the
// login's password check included), peak memory within 3 times the file's size. Without sqlite3 only the
// program's own figures are given.
//
// The login's password check is a deliberately slow Argon2id (PasswordMatches): it is in every
// figure from process start, and is also measured on its own line. The first start of a
// register checks admin's default password as well (once per change of the accounts, kept in
// the user's settings, here a fresh folder of the benchmark's own); the first of the fresh
// starts, which pays it, is shown apart.
#include "BuildSettings.h"
#include "RegisterGenerator.h"
#include "accounts/PasswordDigest.h"
#include "app/MainWindow.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "register/StudentListPage.h"
#include "support/LoginDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <limits>

namespace {

// Milliseconds on the clock both processes share.
qint64 monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Run
{
    double wallMs = std::numeric_limits<double>::max();
    double cpuMs = std::numeric_limits<double>::max();
    double firstRowsMs = std::numeric_limits<double>::max();
    double peakMb = 0;
    // The figures of the first run alone.
    double firstWallMs = -1;
    double firstCpuMs = -1;
};

double cpuMsOf(const rusage &usage)
{
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3
        + (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
}

// Runs one fresh process to its end with its output discarded (or kept in *output); its wall
// and CPU time and peak memory, read from the kernel's own accounting of the child.
bool runFresh(const QString &program, const QStringList &arguments, Run &best, QByteArray *output = nullptr)
{
    QProcess process;
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    const double wall = timer.nsecsElapsed() / 1e6;
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const double cpu = cpuMsOf(after) - cpuMsOf(before);
    if (best.firstWallMs < 0) {
        best.firstWallMs = wall;
        best.firstCpuMs = cpu;
    }
    best.wallMs = std::min(best.wallMs, wall);
    best.cpuMs = std::min(best.cpuMs, cpu);
    // The children's peak is the largest of any child so far: the program's, as sqlite3 holds
    // only its page cache.
    best.peakMb = std::max(best.peakMb, double(after.ru_maxrss) / 1024.0);
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// The child: starts the main window as the program does, paints the first rows, waits for every
// row and the totals, paints again, and tells when the first rows were painted, in milliseconds
// since the parent started it.
// This process's peak memory in KB (VmHWM) since it started or since restartPeak().
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
// Counts the peak again from the memory held now (Linux).
void restartPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

int runWindow(qint64 startedAt)
{
    vanteo::MainWindow window;
    vanteo::test::ScheduleLogin();
    if (!window.start())
        return 1;
    // The login's password check holds its deliberate memory cost only while it runs: the peak
    // from here on (the window and the whole list) is taken apart as well. Starting the peak
    // again also resets what the kernel reports to the parent, so the peak so far is told too.
    const qint64 peakBeforeKb = peakKb();
    restartPeak();
    window.show();
    auto *page = window.findChild<vanteo::StudentListPage *>();
    if (!page)
        return 1;
    page->list()->viewport()->grab();
    const qint64 firstRows = monotonicMs() - startedAt;
    const double firstRowsCpu = processCpuMs();
    bool totalsShown = page->model()->isComplete();
    QObject::connect(page, &vanteo::StudentListPage::statisticsShown, &window, [&totalsShown] { totalsShown = true; });
    while (!totalsShown)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The totals are painted as the window paints any change: what changed since, into its
    // backing store (queued timers, such as the exams note that follows, are not run).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    // Start-up ends here; the window's teardown at exit is no part of it.
    const qint64 shownWall = monotonicMs() - startedAt;
    const double shownCpu = processCpuMs();
    QTextStream(stdout) << "first-rows " << firstRows << " rows " << page->model()->rowCount() << " peak-after-login "
                        << peakKb() << " first-rows-cpu " << qint64(firstRowsCpu) << " peak-before " << peakBeforeKb
                        << " shown-wall " << shownWall << " shown-cpu " << qint64(shownCpu) << Qt::endl;
    return 0;
}

// The login's password check alone, as the login runs it against admin's stored password:
// the best CPU time of a few.
double passwordCheckMs(int rounds)
{
    const QString password = QString::fromUtf8(vanteo::build::DefaultAdminPassword);
    const QString stored = vanteo::PasswordHash(password);
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds; ++round) {
        const double before = processCpuMs();
        if (!vanteo::PasswordMatches(password, stored))
            return -1;
        best = std::min(best, processCpuMs() - before);
    }
    return best;
}

QString ratio(double ours, double theirs)
{
    return theirs > 0 ? QString::number(ours / theirs, 'f', 2) : QStringLiteral("-");
}

} // namespace

int main(int argc, char **argv)
{
    // The window is measured, not looked at.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == u"--window")
        return runWindow(args.value(2).toLongLong());

    const bool check = args.contains(QStringLiteral("--check"));
    int count = 100000;
    int rounds = 5;
    QString given;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--rounds")
            rounds = std::max(1, args.value(++i).toInt());
        else if (args[i] == u"--register")
            given = args.value(++i);
        else if (!args[i].startsWith(u'-'))
            count = args[i].toInt();
    }
    QTextStream out(stdout);

    QTemporaryDir dir;
    // The program finds its registers in its run directory.
    const QString file = dir.filePath(QStringLiteral("bench.mdb"));
    if (!given.isEmpty() ? !QFile::link(QFileInfo(given).absoluteFilePath(), file) : !vanteo::bench::GenerateRegister(file, count)) {
        out << "cannot generate " << file << Qt::endl;
        return 1;
    }
    qputenv("VANTEO_RUN_DIR", QFile::encodeName(dir.path()));
    // The program's per-user settings (the kept default-password answer among them) start empty.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const double fileMb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);

    Run program;  // the whole process, as the kernel counts it
    Run shown;    // up to the totals shown, as the process itself counts it
    double peakAfterLoginMb = 0;
    double firstRowsCpuMs = std::numeric_limits<double>::max();
    Run sqlite;
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    bool sqliteRan = !sqlite3.isEmpty();
    // The two take turns, so that both meet the machine as it is at the time.
    for (int round = 0; round < rounds; ++round) {
        QByteArray output;
        const QString startedAt = QString::number(monotonicMs());
        if (!runFresh(QCoreApplication::applicationFilePath(), {QStringLiteral("--window"), startedAt}, program, &output)) {
            out << "the program's run failed" << Qt::endl;
            return 1;
        }
        const QList<QByteArray> words = output.simplified().split(' ');
        program.firstRowsMs = std::min(program.firstRowsMs, words.value(1).toDouble());
        peakAfterLoginMb = std::max(peakAfterLoginMb, words.value(5).toDouble() / 1024.0);
        firstRowsCpuMs = std::min(firstRowsCpuMs, words.value(7).toDouble());
        // The whole run's peak: the kernel's figure covers only the time after the restart.
        program.peakMb = std::max(program.peakMb, words.value(9).toDouble() / 1024.0);
        shown.wallMs = std::min(shown.wallMs, words.value(11).toDouble());
        shown.cpuMs = std::min(shown.cpuMs, words.value(13).toDouble());
        if (words.value(3).toInt() != count) {
            out << "the list showed " << words.value(3) << " rows, not " << count << Qt::endl;
            return 1;
        }
        if (sqliteRan)
            sqliteRan = runFresh(sqlite3, {file, QStringLiteral("select * from 学员管理")}, sqlite);
    }

    const double checkMs = passwordCheckMs(rounds);
    const double firstRowsLessCheckMs = program.firstRowsMs - std::max(checkMs, 0.0);

    const auto ms = [](double value) { return QString::number(value, 'f', 0); };
    out << "trainees: " << count << ", register file " << QString::number(fileMb, 'f', 1) << " MB; best of " << rounds
        << " fresh processes each" << Qt::endl
        << "program, start to every row loaded and the totals shown: " << ms(shown.wallMs) << " ms wall, "
        << ms(shown.cpuMs) << " ms CPU (the whole process, its exit too: " << ms(program.wallMs) << " ms wall, "
        << ms(program.cpuMs) << " ms CPU)" << Qt::endl;
    if (sqliteRan)
        out << "sqlite3 reading the table: " << ms(sqlite.wallMs) << " ms wall, " << ms(sqlite.cpuMs) << " ms CPU" << Qt::endl
            << "ratio: " << ratio(shown.wallMs, sqlite.wallMs) << " wall, " << ratio(shown.cpuMs, sqlite.cpuMs)
            << " CPU (budget 1.5)" << Qt::endl;
    else
        out << "sqlite3 not found: no comparison" << Qt::endl;
    out << "first of the " << rounds << " starts (admin's default password checked too, the answer then kept): "
        << ms(program.firstWallMs) << " ms wall, " << ms(program.firstCpuMs) << " ms CPU" << Qt::endl
        << "the login's password check alone (Argon2id, deliberately slow; in every figure above): " << ms(checkMs)
        << " ms CPU" << Qt::endl
        << "first rows painted: " << ms(program.firstRowsMs) << " ms after start (budget 300); " << ms(firstRowsLessCheckMs)
        << " ms without the login's password check; " << ms(firstRowsCpuMs) << " ms CPU by then, "
        << ms(firstRowsCpuMs - std::max(checkMs, 0.0)) << " without the check" << Qt::endl
        << "peak memory: " << ms(program.peakMb) << " MB, " << ratio(program.peakMb, fileMb) << " times the file (budget 3)"
        << Qt::endl
        << "peak memory from the window on (the login's password check and its memory over): " << ms(peakAfterLoginMb) << " MB, " << ratio(peakAfterLoginMb, fileMb) << " times the file" << Qt::endl;

    const bool withinBudget = sqliteRan && shown.wallMs <= 1.5 * sqlite.wallMs && shown.cpuMs <= 1.5 * sqlite.cpuMs
        && program.firstRowsMs <= 300 && program.peakMb <= 3 * fileMb;
    return check && !withinBudget ? 1 : 0;
}

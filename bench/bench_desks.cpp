// Several desks adding trainees to one server register at once: one desk alone adds N trainees
// into an empty intake, then two desks (two processes) add N each into another, every add
// taking the number the form proposes, as clerks do. Checks that all 2N are there with no number
// twice, and prints the combined rate beside the rate of one desk alone. Starts a private server
// of its own (tests/support/private-postgres) unless given one.
//   bench_desks [N (1000)] [--server postgresql://...]
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "data/RegisterAddress.h"
#include "data/ServerRegisters.h"
#include "register/StudentNumber.h"
#include "register/TraineeWrites.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace vanteo;

namespace {

QString PrivateServerScript()
{
    return QStringLiteral(VANTEO_SOURCE_DIR "/tests/support/private-postgres");
}

// The child: one desk. Connects, says "ready", waits for a line, then adds count trainees.
int RunDesk(const QString &address, int count)
{
    DatabaseConnection connection;
    if (!connection.open(address)) {
        std::fprintf(stderr, "bench_desks: %s\n", qPrintable(connection.errorText()));
        return 3;
    }
    TraineeWrites writes(connection);
    RecordSet records(connection);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    for (int i = 0; i < count; ++i) {
        QStringList texts(29);
        texts[0] = ProposedStudentNumber(records);
        texts[1] = QStringLiteral("学员%1").arg(i);
        const TraineeWriteOutcome outcome = writes.add(texts, texts[0]);
        if (outcome.kind != TraineeWriteOutcome::Kind::Done) {
            std::fprintf(stderr, "bench_desks: add %d refused: %s\n", i, qPrintable(outcome.error));
            return 4;
        }
    }
    return 0;
}

// Starts the desks, lets them go together once all are connected; milliseconds until the last
// finished, -1 when one failed.
double TimeDesks(const QString &address, int desks, int count)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < desks; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processes.back()->start(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--desk"), address, QString::number(count)});
    }
    for (auto &process : processes) {
        process->waitForStarted();
        while (!process->canReadLine() && process->state() == QProcess::Running)
            process->waitForReadyRead(60000);
        if (process->readLine().trimmed() != "ready")
            return -1;
    }
    QElapsedTimer timer;
    timer.start();
    for (auto &process : processes)
        process->write("go\n");
    for (auto &process : processes) {
        if (!process->waitForFinished(-1) || process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Rows and distinct numbers in the intake.
std::pair<int, int> CountRows(const QString &address)
{
    DatabaseConnection connection;
    RecordSet records(connection);
    if (!connection.open(address)
        || !records.open(QStringLiteral("select count(*), count(distinct 学员编号) from 学员管理"), RecordSet::Source::Statement))
        return {-1, -1};
    return {records.field(0).toInt(), records.field(1).toInt()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == u"--desk")
        return RunDesk(arguments[2], arguments[3].toInt());
    int count = 1000;
    QString server;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--server" && i + 1 < arguments.size())
            server = arguments[++i];
        else
            count = arguments[i].toInt();
    }
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_desks [N] [--server postgresql://...]\n");
        return 2;
    }

    QTemporaryDir work;
    const QString state = work.filePath(QStringLiteral("server"));
    std::function<void()> stopServer = [] {};
    if (server.isEmpty()) {
        if (QProcess::execute(PrivateServerScript(), {QStringLiteral("start"), state}) != 0) {
            std::fprintf(stderr, "bench_desks: the private server did not start\n");
            return 1;
        }
        stopServer = [&] { QProcess::execute(PrivateServerScript(), {QStringLiteral("stop"), state}); };
        QFile uriFile(state + QStringLiteral("/uri"));
        uriFile.open(QIODevice::ReadOnly);
        server = QString::fromUtf8(uriFile.readAll()).trimmed();
    }
    const auto stop = qScopeGuard([&] { stopServer(); });

    // Fresh intakes under names of this run, so that a given server keeps what it held.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString alone = RegisterAddress::intake(server, QStringLiteral("基准单台") + suffix).text();
    const QString together = RegisterAddress::intake(server, QStringLiteral("基准两台") + suffix).text();
    DatabaseConnection serverConnection;
    QString error;
    if (!serverConnection.open(RegisterAddress::parse(server))
        || !CreateIntake(serverConnection, RegisterAddress::parse(alone).intake(), true, &error)
        || !CreateIntake(serverConnection, RegisterAddress::parse(together).intake(), true, &error)) {
        std::fprintf(stderr, "bench_desks: cannot make the intakes: %s %s\n", qPrintable(serverConnection.errorText()),
                     qPrintable(error));
        return 1;
    }

    const double aloneMs = TimeDesks(alone, 1, count);
    const double togetherMs = TimeDesks(together, 2, count);
    if (aloneMs < 0 || togetherMs < 0) {
        std::fprintf(stderr, "bench_desks: a desk failed\n");
        return 1;
    }
    const auto [rows, distinct] = CountRows(together);
    const double aloneRate = count / (aloneMs / 1000);
    const double togetherRate = 2 * count / (togetherMs / 1000);
    std::printf("one desk:   %d adds in %.0f ms, %.0f adds/s\n", count, aloneMs, aloneRate);
    std::printf("two desks:  %d adds in %.0f ms, %.0f adds/s combined (%.2f x one desk)\n", 2 * count, togetherMs, togetherRate,
                togetherRate / aloneRate);
    std::printf("rows: %d, distinct numbers: %d\n", rows, distinct);
    if (rows != 2 * count || distinct != rows) {
        std::fprintf(stderr, "bench_desks: expected %d rows with distinct numbers\n", 2 * count);
        return 1;
    }
    return 0;
}

// Checks and statistics of a register of N trainees made by the generator, beside the start-up
// list load of the same register in the same run: each is one pass over the trainees and should
// take at most the time of the list load. Best of R rounds each.
//
//   bench_insight [N] [--rounds R] [--register FILE]
#include "RegisterGenerator.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "insight/Statistics.h"
#include "insight/TraineeChecks.h"
#include "lists/RecordListModel.h"
#include "register/StudentList.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Returns the smallest wall-clock time in milliseconds over the rounds; main keeps rounds at 1 or
// more, so the initial maximum is always replaced.
double bestOf(int rounds, const std::function<void()> &work)
{
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    int count = 100000, rounds = 3;
    QString path;
    // Any argument other than the two options is read as N, and an unreadable one becomes 1
    // through toInt's 0; a trailing --rounds or --register with no value falls into that case too.
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--rounds" && i + 1 < arguments.size())
            rounds = std::max(1, arguments[++i].toInt());
        else if (arguments[i] == u"--register" && i + 1 < arguments.size())
            path = arguments[++i];
        else
            count = std::max(1, arguments[i].toInt());
    }
    QTextStream out(stdout);
    QTemporaryDir directory;
    // With --register the given file is measured as it stands, and N is not used.
    if (path.isEmpty()) {
        path = directory.filePath(QStringLiteral("bench.mdb"));
        if (!vanteo::bench::GenerateRegister(path, count)) {
            out << "cannot generate the register\n";
            return 2;
        }
    }
    vanteo::DatabaseConnection connection;
    if (!connection.open(path)) {
        out << "cannot open " << path << "\n";
        return 2;
    }

    int listed = 0;
    // Each round opens a new record set and model, so no round reuses rows loaded by an earlier
    // one; readAllRows makes the time cover the whole list, and listed keeps the count from the
    // last round.
    const double listMs = bestOf(rounds, [&] {
        vanteo::RecordSet records(connection);
        vanteo::RecordListModel list(vanteo::StudentColumnTitles());
        records.open(QStringLiteral("学员管理"), vanteo::RecordSet::Source::Table);
        vanteo::ShowStudentRows(records, list, {});
        list.readAllRows();
        listed = vanteo::StudentStatistics(list).count;
    });
    qsizetype problems = 0;
    const double checksMs = bestOf(rounds, [&] {
        // The checks run against today's date, so the problem count for the same register can
        // change from day to day.
        problems = vanteo::CheckRegister(connection, QDate::currentDate()).size();
    });
    qint64 tallied = 0;
    const double statsMs = bestOf(rounds, [&] {
        vanteo::StatisticsTally tally;
        vanteo::TallyRegister(connection, tally);
        tallied = tally.all.count;
    });

    out << "trainees: " << listed << " listed, " << tallied << " counted, " << problems << " problems found\n";
    out << QStringLiteral("list load: %1 ms\n").arg(listMs, 0, 'f', 1);
    // A ratio above 1 means the pass took longer than loading the list.
    out << QStringLiteral("checks:    %1 ms (%2 x list load)\n").arg(checksMs, 0, 'f', 1).arg(checksMs / listMs, 0, 'f', 2);
    out << QStringLiteral("stats:     %1 ms (%2 x list load)\n").arg(statsMs, 0, 'f', 1).arg(statsMs / listMs, 0, 'f', 2);
    return 0;
}

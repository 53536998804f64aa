// A register on a PostgreSQL server, N trainees: the start-up list load and a loose query with
// the list filled, each in a fresh process, beside psql running the same select in a fresh
// process; then the single-record actions beside that full read. Starts a private server of its
// own (tests/support/private-postgres) and removes it afterwards.
#include "RegisterGenerator.h"

#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "data/RegisterAddress.h"
#include "data/RegisterCopy.h"
#include "lists/RecordListModel.h"
#include "register/StudentFields.h"
#include "register/StudentList.h"
#include "register/StudentQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace vanteo;

namespace {

// The register is copied into a new intake of this name. psql addresses it as a schema of the same
// name.
const QString Intake = QStringLiteral("基准");
constexpr int Rounds = 3;

QString PrivateServerScript()
{
    // The path is fixed at build time from the source directory.
    return QStringLiteral(VANTEO_SOURCE_DIR "/tests/support/private-postgres");
}

// The loose query a clerk runs most: a part of a name.
std::optional<QueryStatement> NameQuery(const DatabaseConnection &connection)
{
    return FuzzyQuery(connection, QStringLiteral("姓名"), QStringLiteral("张"), {QStringLiteral("姓名")});
}

// What the program does to show a list: read the set and fill the list model with its totals.
int LoadList(DatabaseConnection &connection, const QString &source, RecordSet::Source kind, const QVariantList &values)
{
    // The list model lives only for this call, so each call reads and fills from scratch. Callers
    // treat a count of 0 or more as success.
    RecordSet records(connection);
    records.open(source, kind, values);
    RecordListModel list(StudentColumnTitles());
    ShowStudentRows(records, list, {});
    return StudentStatistics(list).count;
}

// The child: one fresh process that connects, loads and exits.
int RunChild(const QString &what, const QString &address)
{
    // The exit code is 3 when connecting fails, 4 when the load gives a negative count, and 0
    // otherwise.
    DatabaseConnection connection;
    if (!connection.open(address))
        return 3;
    if (what == u"load")
        return LoadList(connection, QStringLiteral("学员管理"), RecordSet::Source::Table, {}) >= 0 ? 0 : 4;
    // Any `what` other than load runs the name query.
    const std::optional<QueryStatement> query = NameQuery(connection);
    return LoadList(connection, query->text, RecordSet::Source::Statement, query->values) >= 0 ? 0 : 4;
}

// Starts the program afresh each round, so process start-up and connecting are in every time.
// Prints stderr and returns -1 at the first round that exits abnormally or with a nonzero code.
double BestWallMs(const QString &program, const QStringList &arguments)
{
    // 1e18 ms is far beyond any run, so the first round replaces it.
    double best = 1e18;
    for (int round = 0; round < Rounds; ++round) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        process.waitForFinished(-1);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
            return -1;
        }
        best = std::min(best, ms);
    }
    return best;
}

// Works like BestWallMs but within this process. The action is given the round index so each round
// can touch a different row.
template <typename F>
double BestMs(int rounds, F &&action)
{
    double best = 1e18;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        action(round);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The statement text with its one bound pattern written in, for psql.
QString WithLiteral(QString statement, const QString &value)
{
    // Single quotes are doubled, so O'Neil becomes 'O''Neil'. Every ? in the text is replaced,
    // which is correct for a statement with one bound value.
    QString literal = value;
    literal.replace(u'\'', QStringLiteral("''"));
    return statement.replace(u'?', u'\'' + literal + u'\'');
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program serves as its own child: --child, what and address run one load and return its
    // code.
    if (arguments.size() == 4 && arguments[1] == u"--child")
        return RunChild(arguments[2], arguments[3]);
    const int count = arguments.value(1, QStringLiteral("100000")).toInt();
    QTextStream out(stdout);

    QTemporaryDir work;
    const QString state = work.filePath(QStringLiteral("server"));
    // The started server leaves its connection URI in the state directory, which is read next.
    if (QProcess::execute(PrivateServerScript(), {QStringLiteral("start"), state}) != 0) {
        std::fprintf(stderr, "bench_server: the private server did not start\n");
        return 1;
    }
    QFile uriFile(state + QStringLiteral("/uri"));
    uriFile.open(QIODevice::ReadOnly);
    const QString server = QString::fromUtf8(uriFile.readAll()).trimmed();
    const QString address = RegisterAddress::intake(server, Intake).text();
    // Set up only after the server has started, so it stops the server on every return below,
    // including the failures.
    const auto stop = qScopeGuard([&] { QProcess::execute(PrivateServerScript(), {QStringLiteral("stop"), state}); });

    const QString file = work.filePath(QStringLiteral("source.mdb"));
    DatabaseConnection source;
    QString error;
    // Generates the register as a file, opens it and copies it into a new intake on the server.
    // error is passed only to the copy.
    if (!bench::GenerateRegister(file, count) || !source.open(file) || !CopyIntoNewIntake(source, address, &error)) {
        std::fprintf(stderr, "bench_server: cannot make the register: %s\n", qPrintable(error));
        return 1;
    }
    DatabaseConnection connection;
    connection.open(address);
    // psql gets the server address without the intake, so its statements name the schema. The
    // replace below does this for the query.
    const QString psqlUri = RegisterAddress::parse(server).text();
    const std::optional<QueryStatement> query = NameQuery(connection);
    QString schemaQuery = WithLiteral(query->text, query->values.first().toString());
    schemaQuery.replace(QStringLiteral("from 学员管理"), QStringLiteral("from \"%1\".学员管理").arg(Intake));

    const QString self = QCoreApplication::applicationFilePath();
    // Each figure pairs the child with psql, both as fresh processes, connection included.
    const double loadMs = BestWallMs(self, {QStringLiteral("--child"), QStringLiteral("load"), address});
    const double psqlLoadMs = BestWallMs(QStringLiteral("psql"), {psqlUri, QStringLiteral("-At"), QStringLiteral("-c"),
                                                                   QStringLiteral("select * from \"%1\".学员管理").arg(Intake)});
    const double queryMs = BestWallMs(self, {QStringLiteral("--child"), QStringLiteral("query"), address});
    const double psqlQueryMs = BestWallMs(QStringLiteral("psql"), {psqlUri, QStringLiteral("-At"), QStringLiteral("-c"), schemaQuery});

    // Single records, in the middle of the register, on the open connection as the form works.
    const qint64 middle = count / 2 + 1;
    RecordSet records(connection);
    // Each of the five rounds reopens the keyed table and finds a different 编号, middle + round.
    const double viewMs = BestMs(5, [&](int round) {
        records.open(QStringLiteral("学员管理"), RecordSet::Source::KeyedTable);
        records.findFirst(QStringLiteral("编号"), QString::number(middle + round));
    });
    QVariantList values;
    // One text per stored field, 新0, 新1 and so on, used as the inserted values.
    for (int i = 0; i < StudentFieldCount; ++i)
        values.append(QStringLiteral("新%1").arg(i));
    const double addMs = BestMs(5, [&](int) { connection.execute(InsertStudentStatement(), values); });
    // The update's values are every field but the first, followed by middle as the key.
    QVariantList changed = values.mid(1);
    changed.append(middle);
    const double modifyMs = BestMs(5, [&](int) { connection.execute(UpdateStudentStatement(), changed); });
    // Deletes 编号 middle+10 to middle+14, a fresh row each round, apart from the viewed and
    // modified ones.
    const double deleteMs = BestMs(5, [&](int round) {
        connection.execute(QStringLiteral("delete from 学员管理 where 编号 = ?"), {middle + 10 + round});
    });

    out << "server register, " << count << " trainees (fresh processes, best of " << Rounds << ")\n";
    out << QStringLiteral("start-up list load  %1 ms   psql select *  %2 ms   ratio %3 (budget 2)\n")
               .arg(loadMs, 0, 'f', 0).arg(psqlLoadMs, 0, 'f', 0).arg(loadMs / psqlLoadMs, 0, 'f', 2);
    out << QStringLiteral("loose query + fill  %1 ms   psql same query %2 ms   ratio %3 (budget 2)\n")
               .arg(queryMs, 0, 'f', 0).arg(psqlQueryMs, 0, 'f', 0).arg(queryMs / psqlQueryMs, 0, 'f', 2);
    // Each single-record time is printed as a share of the fresh-process full load, so 2 ms
    // against 400 ms prints 0.0050.
    for (const auto &[name, ms] : {std::pair{"view", viewMs}, {"add", addMs}, {"modify", modifyMs}, {"delete", deleteMs}})
        out << QStringLiteral("%1 one record  %2 ms   share of the full read %3 (budget 0.1)\n")
                   .arg(QString::fromLatin1(name), -6).arg(ms, 0, 'f', 2).arg(ms / loadMs, 0, 'f', 4);
    return 0;
}

// The ledger's store on a register file and on an intake of the test server: desks adding at
// once, desks meeting a ledger for the first time at once, and the entries following a register
// from a file to a server and back, all or nothing.
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "data/RegisterAddress.h"
#include "ledger/EntryStore.h"
#include "ledger/LedgerFiles.h"
#include "ledger/RecordFile.h"
#include "ledger/WholeRegisterCopy.h"
#include "register/StudentList.h"
#include "support/CliProcess.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestServer.h"
#include "support/TestStep.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

using namespace vanteo;

namespace {

QString registerWithFees(const QString &engine, const test::TestRunDirectory &run, int fees)
{
    const QString address = engine == u"server" ? test::NewIntakeAddress() : run.filePath(QStringLiteral("a.mdb"));
    QStringList trainee = test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"));
    trainee[FeeColumn] = QString::number(fees);
    TEST_SETUP(test::MakeRegister(address, {trainee}));
    return address;
}

QList<LedgerEntry> entriesOf(const QString &registerText, const LedgerSide &side)
{
    QList<LedgerEntry> entries;
    for (const StoredEntry &stored : EntryStore::forRegister(registerText)->read(side).entries)
        entries.append(stored.entry);
    return entries;
}

// How many trainees a register holds; -1 when it cannot be opened (a file or intake that is not there).
int traineeCount(const QString &registerText)
{
    DatabaseConnection connection;
    RecordSet trainees(connection);
    if (!connection.open(registerText) || !trainees.open(QStringLiteral("select count(*) from 学员管理"), RecordSet::Source::Statement))
        return -1;
    return trainees.field(0).toInt();
}

// Runs vanteo-cli with the arguments and kills it (SIGKILL) after the given time, unless it ended first.
void runAndKill(const QStringList &arguments, int afterMs)
{
    QProcess cli;
    cli.start(qEnvironmentVariable("VANTEO_CLI"), arguments);
    QVERIFY(cli.waitForStarted());
    if (!cli.waitForFinished(afterMs)) {
        cli.kill();
        cli.waitForFinished();
    }
}

} // namespace

class TestEntryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void concurrentExpensesNeverGoBelowTheRule_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("server") << QStringLiteral("server");
    }

    // Three desks each try 25 expenses of 10 against fees of 300: exactly 30 are taken in all,
    // whatever order they came in, and the balance ends at 0, never below.
    void concurrentExpensesNeverGoBelowTheRule()
    {
        QFETCH(QString, engine);
        test::TestRunDirectory run;
        const QString address = registerWithFees(engine, run, 300);
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int i = 0; i < 3; ++i) {
            desks.push_back(std::make_unique<QProcess>());
            desks.back()->start(QStringLiteral(LEDGER_DESK), {address, QStringLiteral("25"), QStringLiteral("10")});
        }
        int taken = 0;
        for (const auto &desk : desks) {
            QVERIFY(desk->waitForFinished(120000));
            QCOMPARE(desk->exitCode(), 0);
            const QStringList counts = QString::fromUtf8(desk->readAllStandardOutput()).split(u' ');
            QCOMPARE(counts.size(), 3);
            QCOMPARE(counts[2].trimmed(), QStringLiteral("0")); // none failed for another reason
            taken += counts[0].toInt();
        }
        const QList<LedgerEntry> stored = entriesOf(address, LedgerSide::Expense());
        QCOMPARE(taken, 30);
        QCOMPARE(stored.size(), 30);
        float total = 0.0f;
        for (const LedgerEntry &entry : stored)
            total += entry.amount;
        QCOMPARE(total, 300.0f);
    }

    // Two desks meet a register's ledger for the first time at once: one opens it, which makes
    // its missing entry or type file, while the other adds an entry or a type. The opening desk
    // comes a little later each trial, across the time the other's add takes, so the two meet at
    // every stage of making the file: whatever the adding desk was told saved is in the file.
    void firstUseByTwoDesksKeepsWhatWasSaved()
    {
        test::TestRunDirectory run;
        QProcess desks[2];
        for (int d = 0; d < 2; ++d) {
            desks[d].start(QStringLiteral(LEDGER_DESK), {QStringLiteral("first-use"), run.path(), QString::number(d)});
            QVERIFY(desks[d].waitForStarted());
        }
        constexpr int TrialsEach = 25;
        QStringList lost;
        int trial = 0;
        for (const QString &kind : {QStringLiteral("entries"), QStringLiteral("types")}) {
            qint64 addMs = 40; // what the last add took, on this machine at this moment
            for (int step = 0; step < TrialsEach; ++step, ++trial) {
                const int opener = trial % 2;
                const qint64 delayMs = addMs * (10 + 70 * step / TrialsEach) / 100;
                // Both desks wait on their input, so they start the trial together.
                const QByteArray line = QStringLiteral("%1 %2 %3 %4\n").arg(trial).arg(kind).arg(opener).arg(delayMs).toUtf8();
                for (QProcess &desk : desks)
                    desk.write(line);
                for (QProcess &desk : desks)
                    QVERIFY(desk.waitForBytesWritten(30000));
                QList<QByteArray> said[2];
                for (int d = 0; d < 2; ++d) {
                    while (!desks[d].canReadLine())
                        QVERIFY(desks[d].waitForReadyRead(30000));
                    said[d] = desks[d].readLine().trimmed().split(' ');
                    QCOMPARE(said[d].size(), 3);
                    QCOMPARE(said[d][0].toInt(), trial);
                }
                const int adder = 1 - opener;
                addMs = qMax(said[adder][2].toLongLong(), qint64(1));
                if (said[adder][1] != "1")
                    continue; // refused, and said so: nothing to keep
                const QDir dir(run.filePath(QString::number(trial)));
                RecordFile file;
                if (kind == u"entries") {
                    QStringList remarks;
                    if (file.open(dir.filePath(QStringLiteral("a.mdb.财务收入.edb")))) {
                        for (const QVariantList &entry : file.readAll().value_or(QList<QVariantList>()))
                            remarks.append(entry.value(3).toString());
                    }
                    if (!remarks.contains(QStringLiteral("桌%1-%2").arg(adder).arg(trial)))
                        lost.append(QStringLiteral("entry of trial %1 (opened %2 ms later)").arg(trial).arg(delayMs));
                } else if (!file.open(dir.filePath(QStringLiteral("收入类型.edb"))) || file.recordCount() != 1) {
                    lost.append(QStringLiteral("type of trial %1 (opened %2 ms later)").arg(trial).arg(delayMs));
                }
            }
        }
        for (QProcess &desk : desks) {
            desk.closeWriteChannel();
            QVERIFY(desk.waitForFinished(30000));
            QCOMPARE(desk.exitCode(), 0);
        }
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral(", "))));
        // Nothing else is left beside the file made: no half-made file, no journal, no lock.
        const auto filesOf = [&run](int number) {
            return QDir(run.filePath(QString::number(number))).entryList(QDir::Files | QDir::Hidden);
        };
        QCOMPARE(filesOf(0), QStringList{QStringLiteral("a.mdb.财务收入.edb")});
        QCOMPARE(filesOf(TrialsEach), QStringList{QStringLiteral("收入类型.edb")});
    }

    // push takes the entries to the intake and pull brings them back, texts cut to their widths
    // as the entry files keep them.
    void entriesFollowPushAndPull()
    {
        test::TestRunDirectory run;
        const QString file = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(file, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        const QList<QVariantList> income{{QStringLiteral("补考费"), 12.5f, QStringLiteral("2024-03-01"), QStringLiteral("备注").repeated(40)},
                                         {QStringLiteral("其他"), 0.1f, QString(), QString()}};
        QString error;
        QList<LedgerEntry> entries;
        for (const QVariantList &values : income)
            entries.append(LedgerEntry::fromValues(values));
        QVERIFY2(EntryStore::forRegister(file)->fillEmpty(LedgerSide::Income(), entries, &error), qPrintable(error));
        QCOMPARE(entriesOf(file, LedgerSide::Income())[0].remark.size(), 25); // 50 GBK bytes

        const QString intake = test::NewIntakeAddress();
        const test::CliRun push = test::RunCli({QStringLiteral("push"), file, intake});
        QVERIFY2(push.exitCode == 0, qPrintable(push.err));
        QCOMPARE(entriesOf(intake, LedgerSide::Income()), entriesOf(file, LedgerSide::Income()));
        QVERIFY(entriesOf(intake, LedgerSide::Expense()).isEmpty());

        const QString back = run.filePath(QStringLiteral("b.mdb"));
        const test::CliRun pull = test::RunCli({QStringLiteral("pull"), intake, back});
        QVERIFY2(pull.exitCode == 0, qPrintable(pull.err));
        QCOMPARE(entriesOf(back, LedgerSide::Income()), entriesOf(file, LedgerSide::Income()));
    }

    // push and pull killed at random moments: each leaves the whole register (trainees and both
    // sides of the ledger) or nothing that stops it being run again.
    void killedPushAndPullLeaveAllOrNothing()
    {
        test::TestRunDirectory run;
        const QString file = run.filePath(QStringLiteral("a.mdb"));
        QList<QStringList> trainees;
        for (int i = 1; i <= 2000; ++i)
            trainees.append(test::TraineeFields(QString::number(i), QStringLiteral("学员")));
        QVERIFY(test::MakeRegister(file, trainees));
        const QList<LedgerEntry> income{{QStringLiteral("其他"), 12.5f, QStringLiteral("2024-03-01"), QString()}};
        const QList<LedgerEntry> expense{{QStringLiteral("房租"), 3.0f, QString(), QString()}};
        QString error;
        QVERIFY(EntryStore::forRegister(file)->fillEmpty(LedgerSide::Income(), income, &error));
        QVERIFY(EntryStore::forRegister(file)->fillEmpty(LedgerSide::Expense(), expense, &error));
        const auto wholeOrNothing = [&](const QString &copy) {
            const int count = traineeCount(copy);
            if (count < 0)
                return true; // nothing
            return count == 2000 && entriesOf(copy, LedgerSide::Income()) == income
                && entriesOf(copy, LedgerSide::Expense()) == expense;
        };
        // How long a whole push and pull take here, to kill within them.
        QElapsedTimer timer;
        timer.start();
        const QString measured = test::NewIntakeAddress();
        QCOMPARE(test::RunCli({QStringLiteral("push"), file, measured}).exitCode, 0);
        QCOMPARE(test::RunCli({QStringLiteral("pull"), measured, run.filePath(QStringLiteral("measured.mdb"))}).exitCode, 0);
        const int span = int(timer.elapsed()) / 2 + 1;

        QRandomGenerator random(20261215);
        for (int trial = 0; trial < 8; ++trial) {
            const QString intake = test::NewIntakeAddress();
            runAndKill({QStringLiteral("push"), file, intake}, random.bounded(span));
            QVERIFY2(wholeOrNothing(intake), qPrintable(QStringLiteral("push, trial %1").arg(trial)));
            if (traineeCount(intake) < 0)
                QCOMPARE(test::RunCli({QStringLiteral("push"), file, intake}).exitCode, 0);
            QVERIFY(wholeOrNothing(intake) && traineeCount(intake) == 2000);

            const QString pulled = run.filePath(QStringLiteral("p%1.mdb").arg(trial));
            runAndKill({QStringLiteral("pull"), measured, pulled}, random.bounded(span));
            QVERIFY2(wholeOrNothing(pulled), qPrintable(QStringLiteral("pull, trial %1").arg(trial)));
            const bool whole = traineeCount(pulled) == 2000;
            const test::CliRun again = test::RunCli({QStringLiteral("pull"), measured, pulled});
            QVERIFY2(again.exitCode == (whole ? 2 : 0), qPrintable(again.err));
            QVERIFY(wholeOrNothing(pulled) && traineeCount(pulled) == 2000);
        }
        // A retry clears what a killed copy left; only the registers and their entry files remain.
        for (const QString &name : QDir(run.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(name.endsWith(QStringLiteral(".mdb")) || name.endsWith(QStringLiteral(".edb")), qPrintable(name));
    }

    // A damaged entry file is found before anything is written.
    void damagedEntryFileStopsACopyBeforeItBegins()
    {
        test::TestRunDirectory run;
        const QString file = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(file, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        QVERIFY(run.writeFile(QStringLiteral("a.mdb.财务支出.edb"), QByteArray(4096, 'x')));
        const QString intake = test::NewIntakeAddress();
        const test::CliRun push = test::RunCli({QStringLiteral("push"), file, intake});
        QCOMPARE(push.exitCode, 2);
        QCOMPARE(traineeCount(intake), -1);
        QString error;
        QVERIFY(!CopyWholeRegisterToFile(file, run.filePath(QStringLiteral("b.mdb")), &error)); // a backup
        QVERIFY2(error.contains(QStringLiteral("财务支出")), qPrintable(error));
        QCOMPARE(QDir(run.path()).entryList({QStringLiteral("b.mdb*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A side that already holds entries is never filled over.
    void fillingRefusesASideWithEntries_data() { concurrentExpensesNeverGoBelowTheRule_data(); }
    void fillingRefusesASideWithEntries()
    {
        QFETCH(QString, engine);
        test::TestRunDirectory run;
        const QString address = registerWithFees(engine, run, 0);
        const QList<LedgerEntry> one{{QStringLiteral("其他"), 1.0f, QString(), QString()}};
        QString error;
        QVERIFY(EntryStore::forRegister(address)->fillEmpty(LedgerSide::Income(), one, &error));
        QVERIFY(!EntryStore::forRegister(address)->fillEmpty(LedgerSide::Income(), one, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(entriesOf(address, LedgerSide::Income()), one);
    }
};

QTEST_MAIN(TestEntryStore)
#include "test_entry_store.moc"

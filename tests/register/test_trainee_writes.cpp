// Trainee writes of several desks on one register: each desk its own connection (or process),
// on a register file, and on the test server in the run of this test as test_trainee_writes_server.
#include "data/DatabaseConnection.h"
#include "register/StudentFields.h"
#include "register/TraineeWrites.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestServer.h"
#include "support/TestStep.h"

#include <QProcess>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace vanteo;
using Kind = TraineeWriteOutcome::Kind;

// Kind values travel in a test data column, which needs the metatype.
Q_DECLARE_METATYPE(TraineeWriteOutcome::Kind)

namespace {

// Indices into the text lists that TraineeFields and storedTexts use: 1 is 姓名, and 11 is 住址, the
// column that the "null" row sets to null.
constexpr int NameField = 1;
constexpr int AddressField = 11;

// A desk: its own connection to the register.
struct Desk
{
    // The connection is declared before writes so that it is built first, since writes is
    // initialised with a reference to it.
    DatabaseConnection connection;
    TraineeWrites writes{connection};
    explicit Desk(const QString &path) { TEST_SETUP(connection.open(path)); }
};

// What each desk printed, line by line, after all of them started at once.
QList<QStringList> RunDesks(const QList<QStringList> &deskArguments)
{
    // Every process is started before any is waited on, so the desks run side by side.
    std::vector<std::unique_ptr<QProcess>> desks;
    for (const QStringList &arguments : deskArguments) {
        desks.push_back(std::make_unique<QProcess>());
        desks.back()->start(QStringLiteral(TRAINEE_ADDER), arguments);
    }
    // Handshake: each desk prints "ready" once it is set up and then waits. "go" goes to all of
    // them only after every desk is ready, so they begin writing as close together as possible. A
    // desk that is not ready makes the result empty, and the callers' size check turns that into a
    // failure.
    for (auto &desk : desks) {
        desk->waitForStarted();
        // waitForReadyRead can return with only part of a line, so the loop waits until a whole
        // line arrives or the process ends.
        while (!desk->canReadLine() && desk->state() == QProcess::Running)
            desk->waitForReadyRead(60000);
        if (desk->readLine().trimmed() != "ready")
            return {};
    }
    for (auto &desk : desks)
        desk->write("go\n");
    QList<QStringList> lines;
    for (auto &desk : desks) {
        // A desk that times out or exits with a non-zero code also makes the whole result empty.
        if (!desk->waitForFinished(120000) || desk->exitCode() != 0)
            return {};
        // Each desk's output is split into lines with blank lines dropped. The list keeps the
        // order of deskArguments.
        lines.append(QString::fromUtf8(desk->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts));
    }
    return lines;
}

} // namespace

class TestTraineeWrites : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestRunDirectory> m_run;
    // The path of the register made by the latest makeRegister call.
    QString m_path;

    // A register holding the given trainees, on the engine of this run.
    bool makeRegister(const QList<QStringList> &trainees)
    {
        // Each call gets a fresh run directory that replaces the previous one, so every data row
        // starts on its own register.
        m_run = std::make_unique<test::TestRunDirectory>();
        m_path = test::ScenarioRegister(*m_run, QStringLiteral("a.mdb"));
        return test::MakeRegister(m_path, trainees);
    }

private Q_SLOTS:
    // Desk A showed the record; desk B then does something to it; A saves.
    void modifyGoesThroughOnlyOnWhatWasShown_data()
    {
        QTest::addColumn<QString>("otherDesk");
        QTest::addColumn<Kind>("expected");
        QTest::addColumn<QStringList>("storedNames");
        // An empty otherDesk means no other desk acts. storedNames is the whole 姓名 column after
        // A's save.
        QTest::newRow("nobody else") << "" << Kind::Done << QStringList{"甲改"};
        QTest::newRow("changed by B") << "modify" << Kind::ChangedElsewhere << QStringList{"乙"};
        QTest::newRow("deleted by B") << "delete" << Kind::DeletedElsewhere << QStringList{};
        // An old record holding NULL shows an empty text and stays editable.
        QTest::newRow("NULL shown as empty") << "null" << Kind::Done << QStringList{"甲改"};
    }
    // A's modify passes both the shown texts and the edited ones, and it is written only when the
    // stored record still matches what was shown. In "changed by B" A's edit is refused and 乙
    // stays.
    void modifyGoesThroughOnlyOnWhatWasShown()
    {
        QFETCH(QString, otherDesk);
        QFETCH(Kind, expected);
        QFETCH(QStringList, storedNames);
        QVERIFY(makeRegister({test::TraineeFields("1", "甲")}));
        Desk a(m_path), b(m_path);
        if (otherDesk == u"null")
            QVERIFY(b.connection.execute(QStringLiteral("update 学员管理 set 住址 = null, 备注 = null")));
        const QStringList shown = a.writes.storedTexts(1).value();
        if (otherDesk == u"modify") {
            QStringList changed = shown;
            changed[NameField] = QStringLiteral("乙");
            QCOMPARE(b.writes.modify(1, shown, changed).kind, Kind::Done);
        } else if (otherDesk == u"delete") {
            QCOMPARE(b.writes.remove(1, shown).kind, Kind::Done);
        }

        QStringList edited = shown;
        edited[NameField] = QStringLiteral("甲改");
        edited[AddressField] = QStringLiteral("新地址");
        const TraineeWriteOutcome outcome = a.writes.modify(1, shown, edited);
        QCOMPARE(outcome.kind, expected);
        QCOMPARE(test::StoredColumn(m_path, QStringLiteral("姓名")), storedNames);
        if (expected == Kind::ChangedElsewhere) {
            // ChangedElsewhere carries the record as it stands now, the same texts that B reads.
            // A's new address was not written either.
            QCOMPARE(outcome.currentTexts, b.writes.storedTexts(1).value());
            QCOMPARE(test::StoredColumn(m_path, QStringLiteral("住址")), QStringList{QString()});
            // Shown again as it is now, the record takes A's change.
            QCOMPARE(a.writes.modify(1, outcome.currentTexts, edited).kind, Kind::Done);
            QCOMPARE(test::StoredColumn(m_path, QStringLiteral("姓名")), QStringList{"甲改"});
        }
        // No transaction is left open: B writes on.
        QCOMPARE(b.writes.add(test::TraineeFields("2", "丙")).kind, Kind::Done);
    }

    // In "changed by B" A's delete is refused, so both rows remain, with B's name change kept.
    void deleteGoesThroughOnlyOnWhatWasShown_data()
    {
        QTest::addColumn<QString>("otherDesk");
        QTest::addColumn<Kind>("expected");
        QTest::addColumn<QStringList>("storedNames");
        QTest::newRow("nobody else") << "" << Kind::Done << QStringList{"乙"};
        QTest::newRow("changed by B") << "modify" << Kind::ChangedElsewhere << QStringList{"甲改", "乙"};
        QTest::newRow("deleted by B") << "delete" << Kind::DeletedElsewhere << QStringList{"乙"};
    }
    void deleteGoesThroughOnlyOnWhatWasShown()
    {
        QFETCH(QString, otherDesk);
        QFETCH(Kind, expected);
        QFETCH(QStringList, storedNames);
        // Old registers may hold one number twice; the record goes by its 编号 alone.
        QVERIFY(makeRegister({test::TraineeFields("5", "甲"), test::TraineeFields("5", "乙")}));
        Desk a(m_path), b(m_path);
        // Record id 1 is the 甲 row. The other row, which has the same number 5, stays in every
        // case, as the name lists show.
        const QStringList shown = a.writes.storedTexts(1).value();
        if (otherDesk == u"modify") {
            QStringList changed = shown;
            changed[NameField] = QStringLiteral("甲改");
            QCOMPARE(b.writes.modify(1, shown, changed).kind, Kind::Done);
        } else if (otherDesk == u"delete") {
            QCOMPARE(b.writes.remove(1, shown).kind, Kind::Done);
        }
        QCOMPARE(a.writes.remove(1, shown).kind, expected);
        QCOMPARE(test::StoredColumn(m_path, QStringLiteral("姓名")), storedNames);
    }

    // An empty proposed value means the clerk typed the number, and a taken number is refused.
    // When the form proposed 101 and it is taken, the add moves on to a free number: with 101 and
    // 102 stored, the trainee gets 103.
    void addTakenNumber_data()
    {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<Kind>("expected");
        QTest::addColumn<QStringList>("storedNumbers");
        QTest::newRow("typed by the clerk") << "" << Kind::NumberExists << QStringList{"101", "102"};
        QTest::newRow("proposed by the form") << "101" << Kind::Done << QStringList{"101", "102", "103"};
    }
    void addTakenNumber()
    {
        QFETCH(QString, proposed);
        QFETCH(Kind, expected);
        QFETCH(QStringList, storedNumbers);
        QVERIFY(makeRegister({test::TraineeFields("101", "甲"), test::TraineeFields("102", "乙")}));
        Desk a(m_path);
        const TraineeWriteOutcome outcome = a.writes.add(test::TraineeFields("101", "丙"), proposed);
        QCOMPARE(outcome.kind, expected);
        QCOMPARE(test::StoredColumn(m_path, QStringLiteral("学员编号")), storedNumbers);
        if (expected == Kind::Done) {
            // outcome.number is the number actually stored, and recordId leads to the new row.
            QCOMPARE(outcome.number, QStringLiteral("103"));
            QCOMPARE(a.writes.storedTexts(outcome.recordId).value().value(NameField), QStringLiteral("丙"));
        }
    }

    // 51 characters is one over the name's 50-character limit. The add fails with a message,
    // leaves the register as it was, and the connection takes the next add.
    void failedWriteSaysWhyAndKeepsTheRegister()
    {
        QVERIFY(makeRegister({test::TraineeFields("1", "甲")}));
        Desk a(m_path);
        QStringList overlong = test::TraineeFields("2", QString(51, u'名'));
        const TraineeWriteOutcome outcome = a.writes.add(overlong);
        QCOMPARE(outcome.kind, Kind::Failed);
        QVERIFY(!outcome.error.isEmpty());
        QCOMPARE(test::StoredColumn(m_path, QStringLiteral("学员编号")), QStringList{"1"});
        QCOMPARE(a.writes.add(test::TraineeFields("2", "乙")).kind, Kind::Done);
    }

    // Several desks (processes) at once, each adding the same numbers, each in an order of its
    // own so that desks meet on a number now and then: every number is added by one desk, and
    // the others are told it exists.
    void raceForTheSameNumbersAddsEachOnce()
    {
        // Every desk adds the numbers 1..200 in its "shuffled" order, and its index goes along as
        // an argument.
        constexpr int Desks = 4, Adds = 200;
        QVERIFY(makeRegister({}));
        QList<QStringList> desks;
        for (int i = 0; i < Desks; ++i)
            desks.append({m_path, QStringLiteral("shuffled"), QString::number(i + 1), QString::number(Adds)});
        const QList<QStringList> printed = RunDesks(desks);
        QCOMPARE(printed.size(), Desks);
        QStringList outcomes;
        for (const QStringList &lines : printed)
            outcomes += lines;
        // Each number is stored once. Of 4 × 200 = 800 attempts, 200 succeed, so 600 lines say
        // "exists".
        QCOMPARE(outcomes.count(QStringLiteral("exists")), (Desks - 1) * Adds);
        QStringList stored = test::StoredColumn(m_path, QStringLiteral("学员编号"));
        // The numbers are read back as text. Sorting by their integer value puts "9" before "10"
        // for the comparison with 1..200.
        std::sort(stored.begin(), stored.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QStringList expected;
        for (int n = 1; n <= Adds; ++n)
            expected.append(QString::number(n));
        QCOMPARE(stored, expected);
    }

    void raceOfDistinctAndProposedNumbersKeepsEveryRowOnce_data()
    {
        QTest::addColumn<bool>("proposed");
        QTest::newRow("distinct numbers") << false;
        QTest::newRow("each takes the proposed number") << true;
    }
    void raceOfDistinctAndProposedNumbersKeepsEveryRowOnce()
    {
        QFETCH(bool, proposed);
        constexpr int Desks = 4, Adds = 25;
        QVERIFY(makeRegister({}));
        QList<QStringList> desks;
        for (int i = 0; i < Desks; ++i) {
            // In "from" mode desk i adds Adds consecutive numbers from 1 + i*Adds, so desk 0 adds
            // 1–25 and desk 3 adds 76–100, with no overlap. In "proposed" mode the desks all take
            // proposed numbers and so meet on the same ones, yet every add must still succeed.
            desks.append(proposed ? QStringList{m_path, QStringLiteral("proposed"), QString::number(Adds)}
                                  : QStringList{m_path, QStringLiteral("from"), QString::number(1 + i * Adds), QString::number(Adds)});
        }
        const QList<QStringList> printed = RunDesks(desks);
        QCOMPARE(printed.size(), Desks);
        for (const QStringList &lines : printed) {
            // Every line begins with "added": no desk was told a number exists or saw a failure.
            QCOMPARE(lines.size(), Adds);
            for (const QString &line : lines)
                QVERIFY2(line.startsWith(u"added "), qPrintable(line));
        }
        const QStringList stored = test::StoredColumn(m_path, QStringLiteral("学员编号"));
        QSet<QString> expected;
        for (int n = 1; n <= Desks * Adds; ++n)
            expected.insert(QString::number(n));
        // The size check together with the set comparison catches duplicates, which a set alone
        // would hide.
        QCOMPARE(stored.size(), Desks * Adds);
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()), expected);
    }
};

QTEST_GUILESS_MAIN(TestTraineeWrites)
#include "test_trainee_writes.moc"

// The test helpers stop a case at their first failure: a helper that fails returns false into the
// case's QVERIFY, and a fixture that cannot be set up ends the program, so no case goes on past
// a failed step. Each probe runs in a child process of this program, whose output is checked.
#include "support/OutsideAccess.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestStep.h"

#include <QProcess>
#include <QTest>

using namespace vanteo;

namespace {

const char *const ProbeVariable = "VANTEO_TEST_STEP_PROBE";
const char *const WentOn = "went on past the failed step";

struct BrokenFixture
{
    BrokenFixture() { TEST_SETUP(test::MakeRegister(run.filePath(QStringLiteral("没有的文件夹/a.mdb")))); }
    test::TestRunDirectory run;
};

} // namespace

class TestTestSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Run only as the child process, with the probe named in the environment.
    void probe()
    {
        const QByteArray which = qgetenv(ProbeVariable);
        if (which.isEmpty())
            QSKIP("runs only as the child of failedStepsStopTheCase");
        test::TestRunDirectory run;
        const QString missing = run.filePath(QStringLiteral("没有的文件夹/a.mdb"));
        if (which == "writeFile")
            QVERIFY(run.writeFile(QStringLiteral("没有的文件夹/x.csv"), "x"));
        else if (which == "MakeRegister")
            QVERIFY(test::MakeRegister(missing));
        else if (which == "AddTrainees")
            QVERIFY(test::AddTrainees(missing, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        else if (which == "RunOutside")
            QVERIFY(test::RunOutside(run.filePath(QStringLiteral("a.mdb")), {QStringLiteral("no such statement")}));
        else if (which == "fixture")
            BrokenFixture fixture;
        qInfo("%s", WentOn);
    }

    void failedStepsStopTheCase_data()
    {
        QTest::addColumn<QByteArray>("probe");
        QTest::addColumn<QString>("failure");
        QTest::newRow("writeFile") << QByteArray("writeFile") << QStringLiteral("没有的文件夹/x.csv");
        QTest::newRow("MakeRegister") << QByteArray("MakeRegister") << QStringLiteral("a.mdb");
        QTest::newRow("AddTrainees") << QByteArray("AddTrainees") << QStringLiteral("connection.open(path)");
        QTest::newRow("RunOutside") << QByteArray("RunOutside") << QStringLiteral("query.exec(statement)");
        QTest::newRow("fixture") << QByteArray("fixture") << QStringLiteral("the fixture could not be set up");
    }

    void failedStepsStopTheCase()
    {
        QFETCH(QByteArray, probe);
        QFETCH(QString, failure);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ProbeVariable), QString::fromLatin1(probe));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("probe")});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("FAIL!")) && output.contains(failure), qPrintable(output));
        QVERIFY2(!output.contains(QString::fromLatin1(WentOn)), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestTestSteps)
#include "test_test_steps.moc"

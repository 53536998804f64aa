// A register written by a process that is killed at random moments, many times over: the file
// always opens, keeps every trainee whose add had returned, and no trainee is half written.
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

using namespace vanteo;

class TestRegisterCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void traineesSurviveAKilledWriter()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator rng(seed);
        qInfo("seed %u", seed);

        int confirmed = 0;
        for (int round = 0; round < 20; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(CRASH_REGISTER_WRITER), {path});
            QVERIFY(writer.waitForStarted());
            // Killed once it has confirmed a few more trainees, however slow the machine: the
            // kill then lands anywhere in the commit of the next one. Every fourth round it is
            // killed as soon as it has started.
            const int wanted = round % 4 == 0 ? 0 : int(rng.bounded(1, 6));
            QByteArray out;
            while (out.count('\n') < wanted) {
                QVERIFY2(writer.waitForReadyRead(-1), writer.readAllStandardError().constData());
                out += writer.readAllStandardOutput();
            }
            if (rng.bounded(2))
                QThread::usleep(rng.bounded(20000));
            writer.kill();
            QVERIFY(writer.waitForFinished());
            out += writer.readAllStandardOutput();
            for (const QByteArray &line : out.left(out.lastIndexOf('\n') + 1).split('\n')) {
                if (!line.isEmpty())
                    confirmed = std::max(confirmed, line.toInt());
            }

            DatabaseConnection connection;
            QVERIFY2(connection.open(path), qPrintable(QStringLiteral("round %1").arg(round)));
            RecordSet records(connection);
            QVERIFY(records.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
            QVERIFY2(records.recordCount() >= confirmed,
                     qPrintable(QStringLiteral("round %1: %2 of %3").arg(round).arg(records.recordCount()).arg(confirmed)));
            for (int n = 1; !records.atEnd(); ++n, records.moveNext()) {
                QCOMPARE(records.field(1), QString::number(n));
                QCOMPARE(records.field(2), QStringLiteral("学员%1").arg(n));
                QCOMPARE(records.field(29), QStringLiteral("字段28"));
            }
        }
        qInfo("%d trainees confirmed", confirmed);
        QVERIFY(confirmed > 0);
    }
};

QTEST_GUILESS_MAIN(TestRegisterCrash)
#include "test_register_crash.moc"

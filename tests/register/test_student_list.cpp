// The trainee list page on registers that are fine, empty or damaged.
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "lists/ReportListModel.h"
#include "register/StudentListPage.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace vanteo;

Q_DECLARE_METATYPE(vanteo::RegisterStatistics)

class TestStudentList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void damagedRegisterLeavesTheListEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray noise(20000, Qt::Uninitialized);
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("random bytes") << noise;
        QTest::newRow("empty file") << QByteArray();
    }

    void damagedRegisterLeavesTheListEmpty()
    {
        QFETCH(QByteArray, bytes);
        test::TestRunDirectory run;
        run.writeFile(QStringLiteral("x.mdb"), bytes);
        DatabaseConnection connection;
        RecordSet records(connection);
        connection.open(run.filePath(QStringLiteral("x.mdb")));
        StudentListPage page(connection, records);
        QSignalSpy shown(&page, &StudentListPage::statisticsShown);
        page.loadStudentList();
        QCOMPARE(page.model()->rowCount(), 0);
        QCOMPARE(shown.size(), 1);
        const auto statistics = shown[0][0].value<RegisterStatistics>();
        QCOMPARE(statistics.count, -1);
        QCOMPARE(statistics.fee, 0);
        QCOMPARE(statistics.misc, 0);

        QFile file(run.filePath(QStringLiteral("x.mdb")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    void emptyRegisterListsNothing()
    {
        test::TestRunDirectory run;
        test::MakeRegister(run.filePath(QStringLiteral("a.mdb")));
        DatabaseConnection connection;
        RecordSet records(connection);
        connection.open(run.filePath(QStringLiteral("a.mdb")));
        StudentListPage page(connection, records);
        QSignalSpy shown(&page, &StudentListPage::statisticsShown);
        page.loadStudentList();
        QCOMPARE(page.model()->rowCount(), 0);
        QCOMPARE(shown[0][0].value<RegisterStatistics>().count, 0);
        QVERIFY(!records.isOpen());
    }
};

QTEST_MAIN(TestStudentList)
#include "test_student_list.moc"

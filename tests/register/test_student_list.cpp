// The trainee list page on registers that are fine, empty or damaged.
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "lists/RecordListModel.h"
#include "register/StudentFields.h"
#include "register/StudentListPage.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace vanteo;

// RegisterStatistics is the first argument of statisticsShown; declaring it as a metatype lets
// QSignalSpy keep it in a QVariant and value<RegisterStatistics>() read it back.
Q_DECLARE_METATYPE(vanteo::RegisterStatistics)

class TestStudentList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two unreadable registers: 20000 bytes made by a fixed formula, so every run feeds the same
    // content, and a file of zero length.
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
        QVERIFY(run.writeFile(QStringLiteral("x.mdb"), bytes));
        DatabaseConnection connection;
        RecordSet records(connection);
        // The result of open is left unchecked, because with these bytes it may fail, and the page
        // has to cope either way.
        connection.open(run.filePath(QStringLiteral("x.mdb")));
        StudentListPage page(connection, records);
        QSignalSpy shown(&page, &StudentListPage::statisticsShown);
        page.loadStudentList();
        QCOMPARE(page.model()->rowCount(), 0);
        // An unreadable register still gives exactly one statistics signal. A count of -1 with
        // zero fee and misc marks it, unlike an empty register, whose count is 0.
        QCOMPARE(shown.size(), 1);
        const auto statistics = shown[0][0].value<RegisterStatistics>();
        QCOMPARE(statistics.count, -1);
        QCOMPARE(statistics.fee, 0);
        QCOMPARE(statistics.misc, 0);

        // Reading the file back shows that opening and listing left the damaged bytes exactly as
        // they were.
        QFile file(run.filePath(QStringLiteral("x.mdb")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    void emptyRegisterListsNothing()
    {
        test::TestRunDirectory run;
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("a.mdb"))));
        DatabaseConnection connection;
        RecordSet records(connection);
        connection.open(run.filePath(QStringLiteral("a.mdb")));
        StudentListPage page(connection, records);
        QSignalSpy shown(&page, &StudentListPage::statisticsShown);
        page.loadStudentList();
        QCOMPARE(page.model()->rowCount(), 0);
        QCOMPARE(shown[0][0].value<RegisterStatistics>().count, 0);
        // The record set is closed once loading ends, even when there were no rows to read.
        QVERIFY(!records.isOpen());
    }

    void longRegisterShowsItsFirstRowsBeforeTheRest()
    {
        // More rows than the first screen and one further step, so that the fill goes on twice.
        const int total = StudentListPage::FirstScreenRows + StudentListPage::RowsPerStep + 500;
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        DatabaseConnection connection;
        QVERIFY(connection.open(path));
        // The recursive query makes the rows 1..total in one statement with a single bound
        // parameter. Row i gets the name 学员i, a fee of i % 100 and 3 for 学杂费; row 250, for
        // example, has a fee of 50.
        QVERIFY(connection.execute(QStringLiteral(
            "insert into 学员管理 (学员编号, 姓名, 交费金额, 学杂费) "
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
            "select i, '学员' || i, i % 100, 3 from n"), {total}));
        // The expected fee total, computed the same way: rows 99, 100 and 101 add 99 + 0 + 1.
        qint64 fees = 0;
        for (int i = 1; i <= total; ++i)
            fees += i % 100;

        RecordSet records(connection);
        StudentListPage page(connection, records);
        QSignalSpy shown(&page, &StudentListPage::statisticsShown);
        page.loadStudentList();
        // Straight after loadStudentList returns, before any event loop turn, the model holds only
        // the first screen and no totals have been sent.
        QCOMPARE(page.model()->rowCount(), StudentListPage::FirstScreenRows);
        QCOMPARE(page.model()->cellText(0, 1), QStringLiteral("学员1"));
        QCOMPARE(shown.size(), 0);

        // QTRY_COMPARE runs the event loop until the signal comes, which lets the remaining steps
        // of the fill run. The totals are sent once, after the last row.
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(page.model()->rowCount(), total);
        // Column 0 holds the number. The last row has the number total, so the rows keep the order
        // in which they were inserted.
        QCOMPARE(page.model()->cellText(total - 1, 0), QString::number(total));
        const auto statistics = shown[0][0].value<RegisterStatistics>();
        QCOMPARE(statistics.count, total);
        QCOMPARE(statistics.fee, fees);
        QCOMPARE(statistics.misc, 3 * total);
        QVERIFY(!records.isOpen());
    }

    void wholeListWorkDoesNotWaitForTheFill()
    {
        // Whatever needs every row reads the rest at once; the totals come once, whole.
        const int total = StudentListPage::FirstScreenRows + 10;
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        DatabaseConnection connection;
        QVERIFY(connection.open(path));
        QVERIFY(connection.execute(QStringLiteral(
            "insert into 学员管理 (学员编号, 姓名) "
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) select i, '学员' || i from n"), {total}));
        RecordSet records(connection);
        StudentListPage page(connection, records);
        QSignalSpy shown(&page, &StudentListPage::statisticsShown);
        page.loadStudentList();
        // Asking for the row of the last record reads every remaining row at once. The totals have
        // therefore been sent before this returns, with no turn of the event loop.
        QCOMPARE(page.model()->rowOfRecord(total), total - 1);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].value<RegisterStatistics>().count, total);
        // A second fill gives up the first one's read instead of finishing it.
        page.loadStudentList();
        // A third call straight after the second. Once the loop runs, only one more statistics
        // signal arrives (two in all), and the model holds total rows, not a doubled list.
        page.loadStudentList();
        QTRY_COMPARE(shown.size(), 2);
        QCOMPARE(page.model()->rowCount(), total);
        QCOMPARE(shown[1][0].value<RegisterStatistics>().count, total);
    }

    // The field numbers index the TraineeFields list: 1 is 姓名, 16 shows as 出证时间 and 28 as 备注. The
    // message names the field, its limit and the current length.
    void overlongFieldsAreNamedWithTheirLimit_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // At exactly the limit OverlongFieldMessage returns no value, which value_or turns into
        // the empty expected message.
        QTest::newRow("name at its limit") << 1 << QString(50, u'长') << QString();
        QTest::newRow("name over") << 1 << QString(51, u'长') << QStringLiteral("姓名最多50个字，现在是51个字，请改短后再保存.");
        // The register counts characters: 50 emoji fit though they take 100 UTF-16 units.
        QTest::newRow("emoji count once") << 1 << QString(50, u'x').replace(u"x"_qs, u"😀"_qs) << QString();
        // The message uses the form's label for field 16, and it counts 60 characters as 现在是60个字.
        QTest::newRow("label as on the form") << 16 << QString(60, u'1') << QStringLiteral("出证时间最多50个字，现在是60个字，请改短后再保存.");
        QTest::newRow("remark at its limit") << 28 << QString(255, u'备') << QString();
        QTest::newRow("remark over") << 28 << QString(256, u'备') << QStringLiteral("备注最多255个字，现在是256个字，请改短后再保存.");
    }

    void overlongFieldsAreNamedWithTheirLimit()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QStringList texts = test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"));
        texts[field] = text;
        QCOMPARE(OverlongFieldMessage(texts).value_or(QString()), message);
    }
};

QTEST_MAIN(TestStudentList)
#include "test_student_list.moc"

// The register snapshot: values in pages that never move, sums taken while reading, and a
// record set that reads its first rows, then the rest.

#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "data/RowReader.h"
#include "data/SnapshotRows.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"

#include <QTest>

using namespace vanteo;
using namespace Qt::StringLiterals;

// Each private slot is one QTest case; a slot ending in _data fills the rows of a table that its
// namesake runs once per row, reading them with QFETCH.
class TestSnapshotRows : public QObject
{
    Q_OBJECT

private slots:
    // The reader's own UTF-8 decoding, with its fast path for ASCII runs.
    void decodesUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Rows made by this helper are valid UTF-8, so Qt's own decoder gives the expected text;
        // the rows after it spell their expected text out because each holds bytes that must turn
        // into U+FFFD.
        const auto same = [](const char *name, const QByteArray &bytes) {
            QTest::newRow(name) << bytes << QString::fromUtf8(bytes);
        };
        same("short ascii", "2019");
        same("ascii of eight", "20190102");
        same("ascii runs past eight", "440150197009191513 and then some more ascii");
        same("ascii then chinese", "2019-01-02深圳市宝安区新港西路25号");
        same("chinese then ascii run", "张教练ABCDEFGHIJKLMNOPQ");
        same("four-byte character", "a\xF0\x9F\x98\x80" "bcdefghij");
        same("empty", "");
        // The eight ASCII bytes go through the fast path, then two bytes of a sequence cut off by
        // the end of input give a single U+FFFD, not one per byte.
        QTest::newRow("lone lead byte at the end") << QByteArray("12345678\xE5\xAD") << u"12345678\uFFFD"_s;
        QTest::newRow("over-long zero") << QByteArray("a\xC0\x80" "b") << u"a\uFFFDb"_s;
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80z") << u"\uFFFDz"_s;
        QTest::newRow("over-long three-byte") << QByteArray("a\xE0\x80\x80" "b") << u"a\uFFFDb"_s;
        QTest::newRow("surrogate inside chinese") << QByteArray("张\xED\xA0\x80李四") << u"张\uFFFD李四"_s;
        // The ASCII byte ends the unfinished three-byte sequence and is decoded itself, so the two
        // lead bytes yield one U+FFFD followed by "abc".
        QTest::newRow("three-byte cut by ascii") << QByteArray("\xE4\xB8" "abc") << u"\uFFFDabc"_s;
        QTest::newRow("stray continuation") << QByteArray("\x80" "abcdefgh") << u"\uFFFDabcdefgh"_s;
    }

    void decodesUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // Each input byte yields at most one UTF-16 unit, so the input's size plus eight units is
        // room enough; the '#' fill makes any unit left unwritten before end show up in the
        // comparison.
        std::vector<char16_t> out(std::size_t(bytes.size()) + 8, u'#');
        // DecodeUtf8 returns the position just past the last unit it wrote, so end - out.data() is
        // the decoded length.
        const char16_t *end = DecodeUtf8(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(), out.data());
        QCOMPARE(QStringView(out.data(), end - out.data()).toString(), text);
    }

    void valuesStayWhereTheyAreAsPagesFill()
    {
        // 3,000 rows of about 700 units fill several pages; one row is larger than a page.
        SnapshotRows rows({u"a"_s, u"b"_s});
        const QString wide(700, u'宽');
        const QString huge((1 << 20) + 5, u'x');
        QStringView first;
        for (int r = 0; r < 3000; ++r) {
            const QString number = QString::number(r);
            const QString &text = r == 1500 ? huge : wide;
            // beginRow is told the row's total UTF-16 size before its values come: for row 12 that
            // is 2 + 700 = 702, for row 1500 it is 4 + 1048581.
            rows.beginRow(number.size() + text.size());
            rows.appendValue(number);
            rows.appendValue(text);
            rows.endRow();
            if (r == 0)
                first = rows.value(0, 1);
        }
        QCOMPARE(rows.rowCount(), 3000);
        // The same utf16() pointer after every page has filled shows the value was never moved or
        // copied.
        QCOMPARE(rows.value(0, 1).utf16(), first.utf16());
        for (int r : {0, 1, 1499, 1500, 1501, 2999}) {
            QCOMPARE(rows.value(r, 0), QString::number(r));
            QCOMPARE(rows.value(r, 1), r == 1500 ? huge : wide);
        }
        QVERIFY(rows.value(3000, 0).isNull());
        QVERIFY(rows.value(0, 2).isNull());
        // A whole row at once gives the same views, a wide row's too.
        QStringView values[2];
        for (int r : {1499, 1500}) {
            // rowValues fills one view per column, so values must hold as many entries as the
            // snapshot has columns, two here.
            rows.rowValues(r, values);
            QCOMPARE(values[0].utf16(), rows.value(r, 0).utf16());
            QCOMPARE(values[1].utf16(), rows.value(r, 1).utf16());
            QCOMPARE(values[1].size(), rows.value(r, 1).size());
        }
    }

    void manyRowsKeepTheirValues()
    {
        // More rows than one block of row starts holds, short rows and empty values among them.
        SnapshotRows rows({u"a"_s, u"b"_s, u"c"_s});
        const int count = 40000;
        for (int r = 0; r < count; ++r) {
            const QString number = QString::number(r);
            // The size given covers an odd row's two copies of the number exactly; even rows
            // append one copy and so use less than they announced.
            rows.beginRow(2 * number.size());
            rows.appendValue(number);
            rows.appendValue(QString());
            // Even rows end after two values, and their third column then reads as empty.
            if (r % 2)
                rows.appendValue(number);
            rows.endRow();
        }
        for (int r : {0, 16383, 16384, 32768, count - 1}) {
            QCOMPARE(rows.value(r, 0), QString::number(r));
            QVERIFY(rows.value(r, 1).isEmpty());
            QCOMPARE(rows.value(r, 2), r % 2 ? QString::number(r) : QString());
        }
    }

    void sumsCountRowsReadBeforeAndAfter()
    {
        SnapshotRows rows({u"id"_s, u"fee"_s});
        const auto add = [&rows](const QString &fee) {
            rows.beginRow(1 + fee.size());
            rows.appendValue(u"1"_s);
            rows.appendValue(fee);
            rows.endRow();
        };
        add(u"100"_s);
        add(u" 20元"_s);
        // Summing starts after two rows but counts them too: 100, plus 20 from " 20元", plus -5,
        // with the empty and "abc" fees adding nothing, gives 115.
        rows.sumFields({1});
        add(u"-5"_s);
        add(QString());
        add(u"abc"_s);
        QCOMPARE(rows.fieldSum(1), 115);
        // Column 0 was never asked for, so its sum stays 0 though each row holds "1".
        QCOMPARE(rows.fieldSum(0), 0);
    }

    void recordSetReadsFirstRowsThenTheRest()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(u"a.mdb"_s);
        QList<QStringList> trainees;
        for (int i = 1; i <= 10; ++i)
            trainees << test::TraineeFields(QString::number(i), u"学员%1"_s.arg(i));
        QVERIFY(test::MakeRegister(path, trainees));
        DatabaseConnection connection;
        QVERIFY(connection.open(path));
        RecordSet records(connection);

        // Only the first four rows are read now; the shared pointer lets the caller keep the very
        // snapshot that later reads append to.
        QVERIFY(records.openFirstRows(u"学员管理"_s, RecordSet::Source::Table, {}, 4));
        const std::shared_ptr<const SnapshotRows> shown = records.snapshot();
        QCOMPARE(records.recordCount(), 4);
        QVERIFY(!records.isComplete());
        records.readMoreRows(3);
        // readMoreRows appends to the SnapshotRows object already handed out, so the earlier
        // pointer sees 4 + 3 = 7 rows.
        QCOMPARE(shown->rowCount(), 7);

        // Opening the set anew first reads the rest into the snapshot handed out.
        QVERIFY(records.open(u"select count(*) from 学员管理"_s, RecordSet::Source::Statement));
        // All ten rows, 7 + 3, are now in the old snapshot, which is marked Done; column 2 of row
        // 9 holds the tenth trainee's name.
        QCOMPARE(shown->rowCount(), 10);
        QCOMPARE(shown->state(), SnapshotRows::State::Done);
        QCOMPARE(shown->value(9, 2), u"学员10"_s);
        QCOMPARE(records.field(0), u"10"_s);

        // Closing gives the read up.
        QVERIFY(records.openFirstRows(u"学员管理"_s, RecordSet::Source::Table, {}, 2));
        const std::shared_ptr<const SnapshotRows> stopped = records.snapshot();
        records.close();
        // The snapshot closed while partly read is marked Stopped and keeps the two rows it had.
        QCOMPARE(stopped->state(), SnapshotRows::State::Stopped);
        QCOMPARE(stopped->rowCount(), 2);
    }
};

QTEST_MAIN(TestSnapshotRows)
#include "test_snapshot_rows.moc"

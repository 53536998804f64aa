// The ledger of a register file: its entry files beside the register, the type files of the run
// directory, files of older versions, and damaged or locked files, on the real main window.
#include "ledger/LedgerFiles.h"
#include "ledger/RecordFile.h"
#include "support/MainWindowSession.h"
#include "LedgerSession.h"
#include "support/OutsideAccess.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "ui/MessageBox.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace vanteo;

namespace {

void writeTypes(const QString &path, const QString &field, const QStringList &names)
{
    QVERIFY(RecordFile::create(path, TypeFileFields(field)));
    RecordFile file;
    QVERIFY(file.open(path));
    for (const QString &name : names)
        QVERIFY(file.appendRecord({name}));
}

void writeEntries(const QString &path, const LedgerSide &side, const QList<QVariantList> &entries)
{
    QVERIFY(RecordFile::create(path, side.entryFields));
    RecordFile file;
    QVERIFY(file.open(path));
    for (const QVariantList &entry : entries)
        QVERIFY(file.appendRecord(entry));
}

QList<QVariantList> stored(const QString &path)
{
    RecordFile file;
    if (!file.open(path))
        return {};
    return file.readAll().value_or(QList<QVariantList>());
}

// The entry file a register keeps beside it: "a.mdb" → "a.mdb.财务收入.edb".
QString entryFile(const test::TestRunDirectory &run, const QString &registerName, bool income)
{
    // Picks the income suffix when income is true and the expense suffix otherwise; any other
    // register name gets the same suffixes appended.
    return run.filePath(registerName + (income ? QStringLiteral(".财务收入.edb") : QStringLiteral(".财务支出.edb")));
}

// Overwrites the last page of an SQLite file, which holds records once the file has grown.
void damageLastPage(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(18);
    // The SQLite header stores the page size as a big-endian 16-bit number at offsets 16 and 17,
    // where the value 1 stands for 65536 because that size does not fit in 16 bits.
    const int pageSize = (quint8(header[16]) << 8 | quint8(header[17])) == 1 ? 65536 : (quint8(header[16]) << 8 | quint8(header[17]));
    // With 4096-byte pages the file must be at least 16384 bytes long, and bytes 4096 short of the
    // end through the end are overwritten; four pages keep the overwritten page away from the
    // header and schema pages.
    QVERIFY(file.size() >= 4 * pageSize);
    QVERIFY(file.seek(file.size() - pageSize));
    QCOMPARE(file.write(QByteArray(pageSize, '\xA5')), qint64(pageSize));
}

// Holds a read transaction on a file, as another program reading it would, so that writers
// wait for it and give up.
struct ReadLock
{
    // begin alone takes no lock in SQLite; the select that follows takes the shared read lock, and
    // the open transaction keeps it until the destructor rolls back.
    explicit ReadLock(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("begin")));
        QVERIFY(query.exec(QStringLiteral("select count(*) from sqlite_master")) && query.next());
    }
    // The connection handle lives in an inner block so that it is destroyed before removeDatabase,
    // which expects no QSqlDatabase copies of that connection to remain.
    ~ReadLock()
    {
        {
            // Passing false fetches the connection without opening it again.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            QSqlQuery(db).exec(QStringLiteral("rollback"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    const QString name = QStringLiteral("read-lock");
};

} // namespace

// Each test gets a fresh run directory, drives the real main window, and checks the files on disk
// together with the shown totals and the message boxes.
class TestLedgerFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the register-prefixed entry files and the two type files are created, never an
    // unprefixed entry file, and the type lists start empty.
    void firstStartMakesTheFourFiles()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        MainWindow window;
        test::ScheduleLogin();
        QVERIFY(window.start());
        for (const char *name : {"新数据库.mdb.财务收入.edb", "新数据库.mdb.财务支出.edb", "收入类型.edb", "支出类型.edb"})
            QVERIFY2(QFile::exists(run.filePath(QString::fromUtf8(name))), name);
        QVERIFY(!QFile::exists(run.filePath(QStringLiteral("财务收入.edb"))));
        QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("组合框_收入类型"))->count(), 0);
        QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("组合框_支出类型"))->count(), 0);
        auto *income = window.findChild<RecordListView *>(QStringLiteral("收入信息列表"))->model();
        // The income list shows two rows even though no entries are stored: row one holds 培训费合计 in
        // column 2, and row two has 2 in column 0 with a note in column 4.
        QCOMPARE(income->rowCount(), 2);
        QCOMPARE(income->index(0, 2).data().toString(), QStringLiteral("培训费合计"));
        QCOMPARE(income->index(1, 0).data().toString(), QStringLiteral("2"));
        QCOMPARE(income->index(1, 4).data().toString(), QStringLiteral("详见底部状态提示栏内容."));
        QCOMPARE(window.findChild<RecordListView *>(QStringLiteral("支出信息列表"))->model()->rowCount(), 0);
        QVERIFY(script.shown().isEmpty());
    }

    void refusedClearIsReportedAndRowsStayTiedToTheirRecords()
    {
        test::LedgerSession s(1000, {{QStringLiteral("其他"), 10.0f, QString(), QString()}, {QStringLiteral("其他"), 20.0f, QString(), QString()}});
        {
            // While the lock is held, the clear cannot write the income file and is refused with
            // one message naming that file; income keeps its 2 records, expense its 0, and the
            // shown rows stay 1000, 0, 10, 20.
            ReadLock lock(entryFile(s.run, QStringLiteral("a.mdb"), true));
            s.window.clearLedger();
        }
        QCOMPARE(s.script.shown().size(), 1);
        QCOMPARE(s.lastMessage(), QStringLiteral("账目文件 a.mdb.财务收入.edb 没有写成，记录保持原样，请检查磁盘。"));
        QCOMPARE(stored(entryFile(s.run, QStringLiteral("a.mdb"), true)).size(), 2);
        QCOMPARE(stored(entryFile(s.run, QStringLiteral("a.mdb"), false)).size(), 0);
        QCOMPARE(s.column(true, 1), (QStringList{"1000", "0", "10", "20"}));
        QCOMPARE(s.part(9), QStringLiteral("30元"));

        // After the refused clear, the rows must still map to the stored records. The added 30 is
        // changed to 31, and the file then holds 10, 20, 31 in order, so the edit reached the new
        // record and not an earlier one; the total becomes 10 + 20 + 31 = 61.
        s.add(true, QStringLiteral("30"));
        // The row is found by its shown amount rather than assumed to be last.
        s.select(true, int(s.column(true, 1).indexOf(QStringLiteral("30"))));
        s.fill(true, 0, QStringLiteral("31"));
        s.press(true, QStringLiteral("modify"));
        QList<float> amounts;
        for (const QVariantList &record : stored(entryFile(s.run, QStringLiteral("a.mdb"), true)))
            amounts.append(record[1].toFloat());
        QCOMPARE(amounts, (QList<float>{10.0f, 20.0f, 31.0f}));
        QCOMPARE(s.part(9), QStringLiteral("61元"));
    }

    // Entry files without a register prefix are moved into the first register started. They are
    // gone afterwards, and each of a.mdb's files holds their one entry. The balance in part 15 is
    // 98 = 100 fees + 5 income − 7 expense.
    void sharedEntryFilesGoToTheFirstRegisterOpened()
    {
        test::MainWindowSession s;
        QVERIFY(test::MakeRegister(s.run.filePath(QStringLiteral("a.mdb")), {test::TraineeWithFees(QStringLiteral("1"), 100)}));
        const QString sharedIncome = s.run.filePath(QStringLiteral("财务收入.edb"));
        const QString sharedExpense = s.run.filePath(QStringLiteral("财务支出.edb"));
        writeEntries(sharedIncome, LedgerSide::Income(), {{QStringLiteral("其他"), 5.0f, QString(), QString()}});
        writeEntries(sharedExpense, LedgerSide::Expense(), {{QStringLiteral("油费"), 7.0f, QString(), QString()}});
        QVERIFY(s.start());
        QCOMPARE(s.part(9), QStringLiteral("5元"));
        QCOMPARE(s.part(15), QStringLiteral("98元"));
        QVERIFY(!QFile::exists(sharedIncome));
        QVERIFY(!QFile::exists(sharedExpense));
        QCOMPARE(stored(entryFile(s.run, QStringLiteral("a.mdb"), true)).size(), 1);
        QCOMPARE(stored(entryFile(s.run, QStringLiteral("a.mdb"), false)).size(), 1);
        QVERIFY(s.script.shown().isEmpty());
    }

    // Because a.mdb already has its own income file, the total 3 comes from that file and not the
    // shared 5, and the shared file is left byte for byte unchanged.
    void ownEntryFilesAreNeverReplacedBySharedOnes()
    {
        test::MainWindowSession s;
        QVERIFY(test::MakeRegister(s.run.filePath(QStringLiteral("a.mdb")), {test::TraineeWithFees(QStringLiteral("1"), 100)}));
        writeEntries(entryFile(s.run, QStringLiteral("a.mdb"), true), LedgerSide::Income(), {{QStringLiteral("其他"), 3.0f, QString(), QString()}});
        const QString shared = s.run.filePath(QStringLiteral("财务收入.edb"));
        writeEntries(shared, LedgerSide::Income(), {{QStringLiteral("其他"), 5.0f, QString(), QString()}});
        const QByteArray sharedBytes = test::FileBytes(shared);
        QVERIFY(s.start());
        QCOMPARE(s.part(9), QStringLiteral("3元"));
        QCOMPARE(test::FileBytes(shared), sharedBytes);
    }

    void damagedEntryFileIsReportedAndKept_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"noise", "damaged page", "amount beyond single precision", "infinite amount", "amount as text",
                                 "amounts beyond one entry's limit", "text wider than its bytes"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // Whatever the damage, start shows exactly one message naming the file as damaged. The income
    // entries count as 0 while the 1000 fee still shows, and neither loading nor the later refused
    // add changes the file's bytes.
    void damagedEntryFileIsReportedAndKept()
    {
        QFETCH(QString, kind);
        test::MainWindowSession s;
        QVERIFY(test::MakeRegister(s.run.filePath(QStringLiteral("a.mdb")), {test::TraineeWithFees(QStringLiteral("1"), 1000)}));
        writeTypes(s.run.filePath(QStringLiteral("收入类型.edb")), QStringLiteral("收入类型值"), {QStringLiteral("其他")});
        const QString path = entryFile(s.run, QStringLiteral("a.mdb"), true);
        const QVariantList ten{QStringLiteral("其他"), 10.0f, QStringLiteral("2024-01-01"), QStringLiteral("备注")};
        // Runs SQL on the file from outside the window. ignore_check_constraints lets the update
        // store values that the table's CHECK constraints would reject, so the window meets them
        // only when reading. Rowid 2 is the second of the stored records.
        const auto update = [&](const QString &set) {
            return test::RunOutside(path, {QStringLiteral("pragma ignore_check_constraints = on"),
                                           QStringLiteral("update 记录表 set %1 where rowid = 2").arg(set)});
        };
        if (kind == u"noise") {
            // 3000 copies of one byte, which is not an SQLite file at all.
            QVERIFY(s.run.writeFile(QFileInfo(path).fileName(), QByteArray(3000, '\x42')));
        } else if (kind == u"amounts beyond one entry's limit") {
            // Each 3e38 lies within float range (about 3.4e38 at most), but the two together,
            // 6e38, do not.
            const QVariantList huge{QStringLiteral("其他"), 3e38f, QString(), QString()};
            writeEntries(path, LedgerSide::Income(), {huge, huge});
        } else {
            // The 200 records make the file span enough pages for damageLastPage, and they give
            // the updates a rowid 2 to change.
            writeEntries(path, LedgerSide::Income(), QList<QVariantList>(200, ten));
            if (kind == u"damaged page")
                damageLastPage(path);
            else if (kind == u"amount beyond single precision")
                QVERIFY(update(QStringLiteral("收入金额 = 1e300")));
            else if (kind == u"infinite amount")
                QVERIFY(update(QStringLiteral("收入金额 = 9e999")));
            else if (kind == u"amount as text")
                QVERIFY(update(QStringLiteral("收入金额 = 'inf'")));
            else
                QVERIFY(update(QStringLiteral("收入类型 = '%1'").arg(QStringLiteral("其他").repeated(10)))); // 20 characters, 40 bytes
        }
        // Taken after the damage and before start, so the final comparison covers both loading and
        // the refused add.
        const QByteArray before = test::FileBytes(path);

        QVERIFY(s.start());
        QCOMPARE(s.script.shown().size(), 1);
        QVERIFY(s.lastMessage().contains(QStringLiteral("a.mdb.财务收入.edb")));
        QVERIFY(s.lastMessage().contains(QStringLiteral("已损坏")));
        QCOMPARE(test::StatusTotals(s), (QStringList{"0元", "1000元", "0元", "1000元"}));
        // The income list keeps its two rows, as on a first start with no entries.
        QCOMPARE(s.child<RecordListView>(QStringLiteral("收入信息列表"))->model()->rowCount(), 2);

        // An add through the widgets must be refused with its own message rather than writing into
        // the damaged file, and the income total stays 0.
        s.child<QComboBox>(QStringLiteral("组合框_收入类型"))->setCurrentIndex(0);
        s.child<QLineEdit>(QStringLiteral("编辑框_收入金额"))->setText(QStringLiteral("5"));
        s.child<QPushButton>(QStringLiteral("按钮_收入添加"))->click();
        QCOMPARE(s.lastMessage(), QStringLiteral("账目文件 a.mdb.财务收入.edb 已损坏或无法打开，本次操作没有写入。"));
        QCOMPARE(test::FileBytes(path), before);
        QCOMPARE(s.part(9), QStringLiteral("0元"));
    }
};

// QTEST_MAIN creates the application object the main window needs and runs every private slot as a
// test, with each _data slot supplying the rows for the slot of the same name.
QTEST_MAIN(TestLedgerFiles)
#include "test_ledger_files.moc"

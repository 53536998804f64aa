// The register file: template, listing, connection and record set.
#include "BuildSettings.h"
#include "data/DatabaseConnection.h"
#include "data/DatabaseTemplate.h"
#include "data/RecordSet.h"
#include "data/RegisterObjects.h"
#include "data/TraineeColumns.h"
#include "support/OutsideAccess.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestStep.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace vanteo;

namespace {

// The lower-case hex MD5 digest, compared below against the 密码 field of the seeded accounts.
QString md5(const char *password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex());
}

// Converts the field list into bound values in the order of InsertTrainee's columns, one value for
// each placeholder. Index 28 is 备注, the last column.
QVariantList traineeValues(const QString &number, const QString &name)
{
    QVariantList values;
    for (const QString &field : test::TraineeFields(number, name))
        values.append(field);
    return values;
}

// Lists 29 columns with 29 placeholders. 编号 is not listed: the first row inserted this way reads
// "1" there, as field 0.
const QString InsertTrainee = QStringLiteral(
    "insert into 学员管理 (学员编号, 姓名, 性别, 车型, 身份证号, 初补考, 是否增驾, 联系电话, 登记日期, 交费日期, 交费金额, "
    "住址, 暂住证办理, 暂住证编号, 科目1预约时间, 科目1合格时间, 出证日期, 桩考预约时间, 桩考合格时间, 教练员, 场地预约时间, "
    "场地合格时间, 招生员, 路考预约时间, 路考合格时间, 学杂费, 教练车牌, 准考证编号, 备注) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The rollback journal of a transaction that deletes every trainee of a register with three, taken
// while the transaction is still open: beside another file of the same layout, SQLite would play
// it back as a hot journal.
QByteArray hotJournalOfAnotherRegister(const test::TestRunDirectory &run)
{
    const QString other = run.filePath(QStringLiteral("other.mdb"));
    TEST_SETUP(test::MakeRegister(other,
                               {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲")), test::TraineeFields(QStringLiteral("2"), QStringLiteral("乙")),
                                test::TraineeFields(QStringLiteral("3"), QStringLiteral("丙"))}));
    QByteArray journal;
    const QString name = QStringLiteral("journal-maker");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(other);
        db.open();
        QSqlQuery query(db);
        // Without syncing, the journal's page count is taken from its size, so the copy is whole.
        query.exec(QStringLiteral("pragma synchronous = off"));
        query.exec(QStringLiteral("begin"));
        query.exec(QStringLiteral("delete from 学员管理"));
        // The journal is copied while the transaction is still open. Under SQLite's default
        // journal mode, the rollback deletes the file, so this is the only moment it holds the
        // deleted rows.
        journal = test::FileBytes(other + QStringLiteral("-journal"));
        query.exec(QStringLiteral("rollback"));
    }
    QSqlDatabase::removeDatabase(name);
    return journal;
}

} // namespace

// Each slot builds its own TestRunDirectory and register files inside it, so no state carries
// between slots.
class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only names ending in lower-case "mdb" count. "b.MDB" fails on case and the directory "c.mdb"
    // fails as not a file, while "dmdb" passes even without a dot. The names are sorted because
    // the listing order is not fixed.
    void listsOnlyFilesEndingInLowerCaseMdb()
    {
        test::TestRunDirectory run;
        QVERIFY(run.writeFile(QStringLiteral("a.mdb"), "x"));
        QVERIFY(run.writeFile(QStringLiteral("b.MDB"), "x"));
        QDir(run.path()).mkdir(QStringLiteral("c.mdb"));
        QVERIFY(run.writeFile(QStringLiteral("dmdb"), "x"));
        // ListDatabaseFiles takes no path, yet it lists the files just written into run.
        QStringList names = ListDatabaseFiles();
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("a.mdb"), QStringLiteral("dmdb")}));
    }

    // The written file must equal the built-in template byte for byte. Once opened, it must hold
    // an empty trainee table and two seeded accounts.
    void templateHoldsTheSchemaAndTwoAccounts()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("新数据库.mdb"));
        QVERIFY(WriteDatabaseTemplate(path));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), DatabaseTemplateBytes());

        DatabaseConnection connection;
        QVERIFY(connection.open(path));
        RecordSet records(connection);
        QVERIFY(records.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
        QCOMPARE(records.recordCount(), 0);
        // There is one more field than TraineeColumns because 编号 comes first, so column i reads as
        // field i + 1.
        QCOMPARE(records.fieldCount(), TraineeColumnCount + 1);
        QCOMPARE(records.fieldName(0), QStringLiteral("编号"));
        // The trainee table is made from the column table: its columns in order, each holding
        // exactly its limit.
        for (int i = 0; i < TraineeColumnCount; ++i) {
            const TraineeColumn &column = TraineeColumns().at(i);
            QCOMPARE(records.fieldName(i + 1), column.name);
            const QString insert = QStringLiteral("insert into 学员管理 (%1) values (?)").arg(DatabaseConnection::quoteName(column.name));
            // Each column accepts text of exactly maxLength characters and rejects one character
            // more.
            QVERIFY2(connection.execute(insert, {QString(column.maxLength, QChar(u'字'))}), qPrintable(column.name));
            QVERIFY2(!connection.execute(insert, {QString(column.maxLength + 1, QChar(u'字'))}), qPrintable(column.name));
        }

        QVERIFY(records.open(QStringLiteral("manager"), RecordSet::Source::Table));
        // The accounts come back in stored order, admin first and 123 second. After the second
        // moveNext the cursor is at the end.
        QCOMPARE(records.recordCount(), 2);
        QCOMPARE(records.field(0), QStringLiteral("24"));
        QCOMPARE(records.field(QStringLiteral("用户名")), QStringLiteral("admin"));
        QCOMPARE(records.field(QStringLiteral("密码")), md5(build::DefaultAdminPassword));
        QCOMPARE(records.field(QStringLiteral("权限")), QStringLiteral("0"));
        records.moveNext();
        QCOMPARE(records.field(0), QStringLiteral("26"));
        QCOMPARE(records.field(QStringLiteral("用户名")), QStringLiteral("123"));
        QCOMPARE(records.field(QStringLiteral("密码")), md5(build::SecondAccountPassword));
        records.moveNext();
        QVERIFY(records.atEnd());
    }

    // WriteDatabaseTemplate refuses a path that already exists and leaves its bytes as they were.
    // It also fails when the parent directory does not exist.
    void templateNeverReplacesAFile()
    {
        test::TestRunDirectory run;
        QVERIFY(run.writeFile(QStringLiteral("old.mdb"), "kept"));
        QVERIFY(!WriteDatabaseTemplate(run.filePath(QStringLiteral("old.mdb"))));
        QFile kept(run.filePath(QStringLiteral("old.mdb")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        QVERIFY(!WriteDatabaseTemplate(run.filePath(QStringLiteral("no-such-dir/x.mdb"))));
    }

    void cursorAndFieldReads()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("r.mdb"));
        QVERIFY(WriteDatabaseTemplate(path));
        DatabaseConnection connection;
        QVERIFY(connection.open(path));
        QVERIFY(connection.execute(InsertTrainee, traineeValues(QStringLiteral("2019001"), QStringLiteral("张三"))));
        QVERIFY(connection.execute(InsertTrainee, traineeValues(QStringLiteral("2019002"), QStringLiteral("李四"))));

        RecordSet records(connection);
        // Before open, recordCount is -1 and the cursor counts as at the end. After close it is -1
        // again.
        QCOMPARE(records.recordCount(), -1);
        QVERIFY(records.atEnd());
        QVERIFY(records.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
        QCOMPARE(records.recordCount(), 2);
        // After open, the cursor stands on the first row, not before it.
        QVERIFY(!records.atStart());
        bool ok = false;
        // field takes an index or a name. ok turns false only for an index or a name that does not
        // exist, while a NULL value gives empty text with ok true.
        QCOMPARE(records.field(0, &ok), QStringLiteral("1"));
        QVERIFY(ok);
        QCOMPARE(records.field(QStringLiteral("姓名"), &ok), QStringLiteral("张三"));
        QCOMPARE(records.field(3, &ok), QString()); // NULL reads as empty text
        QVERIFY(ok);
        QCOMPARE(records.field(30, &ok), QString());
        QVERIFY(!ok);
        QCOMPARE(records.field(QStringLiteral("没有这个字段"), &ok), QString());
        QVERIFY(!ok);

        records.moveLast();
        QCOMPARE(records.field(2), QStringLiteral("李四"));
        // Moving past the last row leaves the cursor off the rows, and another moveNext keeps it
        // there. field then gives empty text with ok false.
        records.moveNext();
        QVERIFY(records.atEnd());
        records.moveNext();
        QCOMPARE(records.field(1, &ok), QString());
        QVERIFY(!ok);
        records.moveFirst();
        // movePrevious from the first row goes before the start, where reads also fail.
        records.movePrevious();
        QVERIFY(records.atStart());
        QCOMPARE(records.field(1, &ok), QString());
        QVERIFY(!ok);

        // A select with a bound value; the operator's text never becomes statement text.
        QVERIFY(records.open(QStringLiteral("select * from 学员管理 where 姓名 = ?"), RecordSet::Source::Statement,
                             {QStringLiteral("李四' or '1'='1")}));
        // The quoted value is compared as a plain name, so no row matches and the cursor is at
        // both start and end.
        QCOMPARE(records.recordCount(), 0);
        QVERIFY(records.atEnd());
        QVERIFY(records.atStart());
        records.close();
        QCOMPARE(records.recordCount(), -1);
    }

    // These rows test the limits at their boundary: 姓名 holds 50 characters and the remark holds
    // 255. One more character makes the insert fail and leaves the table empty.
    void textSizesAreEnforced_data()
    {
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<int>("remarkLength");
        QTest::addColumn<bool>("stored");
        QTest::newRow("50-character name") << 50 << 0 << true;
        QTest::newRow("51-character name") << 51 << 0 << false;
        QTest::newRow("255-character remark") << 1 << 255 << true;
        QTest::newRow("256-character remark") << 1 << 256 << false;
    }

    void textSizesAreEnforced()
    {
        QFETCH(int, nameLength);
        QFETCH(int, remarkLength);
        QFETCH(bool, stored);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("r.mdb"));
        QVERIFY(WriteDatabaseTemplate(path));
        DatabaseConnection connection;
        QVERIFY(connection.open(path));
        const QString name(nameLength, QChar(u'张'));
        QVariantList values = traineeValues(QStringLiteral("1"), name);
        // Placeholder 28 is 备注. It reads back as field 29 because 编号 shifts every column by one.
        values[28] = QString(remarkLength, QChar(u'备'));
        QCOMPARE(connection.execute(InsertTrainee, values), stored);

        RecordSet records(connection);
        QVERIFY(records.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
        QCOMPARE(records.recordCount(), stored ? 1 : 0);
        if (stored) {
            QCOMPARE(records.field(QStringLiteral("姓名")), name);
            QCOMPARE(records.field(29).size(), remarkLength);
        }
    }

    void transactionsAndStatementsMatchingNothing()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("r.mdb"));
        QVERIFY(WriteDatabaseTemplate(path));
        DatabaseConnection connection;
        QVERIFY(connection.open(path));
        // A delete that matches no row still succeeds; only a statement that cannot run fails.
        QVERIFY(connection.execute(QStringLiteral("delete from 学员管理 where 学员编号 = ?"), {QStringLiteral("none")}));
        QVERIFY(!connection.execute(QStringLiteral("delete from no_such_table")));

        // An insert made inside a rolled-back transaction leaves the table empty.
        QVERIFY(connection.beginTransaction());
        QVERIFY(connection.execute(InsertTrainee, traineeValues(QStringLiteral("1"), QStringLiteral("王五"))));
        QVERIFY(connection.rollback());
        RecordSet records(connection);
        QVERIFY(records.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
        QCOMPARE(records.recordCount(), 0);
    }

    // Three kinds of damage: bytes that are not a database, an empty file, and the template cut to
    // its first 1000 bytes.
    void badFilesDoNotOpen_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("random bytes") << QByteArray(8192, '\x5a');
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("truncated register") << DatabaseTemplateBytes().left(1000);
    }

    void badFilesDoNotOpen()
    {
        QFETCH(QByteArray, bytes);
        test::TestRunDirectory run;
        QVERIFY(run.writeFile(QStringLiteral("x.mdb"), bytes));
        DatabaseConnection connection;
        // open's result is not checked. What matters is that the refusal stays empty, no table can
        // be read, no statement runs, and the file's bytes are unchanged afterwards.
        connection.open(run.filePath(QStringLiteral("x.mdb")));
        QVERIFY(connection.refusal().isEmpty()); // damaged, not refused for what it holds
        RecordSet records(connection);
        QVERIFY(!records.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
        QCOMPARE(records.recordCount(), -1);
        QVERIFY(!connection.execute(InsertTrainee, traineeValues(QStringLiteral("1"), QStringLiteral("王五"))));

        QFile file(run.filePath(QStringLiteral("x.mdb")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    // Each row changes a good register from outside and gives the text the refusal must contain:
    // the kind of object, written in Chinese, followed by its name.
    void registersHoldingForeignObjectsAreRefused_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("named");
        QTest::newRow("trigger emptying the accounts")
            << QStringList{QStringLiteral("create trigger 清空账号 after delete on 学员管理 begin delete from manager; end")}
            << QStringLiteral("触发器 清空账号");
        QTest::newRow("view") << QStringList{QStringLiteral("create view 全部 as select * from manager")} << QStringLiteral("视图 全部");
        QTest::newRow("view in place of the trainee table")
            << QStringList{QStringLiteral("drop table 学员管理"), QStringLiteral("create view 学员管理 as select * from manager")}
            << QStringLiteral("视图 学员管理");
        QTest::newRow("unknown table") << QStringList{QStringLiteral("create table extra (x)")} << QStringLiteral("表 extra");
        QTest::newRow("unknown index") << QStringList{QStringLiteral("create index 按用户名 on manager (用户名)")}
                                       << QStringLiteral("索引 按用户名");
        // An index is allowed by its name and table together: 学员编号索引 on the trainee table opens,
        // but the same name on manager is refused.
        QTest::newRow("our index name on another table")
            << QStringList{QStringLiteral("create index 学员编号索引 on manager (用户名)")} << QStringLiteral("索引 学员编号索引");
    }

    void registersHoldingForeignObjectsAreRefused()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, named);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("copied.mdb"));
        QVERIFY(test::MakeRegister(path, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        QVERIFY(test::RunOutside(path, statements));
        const QByteArray before = test::FileBytes(path);

        DatabaseConnection connection;
        // Refused files stay unopened. execute fails as well, so nothing the file defines, such as
        // the trigger that empties manager, gets a chance to run.
        QVERIFY(!connection.open(path));
        QVERIFY2(connection.refusal().contains(named), qPrintable(connection.refusal()));
        QVERIFY(!connection.execute(QStringLiteral("delete from 学员管理")));
        connection.close();

        // Nothing ran: the file is as it was, both accounts are still there.
        QCOMPARE(test::FileBytes(path), before);
        QCOMPARE(test::RowsOutside(path, QStringLiteral("manager")), 2);
    }

    void refusalNamesAFewObjectsOnOneLine()
    {
        // The allowed manager table sits beside seven triggers whose long name holds a newline.
        // The refusal replaces the newline with '?', names only some triggers followed by a count
        // of all seven, and stays on one line under 400 characters, which seven 200-character
        // names could not fit.
        QList<SchemaObject> objects{{QStringLiteral("table"), QStringLiteral("manager"), QStringLiteral("manager"), QStringLiteral("CREATE TABLE manager (x)")}};
        const QString longName = QStringLiteral("第一行\n第二行") + QString(200, u'长');
        for (int i = 0; i < 7; ++i)
            objects.append({QStringLiteral("trigger"), longName, QStringLiteral("manager"), QString()});
        const std::optional<QString> refusal = RefusedRegisterObjects(objects);
        QVERIFY(refusal);
        QVERIFY(refusal->contains(QStringLiteral("触发器 第一行?第二行")));
        QVERIFY(refusal->contains(QStringLiteral("等 7 项")));
        QVERIFY(!refusal->contains(u'\n'));
        QVERIFY(refusal->size() < 400);
    }

    // Files holding only the register's own objects open. These include the two known index forms
    // and the statistics table that analyze creates.
    void registersHoldingOnlyTheirOwnObjectsOpen_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("the empty register") << QStringList{};
        QTest::newRow("with the trainee number index")
            << QStringList{QStringLiteral("create index if not exists 学员编号索引 on 学员管理 (学员编号)")};
        QTest::newRow("with the identity number index")
            << QStringList{QStringLiteral("create index if not exists 身份证号索引 on 学员管理 (replace(\"身份证号\", 'x', 'X'))")};
        QTest::newRow("analysed by the engine")
            << QStringList{QStringLiteral("create index 学员编号索引 on 学员管理 (学员编号)"), QStringLiteral("analyze")};
    }

    void registersHoldingOnlyTheirOwnObjectsOpen()
    {
        QFETCH(QStringList, statements);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("r.mdb"));
        QVERIFY(test::MakeRegister(path, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        QVERIFY(test::RunOutside(path, statements));
        DatabaseConnection connection;
        QVERIFY(connection.open(path));
        // Functions with side effects stay out of anything the file itself defines.
        RecordSet records(connection);
        QVERIFY(records.open(QStringLiteral("pragma trusted_schema"), RecordSet::Source::Statement));
        QCOMPARE(records.field(0), QStringLiteral("0"));
    }

    // A side file already present under the new register's name must make the template write fail,
    // because SQLite would otherwise treat it as belonging to the new file.
    void newRegisterNeverTakesInLeftoverSideFiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("rollback journal") << QStringLiteral("-journal");
        QTest::newRow("write-ahead log") << QStringLiteral("-wal");
        QTest::newRow("shared memory index") << QStringLiteral("-shm");
    }

    void newRegisterNeverTakesInLeftoverSideFiles()
    {
        QFETCH(QString, suffix);
        test::TestRunDirectory run;
        // The journal comes from a different register with three rows. If it were taken in, it
        // would play another file's pages into the new one.
        const QByteArray leftover = hotJournalOfAnotherRegister(run);
        QVERIFY(!leftover.isEmpty());
        const QString path = run.filePath(QStringLiteral("新.mdb"));
        QVERIFY(run.writeFile(QStringLiteral("新.mdb") + suffix, leftover));

        // The template is not written at all, and the leftover file is kept byte for byte.
        QVERIFY(!WriteDatabaseTemplate(path));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(test::FileBytes(path + suffix), leftover);
    }

    // Writing the template must not touch a file named like a temporary for the target. The
    // directory listing, hidden files included, shows that no extra file is left behind.
    void templateWritingLeavesOtherFilesAlone()
    {
        test::TestRunDirectory run;
        QVERIFY(run.writeFile(QStringLiteral("新.mdb.partial"), "not ours"));
        QVERIFY(WriteDatabaseTemplate(run.filePath(QStringLiteral("新.mdb"))));
        QCOMPARE(test::FileBytes(run.filePath(QStringLiteral("新.mdb"))), DatabaseTemplateBytes());
        QCOMPARE(test::FileBytes(run.filePath(QStringLiteral("新.mdb.partial"))), QByteArray("not ours"));
        QCOMPARE(QDir(run.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("新.mdb"), QStringLiteral("新.mdb.partial")}));
    }

    void missingFileIsNotCreated()
    {
        test::TestRunDirectory run;
        DatabaseConnection connection;
        // Opening a missing path fails without creating the file, although a plain SQLite open
        // would create it.
        QVERIFY(!connection.open(run.filePath(QStringLiteral("missing.mdb"))));
        QVERIFY(!QFile::exists(run.filePath(QStringLiteral("missing.mdb"))));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"

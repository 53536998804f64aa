// The register file: template, listing, connection and record set.
#include "BuildSettings.h"
#include "data/DatabaseConnection.h"
#include "data/DatabaseTemplate.h"
#include "data/RecordSet.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace vanteo;

namespace {

QString md5(const char *password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex());
}

QVariantList traineeValues(const QString &number, const QString &name)
{
    QVariantList values;
    for (const QString &field : test::TraineeFields(number, name))
        values.append(field);
    return values;
}

const QString InsertTrainee = QStringLiteral(
    "insert into 学员管理 (学员编号, 姓名, 性别, 车型, 身份证号, 初补考, 是否增驾, 联系电话, 登记日期, 交费日期, 交费金额, "
    "住址, 暂住证办理, 暂住证编号, 科目1预约时间, 科目1合格时间, 出证日期, 桩考预约时间, 桩考合格时间, 教练员, 场地预约时间, "
    "场地合格时间, 招生员, 路考预约时间, 路考合格时间, 学杂费, 教练车牌, 准考证编号, 备注) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsOnlyFilesEndingInLowerCaseMdb()
    {
        test::TestRunDirectory run;
        run.writeFile(QStringLiteral("a.mdb"), "x");
        run.writeFile(QStringLiteral("b.MDB"), "x");
        QDir(run.path()).mkdir(QStringLiteral("c.mdb"));
        run.writeFile(QStringLiteral("dmdb"), "x");
        QStringList names = ListDatabaseFiles();
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("a.mdb"), QStringLiteral("dmdb")}));
    }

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
        QCOMPARE(records.fieldCount(), 30);
        QCOMPARE(records.fieldName(0), QStringLiteral("编号"));
        QCOMPARE(records.fieldName(29), QStringLiteral("备注"));

        QVERIFY(records.open(QStringLiteral("manager"), RecordSet::Source::Table));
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

    void templateNeverReplacesAFile()
    {
        test::TestRunDirectory run;
        run.writeFile(QStringLiteral("old.mdb"), "kept");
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
        QCOMPARE(records.recordCount(), -1);
        QVERIFY(records.atEnd());
        QVERIFY(records.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
        QCOMPARE(records.recordCount(), 2);
        QVERIFY(!records.atStart());
        bool ok = false;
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
        records.moveNext();
        QVERIFY(records.atEnd());
        records.moveNext();
        QCOMPARE(records.field(1, &ok), QString());
        QVERIFY(!ok);
        records.moveFirst();
        records.movePrevious();
        QVERIFY(records.atStart());
        QCOMPARE(records.field(1, &ok), QString());
        QVERIFY(!ok);

        // A select with a bound value; the operator's text never becomes statement text.
        QVERIFY(records.open(QStringLiteral("select * from 学员管理 where 姓名 = ?"), RecordSet::Source::Statement,
                             {QStringLiteral("李四' or '1'='1")}));
        QCOMPARE(records.recordCount(), 0);
        QVERIFY(records.atEnd());
        QVERIFY(records.atStart());
        records.close();
        QCOMPARE(records.recordCount(), -1);
    }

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
        QVERIFY(connection.execute(QStringLiteral("delete from 学员管理 where 学员编号 = ?"), {QStringLiteral("none")}));
        QVERIFY(!connection.execute(QStringLiteral("delete from no_such_table")));

        QVERIFY(connection.beginTransaction());
        QVERIFY(connection.execute(InsertTrainee, traineeValues(QStringLiteral("1"), QStringLiteral("王五"))));
        QVERIFY(connection.rollback());
        RecordSet records(connection);
        QVERIFY(records.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
        QCOMPARE(records.recordCount(), 0);
    }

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
        run.writeFile(QStringLiteral("x.mdb"), bytes);
        DatabaseConnection connection;
        connection.open(run.filePath(QStringLiteral("x.mdb")));
        RecordSet records(connection);
        QVERIFY(!records.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
        QCOMPARE(records.recordCount(), -1);
        QVERIFY(!connection.execute(InsertTrainee, traineeValues(QStringLiteral("1"), QStringLiteral("王五"))));

        QFile file(run.filePath(QStringLiteral("x.mdb")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    void missingFileIsNotCreated()
    {
        test::TestRunDirectory run;
        DatabaseConnection connection;
        QVERIFY(!connection.open(run.filePath(QStringLiteral("missing.mdb"))));
        QVERIFY(!QFile::exists(run.filePath(QStringLiteral("missing.mdb"))));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"

// Registers on a PostgreSQL server: addresses, opening, the same rows as a file for the same
// queries, and moving registers between files and intakes. Runs against the private test server.
#include "data/DatabaseConnection.h"
#include "data/RegisterAddress.h"
#include "data/ServerRegisters.h"
#include "support/CliProcess.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestServer.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace vanteo;
using namespace vanteo::test;

namespace {

// Every row of a table in 编号 order, as text with NULL written apart from empty text.
QStringList TableCells(const QString &registerText, const QString &table)
{
    // Each helper opens a connection of its own, so a result never depends on the state of a
    // connection the test holds.
    DatabaseConnection connection;
    if (!connection.open(registerText))
        return {QStringLiteral("<cannot open %1>").arg(registerText)};
    QSqlQuery query(connection.database());
    // quoteName lets table names such as 学员管理 be used in SQL. Ordering by 编号 makes two registers'
    // lists comparable row for row.
    if (!query.exec(QStringLiteral("select * from %1 order by \"编号\"").arg(DatabaseConnection::quoteName(table))))
        return {QStringLiteral("<cannot read %1>").arg(table)};
    QStringList cells;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row.append(query.value(i).isNull() ? QStringLiteral("<NULL>") : query.value(i).toString());
        cells.append(row.join(u'|'));
    }
    return cells;
}

// The 编号 the register gives the next trainee added (added through a connection of its own).
qint64 NextRecordId(const QString &registerText)
{
    // Each call inserts a row named 'next' and reads max(编号). A register therefore gains a row
    // every time it is asked. Any failure gives -1.
    DatabaseConnection connection;
    if (!connection.open(registerText) || !connection.execute(QStringLiteral("insert into 学员管理 (学员编号) values ('next')")))
        return -1;
    QSqlQuery query(connection.database());
    return query.exec(QStringLiteral("select max(编号) from 学员管理")) && query.next() ? query.value(0).toLongLong() : -1;
}

// Failures come back as {-1} when the register cannot be opened and as {-2} when the query fails.
// A caller that checks for a positive first id catches both.
QList<qint64> MatchingIds(const QString &registerText, const QString &column, const QString &pattern)
{
    DatabaseConnection connection;
    QList<qint64> ids;
    if (!connection.open(registerText))
        return {-1};
    QSqlQuery query(connection.database());
    // likeCondition builds the matching condition for the kind of register that was opened. The
    // pattern is bound as a value, not spliced into the SQL text.
    query.prepare(QStringLiteral("select 编号 from 学员管理 where %1 order by 编号").arg(connection.likeCondition(column)));
    query.addBindValue(pattern);
    if (!query.exec())
        return {-2};
    while (query.next())
        ids.append(query.value(0).toLongLong());
    return ids;
}

} // namespace

class TestServerRegister : public QObject
{
    Q_OBJECT

private slots:
    void addressesAreReadSafely_data()
    {
        // Rows marked invalid leave intake and server empty; only valid rows check them.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("intake");
        QTest::addColumn<QString>("server");
        // The server column is the address without its intake parameter, and any other parameters
        // are kept as written.
        QTest::newRow("full") << "postgresql://clerk@db.school:5433/school?intake=2026%E6%98%A5" << true << "2026春"
                              << "postgresql://clerk@db.school:5433/school";
        QTest::newRow("short scheme, other parameter kept") << "postgres://db/school?sslmode=require&intake=A" << true << "A"
                                                            << "postgres://db/school?sslmode=require";
        QTest::newRow("socket directory") << "postgresql:///school?host=/run/pg&intake=A" << true << "A"
                                          << "postgresql:///school?host=/run/pg";
        // From here on, each row must be refused: a password, session options, a semicolon inside
        // a value, the server's own schema as intake, and no database name.
        QTest::newRow("password in the address") << "postgresql://clerk:secret@db/school?intake=A" << false << "" << "";
        QTest::newRow("password parameter") << "postgresql://db/school?password=x&intake=A" << false << "" << "";
        QTest::newRow("session options") << "postgresql://db/school?options=-csearch_path%3Dx&intake=A" << false << "" << "";
        QTest::newRow("semicolon in a value") << "postgresql://db/school?sslmode=a%3Bhost%3Devil&intake=A" << false << "" << "";
        QTest::newRow("server's own schema") << "postgresql://db/school?intake=pg_catalog" << false << "" << "";
        QTest::newRow("no database") << "postgresql://db?intake=A" << false << "" << "";
    }
    void addressesAreReadSafely()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const RegisterAddress address = RegisterAddress::parse(text);
        // A valid address must be a server address; a refused one need not be.
        QVERIFY(address.isServer() || !valid);
        QCOMPARE(address.isValid(), valid);
        // Every refused address must carry an error text.
        QVERIFY(valid || !address.error().isEmpty());
        if (valid) {
            QTEST(address.intake(), "intake");
            QTEST(address.server(), "server");
            // Parsing address.text() again must give back the same intake.
            QCOMPARE(RegisterAddress::parse(address.text()).intake(), address.intake());
        }
        // A plain file path is never taken as a server address.
        QVERIFY(!RegisterAddress::parse(QStringLiteral("/tmp/2026春季.mdb")).isServer());
    }

    void intakesOpenAndAreListed()
    {
        const QString intake = FreshIntake();
        DatabaseConnection connection;
        QVERIFY2(connection.open(intake), qPrintable(connection.errorText()));
        // This only checks that a new intake's manager table holds two rows.
        QCOMPARE(TableCells(intake, QStringLiteral("manager")).size(), 2);

        QStringList intakes;
        QString error;
        QVERIFY2(ListIntakes(TestServerAddress(), &intakes, &error), qPrintable(error));
        QVERIFY(intakes.contains(RegisterAddress::parse(intake).intake()));

        DatabaseConnection missing;
        // An intake that does not exist fails to open, and the error text names that intake.
        QVERIFY(!missing.open(RegisterAddress::intake(TestServerAddress(), QStringLiteral("没有这个"))));
        QVERIFY2(missing.errorText().contains(QStringLiteral("没有年级「没有这个」")), qPrintable(missing.errorText()));
    }

    void aServerThatDoesNotAnswerSaysSo()
    {
        DatabaseConnection connection;
        // The socket folder does not exist and the port is 1, so no server can answer. Both
        // opening and listing intakes must fail, and each must report an error.
        QVERIFY(!connection.open(QStringLiteral("postgresql:///school?host=/nonexistent-vanteo&port=1&intake=A")));
        QVERIFY2(connection.errorText().startsWith(QStringLiteral("连接不上服务器")), qPrintable(connection.errorText()));
        QStringList intakes;
        QString error;
        QVERIFY(!ListIntakes(QStringLiteral("postgresql:///school?host=/nonexistent-vanteo&port=1"), &intakes, &error));
        QVERIFY(!error.isEmpty());
    }

    void searchesGiveTheSameRowsAsAFile_data()
    {
        // The patterns cover ASCII case folding, letters whose case must stay, full-width letters,
        // '_' as one character, '\' as a plain character, and a pattern of percents only.
        QTest::addColumn<QString>("pattern");
        QTest::newRow("ASCII letters without case") << "%abc%";
        QTest::newRow("other letters keep their case") << "%ä%";
        QTest::newRow("full-width letters keep their case") << "%ａ%";
        QTest::newRow("underscore is one character") << "a_c";
        QTest::newRow("backslash is no escape") << "%a\\%";
        QTest::newRow("percent only") << "%%";
    }
    void searchesGiveTheSameRowsAsAFile()
    {
        QFETCH(QString, pattern);
        TestRunDirectory run;
        QList<QStringList> trainees;
        // The names mix cases, full-width letters, '_', '%', '\', an unrelated name and an empty
        // one, so each pattern picks out a different set of rows.
        for (const char *name : {"abc", "ABC", "äbc", "ÄBC", "ａｂｃ", "ＡＢＣ", "a_c", "a%c", "a\\c", "xyz", ""})
            trainees.append(TraineeFields(QStringLiteral("1"), QString::fromUtf8(name)));
        const QString file = run.filePath(QStringLiteral("same.mdb"));
        const QString intake = NewIntakeAddress();
        QVERIFY(MakeRegister(file, trainees));
        // The file and the intake get the same trainees in the same order.
        QVERIFY(MakeRegister(intake, trainees));
        const QList<qint64> onFile = MatchingIds(file, QStringLiteral("姓名"), pattern);
        // A non-empty list whose first id is positive shows the file query ran and matched
        // something, ruling out the -1 and -2 markers.
        QVERIFY(!onFile.isEmpty() && onFile.first() > 0);
        // Comparing 编号 lists only means comparing rows because both registers give the same 编号 to
        // the same trainee.
        QCOMPARE(MatchingIds(intake, QStringLiteral("姓名"), pattern), onFile);
    }

    void pushThenPullGivesBackEveryCell_data()
    {
        QTest::addColumn<bool>("converted");
        QTest::newRow("register made here") << false;
        QTest::newRow("converted old register") << true;
    }
    void pushThenPullGivesBackEveryCell()
    {
        QFETCH(bool, converted);
        TestRunDirectory run;
        const QString original = run.filePath(QStringLiteral("original.mdb"));
        if (converted) {
            // The converted case runs the command-line convert on a legacy register taken from the
            // folder named by VANTEO_LEGACY_FIXTURES.
            const CliRun conversion = RunCli({QStringLiteral("convert"),
                                              qEnvironmentVariable("VANTEO_LEGACY_FIXTURES") + QStringLiteral("/intake-2019.mdb"), original});
            QVERIFY2(conversion.exitCode == 0, qPrintable(conversion.err));
        } else {
            QStringList odd = TraineeFields(QStringLiteral("A-2"), QStringLiteral("王😀 \"引号\" 'x'"));
            // A long text of 255 characters is kept, and the same text is later given to 备注 of row
            // 40.
            odd[28] = QString(255, u'备');
            QVERIFY(MakeRegister(original, {TraineeFields(QStringLiteral("A-1"), QStringLiteral("张三")), odd,
                                            TraineeFields(QStringLiteral("A-3"), QStringLiteral("删"))}));
            DatabaseConnection connection;
            QVERIFY(connection.open(original));
            // A gap in the numbering, a NULL beside an empty text, and a last number given out
            // and deleted: the copy hands out the same next number.
            QVERIFY(connection.execute(QStringLiteral("update 学员管理 set 住址 = null where 学员编号 = 'A-1'")));
            QVERIFY(connection.execute(QStringLiteral("delete from 学员管理 where 学员编号 in ('A-2', 'A-3')")));
            // An explicit 编号 of 40 leaves a gap after the rows that were deleted.
            QVERIFY(connection.execute(QStringLiteral("insert into 学员管理 (编号, 学员编号, 备注) values (40, 'A-40', ?)"), {odd[28]}));
            QVERIFY(connection.execute(QStringLiteral("insert into 学员管理 (学员编号) values ('gone')")));
            QVERIFY(connection.execute(QStringLiteral("delete from 学员管理 where 学员编号 = 'gone'")));
        }
        const QString intake = NewIntakeAddress(QStringLiteral("推送"));
        const CliRun push = RunCli({QStringLiteral("push"), original, intake});
        QVERIFY2(push.exitCode == 0, qPrintable(push.err));
        const QString pulled = run.filePath(QStringLiteral("pulled.mdb"));
        const CliRun pull = RunCli({QStringLiteral("pull"), intake, pulled});
        QVERIFY2(pull.exitCode == 0, qPrintable(pull.err));

        // Both tables must read the same, cell for cell, on the original file, on the intake, and
        // on the pulled file.
        for (const QString &table : {QStringLiteral("学员管理"), QStringLiteral("manager")}) {
            const QStringList cells = TableCells(original, table);
            QVERIFY(!cells.isEmpty());
            QCOMPARE(TableCells(intake, table), cells);
            QCOMPARE(TableCells(pulled, table), cells);
        }
        // The figures and problems are the same on the file and on the intake.
        for (const QString &command : {QStringLiteral("stats"), QStringLiteral("check")}) {
            const CliRun onFile = RunCli({command, original, QStringLiteral("--format"), QStringLiteral("csv")});
            const CliRun onServer = RunCli({command, intake, QStringLiteral("--format"), QStringLiteral("csv")});
            // Exit code 2 counts as a failure of the command itself. Other codes may report
            // findings, but the file and the intake must give the same code.
            QVERIFY2(onFile.exitCode != 2 && !onFile.out.isEmpty(), qPrintable(onFile.err));
            QCOMPARE(onServer.exitCode, onFile.exitCode);
            // Each output has its own register address replaced by "R", so only the figures and
            // problems are compared.
            QCOMPARE(QString(onServer.out).replace(intake, QStringLiteral("R")), QString(onFile.out).replace(original, QStringLiteral("R")));
        }
        // Each register gets one new row from NextRecordId. All three held the same rows before
        // that, so all three must hand out the same number.
        const qint64 next = NextRecordId(original);
        QCOMPARE(NextRecordId(intake), next);
        QCOMPARE(NextRecordId(pulled), next);

        // Nothing is ever replaced: a second push or pull to the same place is refused.
        const QByteArray pulledBytes = FileBytes(pulled);
        const QStringList intakeCells = TableCells(intake, QStringLiteral("学员管理"));
        const CliRun again = RunCli({QStringLiteral("push"), original, intake});
        // The push is refused with exit code 2, and the message says the intake already exists.
        QCOMPARE(again.exitCode, 2);
        QVERIFY2(again.err.contains(QStringLiteral("已经有年级")), qPrintable(again.err));
        QCOMPARE(TableCells(intake, QStringLiteral("学员管理")), intakeCells);
        QCOMPARE(RunCli({QStringLiteral("pull"), intake, pulled}).exitCode, 2);
        QCOMPARE(FileBytes(pulled), pulledBytes);
    }

    void aFailedPushLeavesNoIntake()
    {
        TestRunDirectory run;
        const QString original = run.filePath(QStringLiteral("bad.mdb"));
        QVERIFY(MakeRegister(original));
        DatabaseConnection connection;
        QVERIFY(connection.open(original));
        // A file accepts a text in the rights column; the server's integer column does not.
        QVERIFY(connection.execute(QStringLiteral("update manager set 权限 = 'x' where 用户名 = '123'")));
        const QString intake = NewIntakeAddress(QStringLiteral("失败"));
        const CliRun push = RunCli({QStringLiteral("push"), original, intake});
        // The push fails with code 2, and the intake it started must not be listed afterwards.
        QCOMPARE(push.exitCode, 2);
        QStringList intakes;
        QString error;
        QVERIFY(ListIntakes(TestServerAddress(), &intakes, &error));
        QVERIFY(!intakes.contains(RegisterAddress::parse(intake).intake()));
    }

    void layoutFileIsMadeFromTheColumnTable()
    {
        // The schema file in the source tree must equal the text ServerRegisterSchemaText()
        // generates, so the checked-in file cannot drift from the column table.
        QFile file(QStringLiteral(VANTEO_SOURCE_DIR "/resources/server-register-schema.sql"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), ServerRegisterSchemaText());
    }
};

QTEST_GUILESS_MAIN(TestServerRegister)
#include "test_server_register.moc"

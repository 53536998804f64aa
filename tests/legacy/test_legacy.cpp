// Registers of the old program (Access 2000 / Jet 4 files) turned into registers of our own: the
// header verdicts, the converter on the shared fixtures, the login window's offer and the
// command-line tool.
#include "JetFixtures.h"
#include "LegacyTestFiles.h"

#include "accounts/LoginWindow.h"
#include "accounts/PasswordDigest.h"
#include "data/Conversions.h"
#include "data/DatabaseConnection.h"
#include "data/DatabaseTemplate.h"
#include "data/RecordSet.h"
#include "legacy/JetFile.h"
#include "legacy/JetReader.h"
#include "legacy/LegacyConverter.h"
#include "support/RegisterFixture.h"
#include "support/LoginFixture.h"
#include "support/TestRunDirectory.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace vanteo;
using vanteo::test::Login;
using namespace vanteo::test;
using Answer = MessageBox::Answer;
using Version = JetFile::Version;

namespace {

// The table name as the register stores it, used with RecordSet.
const QString Trainees = QStringLiteral("学员管理");
// Both the question and the warning about a conversion carry this title.
const QString ConversionTitle = QStringLiteral("数据库格式转换");

QString convertedName(const QString &dir)
{
    // Every conversion in these tests goes to the same name, inside whichever directory the test
    // uses.
    return QDir(dir).filePath(QStringLiteral("converted.mdb"));
}

// Converts a fixture into dir/converted.mdb; fails the test when it does not convert.
void convertFixture(const char *name, const QString &dir, LegacyConversion *report = nullptr)
{
    // The fixture is written under its own name, so error messages and backups name it the way the
    // operator would see it.
    const QString old = QDir(dir).filePath(QString::fromLatin1(name));
    writeFile(old, fixture(name));
    QString error;
    QVERIFY2(ConvertLegacyRegister(old, convertedName(dir), &error, report), qPrintable(error));
}

} // namespace

class TestLegacy : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole test case and holds the once-converted intake register as well as the
    // header.mdb that judgesTheHeader rewrites.
    QTemporaryDir m_dir;
    DatabaseConnection m_intake; // intake-2019.mdb, converted once for the read-only checks

    QVariant cell(int number, const QString &column)
    {
        QSqlQuery query(m_intake.database());
        // The column name is quoted because the names are Chinese and some contain punctuation;
        // the number is bound, not pasted in.
        query.prepare(QStringLiteral("select %1 from 学员管理 where 编号 = ?").arg(DatabaseConnection::quoteName(column)));
        query.addBindValue(number);
        if (!query.exec() || !query.next())
            return QStringLiteral("<no row %1>").arg(number);
        return query.value(0);
    }

    int count(const QString &statement)
    {
        QSqlQuery query(m_intake.database());
        // Returns -1 when the query fails, so a broken statement cannot pass as a count of zero.
        return query.exec(statement) && query.next() ? query.value(0).toInt() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        LegacyConversion report;
        // Converted once, here. The read-only tests after it all query this one result through
        // m_intake.
        convertFixture("intake-2019.mdb", m_dir.path(), &report);
        QCOMPARE(report.trainees, 300);
        QCOMPARE(report.accounts, 3);
        QVERIFY(m_intake.open(convertedName(m_dir.path())));
    }

    void decodesStoredText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty") << QByteArray() << QString::fromLatin1("") << true;
        // Plain UTF-16LE with no marker: two bytes per character.
        QTest::newRow("utf-16") << QByteArray("\xc4\x9e\x87\x65", 4) << QStringLiteral("黄文") << true;
        // A leading FF FE marks compressed text, in which each following byte is one Latin-1
        // character.
        QTest::newRow("compressed latin-1") << QByteArray("\xff\xfe" "1500.8") << QStringLiteral("1500.8") << true;
        // The expected text shows each zero byte switching between one-byte and two-byte
        // characters: A, then 中 as a two-byte unit, then B.
        QTest::newRow("compressed, switching")
            << QByteArray("\xff\xfe" "A\x00\x2d\x4e\x00" "B", 8) << QStringLiteral("A中B") << true;
        // Without the FF FE prefix, a zero byte inside a UTF-16 unit is not a switch marker.
        QTest::newRow("utf-16 with a low zero byte") << QByteArray("\x00\x4e", 2) << QStringLiteral("一") << true;
        // The surrogate pair must stay as two UTF-16 units that make one emoji.
        QTest::newRow("surrogate pair") << QByteArray("\x3d\xd8\x00\xde", 4) << QStringLiteral("😀") << true;
        // A trailing odd byte is dropped. The whole characters are still returned, but decoding is
        // reported as failed.
        QTest::newRow("odd utf-16") << QByteArray("\xc4\x9e\x87", 3) << QStringLiteral("黄") << false;
        // A text cut inside a two-byte run keeps what was complete ("A") and reports failure.
        QTest::newRow("cut inside a wide run") << QByteArray("\xff\xfe" "A\x00\x2d", 5) << QStringLiteral("A") << false;
    }

    void decodesStoredText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        // Starting from the opposite of the expected flag proves that the function sets it in both
        // directions.
        bool decoded = !ok;
        const QString result = DecodeJet4Text(bytes, &decoded);
        QCOMPARE(result, text);
        QCOMPARE(decoded, ok);
        QVERIFY(!result.isNull()); // an empty text is not NULL
    }

    void judgesTheHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("problem"); // a fragment of the message; empty: no problem
        // Every damaged row below starts from a copy of this one fixture, so each row differs from
        // it in one way only.
        const QByteArray intake = fixture("intake-2019.mdb");
        QTest::newRow("access 2000") << intake << int(Version::Jet4) << QString();
        QTest::newRow("empty register") << fixture("empty.mdb") << int(Version::Jet4) << QString();
        // Only the byte at 0x14 changes, and the verdict follows it to Jet3 with an Access 97
        // problem.
        QTest::newRow("access 97") << patched(intake, 0x14, QByteArray(1, 0)) << int(Version::Jet3) << QStringLiteral("Access 97");
        // Both the signature text at offset 4 and the byte at 0x14 change; together they make the
        // file read as Ace.
        QTest::newRow("accdb") << patched(patched(intake, 4, "Standard ACE DB"), 0x14, "\x02") << int(Version::Ace)
                               << QStringLiteral("accdb");
        // The program's own template is no old-program file at all.
        QTest::newRow("our own register") << DatabaseTemplateBytes() << int(Version::NotJet) << QStringLiteral("不是旧版程序");
        // A password leaves the version at Jet4 but gives a problem that mentions the password
        // (密码).
        QTest::newRow("database password") << withPassword(intake, QStringLiteral("secret")) << int(Version::Jet4)
                                           << QStringLiteral("密码");
        // One changed byte at 0x3e gives an encryption problem (加密) while the file is still Jet4.
        QTest::newRow("encrypted") << patched(intake, 0x3e, "\x5a") << int(Version::Jet4) << QStringLiteral("加密");
        // The first 0x18 bytes (signature and version) survive, so the file still reads as Jet4
        // but with a damaged header.
        QTest::newRow("noise after the signature") << jetHeaderThenNoise() << int(Version::Jet4) << QStringLiteral("文件头已损坏");
        // A length that ends partway into a page is reported as truncated (截断).
        QTest::newRow("cut inside a page") << intake.left(100000) << int(Version::Jet4) << QStringLiteral("截断");
        // Even 300 bytes are enough to see Jet4, but the file is truncated.
        QTest::newRow("only the header") << intake.left(300) << int(Version::Jet4) << QStringLiteral("截断");
        // Ten bytes are too few to hold the signature, so the file is not Jet at all.
        QTest::newRow("too short to tell") << intake.left(10) << int(Version::NotJet) << QStringLiteral("不是旧版程序");
        QTest::newRow("empty file") << QByteArray() << int(Version::NotJet) << QStringLiteral("不是旧版程序");
    }

    void judgesTheHeader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, version);
        QFETCH(QString, problem);
        // Named like a register either way: only the bytes decide.
        const QString path = m_dir.filePath(QStringLiteral("header.mdb"));
        QFile::remove(path);
        writeFile(path, bytes);
        const JetFile jet = JetFile::inspect(path);
        QCOMPARE(int(jet.version()), version);
        // isJet holds for Jet3 and Ace too; those are then refused through problem(), not through
        // isJet.
        QCOMPARE(jet.isJet(), version != int(Version::NotJet));
        if (problem.isEmpty())
            QCOMPARE(jet.problem(), QString());
        else
            QVERIFY2(jet.problem().contains(problem), qPrintable(jet.problem()));
    }

    void specialRowsArriveUnchanged_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored"); // invalid: NULL
        const auto row = [](const char *tag, int number, const char *column, const QVariant &stored) {
            QTest::newRow(tag) << number << QString::fromUtf8(column) << stored;
        };
        const QVariant null;
        // Two rows share one 学员编号. Both must arrive with their own names, so duplicates in that
        // column are kept.
        row("shared number, first", 120, "学员编号", QStringLiteral("20190120"));
        row("shared number, second", 146, "学员编号", QStringLiteral("20190120"));
        row("shared number, first name", 120, "姓名", QStringLiteral("于磊军"));
        row("shared number, second name", 146, "姓名", QStringLiteral("戴强"));
        row("shared number, second enrolled", 146, "登记日期", QStringLiteral("2019-06-07"));
        row("50-character name", 280, "姓名",
            QStringLiteral("买买提艾力·阿依努尔·热依汗古丽·库尔班·帕提古丽·阿不都克尤木·艾则孜·吐尔逊·艾合买提江·阿卜杜"));
        // Row 103 has a NULL number and an empty remark side by side, so the two stay distinct
        // within one row.
        row("NULL number", 103, "学员编号", null);
        row("NULL number, name", 103, "姓名", QStringLiteral("韩勇涛"));
        row("NULL number, empty remark", 103, "备注", QString::fromLatin1(""));
        row("sparse row, number", 83, "学员编号", QStringLiteral("20190083"));
        row("sparse row, name", 83, "姓名", QStringLiteral("黄文"));
        row("lower-case check digit", 223, "身份证号", QStringLiteral("44010619931013006x"));
        // The fee columns are texts, and these rows check that odd spellings arrive exactly as
        // typed, not parsed into numbers.
        row("amount with decimals", 253, "交费金额", QStringLiteral("1500.8"));
        row("full-width amount", 183, "交费金额", QStringLiteral("１５００"));
        row("amount with a comma", 20, "交费金额", QStringLiteral("1,500"));
        row("amount after a word", 138, "交费金额", QStringLiteral("约1500"));
        row("empty amount", 145, "交费金额", QString::fromLatin1(""));
        row("NULL amount", 191, "交费金额", null);
        row("apostrophe", 231, "备注", QStringLiteral("学员英文名 O'Neil, 护照已备案"));
        row("double quotes", 182, "备注", QStringLiteral("他说\"下个月再约路考\""));
        row("single quotes", 31, "备注", QStringLiteral("家长说'周末才有空',已电话确认"));
        row("mixed punctuation", 130, "备注", QStringLiteral("已交资料,待体检，照片\"两张\"未交"));
        // % and _ must arrive literally, not treated as LIKE wildcards anywhere along the way.
        row("LIKE wildcards", 117, "备注", QStringLiteral("优惠10%_团报价, 含'学杂费'"));
    }

    void specialRowsArriveUnchanged()
    {
        QFETCH(int, number);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        const QVariant value = cell(number, column);
        // An invalid stored value means the cell must be NULL.
        if (!stored.isValid()) {
            QVERIFY2(value.isNull(), qPrintable(value.toString()));
        } else {
            // Otherwise NULL fails even when an empty string is expected, so "" and NULL cannot be
            // mixed up.
            QVERIFY2(!value.isNull(), "an empty or filled value arrived as NULL");
            // Compared as text, so a date column is checked through its ISO text form.
            QCOMPARE(value.toString(), stored.toString());
        }
    }

    void wholeRegisterArrives()
    {
        // A count of 300 with minimum 1 and maximum 300 is the whole register.
        QCOMPARE(count(QStringLiteral("select count(*) from 学员管理")), 300);
        QCOMPARE(count(QStringLiteral("select min(编号) from 学员管理")), 1);
        QCOMPARE(count(QStringLiteral("select max(编号) from 学员管理")), 300);

        // NULL and "" counted over every text column, as the fixture was generated.
        RecordSet records(m_intake);
        QVERIFY(records.open(Trainees, RecordSet::Source::Table));
        // The first field is dropped, leaving the 29 text columns that the NULL and empty-string
        // totals were counted over.
        const QStringList columns = records.fieldNames().mid(1);
        QCOMPARE(columns.size(), 29);
        int nulls = 0;
        int empties = 0;
        for (const QString &column : columns) {
            const QString quoted = DatabaseConnection::quoteName(column);
            nulls += count(QStringLiteral("select count(*) from 学员管理 where %1 is null").arg(quoted));
            empties += count(QStringLiteral("select count(*) from 学员管理 where %1 = ''").arg(quoted));
        }
        QCOMPARE(nulls, 59);
        QCOMPARE(empties, 1156);
        const auto nullsOfRow = [&](int number) {
            int n = 0;
            for (const QString &column : columns)
                n += cell(number, column).isNull() ? 1 : 0;
            return n;
        };
        QCOMPARE(nullsOfRow(83), 27); // all but 学员编号 and 姓名
        QCOMPARE(nullsOfRow(289), 14);

        const QString remark = cell(212, QStringLiteral("备注")).toString();
        // A remark of full 255-character length arrives whole, with its mixed quotes and
        // separators.
        QCOMPARE(remark.size(), 255);
        QVERIFY(remark.startsWith(QStringLiteral("学员\"O'Connor\"（外籍，英文名Sean O'Connor）")));
        for (const QString &mark : {QStringLiteral(","), QStringLiteral("，"), QStringLiteral(";")})
            QVERIFY2(remark.contains(mark), qPrintable(mark));

        // The fee totals the list shows, summed the way it sums them.
        int fees = 0;
        int sundries = 0;
        // Summed with TextToInt over every row, the same way the list sums fees, so the totals
        // cover texts like "1,500" and "约1500".
        for (records.moveFirst(); !records.atEnd(); records.moveNext()) {
            fees += TextToInt(records.field(QStringLiteral("交费金额")));
            sundries += TextToInt(records.field(QStringLiteral("学杂费")));
        }
        QCOMPARE(fees, 1320401);
        QCOMPARE(sundries, 46200);
    }

    void accountsArriveWithTheirNumbers()
    {
        QSqlQuery query(m_intake.database());
        // Ordered by 编号, so the expected list below is in a fixed order.
        QVERIFY(query.exec(QStringLiteral("select 编号, 用户名, 密码, 权限 from manager order by 编号")));
        QStringList rows;
        while (query.next()) {
            rows.append(QStringLiteral("%1 %2 %3 %4")
                            .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                 query.value(3).isNull() ? QStringLiteral("NULL") : query.value(3).toString()));
        }
        // The old numbers 24, 26 and 27 are kept, not renumbered from 1, and the passwords arrive
        // as their stored digests.
        QCOMPARE(rows, (QStringList{
                           QStringLiteral("24 admin 92a4841c9f86965effbc29fa6eae9f77 0"),
                           QStringLiteral("26 123 e10adc3949ba59abbe56e057f20f883e 0"),
                           QStringLiteral("27 会计 898ab2d6c07ba05de3c08749da01f5fc NULL"),
                       }));
        // The third account's stored digest is the digest of 张三, which loginConvertsOnYes then
        // uses as 会计's password.
        QCOMPARE(PasswordDigest(QStringLiteral("张三")), QStringLiteral("898ab2d6c07ba05de3c08749da01f5fc"));
    }

    void newRowsContinueAfterTheOldNumbers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<int>("next");
        const QString trainee = QStringLiteral("insert into 学员管理 (学员编号, 姓名) values ('new', '新学员')");
        const QString account = QStringLiteral("insert into manager (用户名, 密码) values ('new', '')");
        // After 300 trainees the next new 编号 is 301.
        QTest::newRow("intake trainee") << fixture("intake-2019.mdb") << trainee << 301;
        QTest::newRow("intake account") << fixture("intake-2019.mdb") << account << 28;
        QTest::newRow("empty trainee") << fixture("empty.mdb") << trainee << 1;
        // In the empty register the next account still gets 27.
        QTest::newRow("empty account") << fixture("empty.mdb") << account << 27;
        // Row 300 is deleted, yet the next number is still 301: it comes from the old file's last
        // AutoNumber, not from the largest 编号 left.
        QTest::newRow("after a deleted last trainee") << lastTraineeDeleted() << trainee << 301;
        // The old file's counter of 3 decides, so the next account gets 4.
        QTest::newRow("accounts numbered below the template's") << accountsRenumbered() << account << 4;
    }

    void newRowsContinueAfterTheOldNumbers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, insert);
        QFETCH(int, next);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.mdb"));
        writeFile(old, bytes);
        QString error;
        QVERIFY2(ConvertLegacyRegister(old, convertedName(dir.path()), &error), qPrintable(error));
        DatabaseConnection connection;
        QVERIFY(connection.open(convertedName(dir.path())));
        // 编号 is left out of the insert, so the database assigns it and the test sees which number
        // comes next.
        QVERIFY(connection.execute(insert));
        // Which table was used is told by the statement itself.
        const bool account = insert.contains(u"manager");
        QSqlQuery query(connection.database());
        QVERIFY(query.exec(account ? QStringLiteral("select 编号 from manager where 用户名 = 'new'")
                                   : QStringLiteral("select 编号 from 学员管理 where 学员编号 = 'new'")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), next);
    }

    void emptyRegisterHasOnlyItsAccounts()
    {
        QTemporaryDir dir;
        LegacyConversion report;
        convertFixture("empty.mdb", dir.path(), &report);
        QCOMPARE(report.trainees, 0);
        // The empty register has no trainees but does have two accounts, admin and 123, both with
        // 权限 0.
        QCOMPARE(report.accounts, 2);
        DatabaseConnection connection;
        RecordSet records(connection);
        QVERIFY(connection.open(convertedName(dir.path())));
        QVERIFY(records.open(Trainees, RecordSet::Source::Table));
        QCOMPARE(records.recordCount(), 0);
        QVERIFY(records.open(QStringLiteral("manager"), RecordSet::Source::Table));
        QStringList accounts;
        for (; !records.atEnd(); records.moveNext())
            accounts.append(records.field(QStringLiteral("用户名")) + u' ' + records.field(QStringLiteral("权限")));
        QCOMPARE(accounts, (QStringList{QStringLiteral("admin 0"), QStringLiteral("123 0")}));
    }

    void rowFlagsAreHonoured_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Either way 编号 1 is gone and 编号 300 is there once, read from wherever it lives.
        QTest::newRow("deleted row") << firstTraineeDeleted(true);
        QTest::newRow("moved row") << lastTraineeMovedOverFirst();
    }

    void rowFlagsAreHonoured()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.mdb"));
        writeFile(old, bytes);
        QString error;
        LegacyConversion report;
        QVERIFY2(ConvertLegacyRegister(old, convertedName(dir.path()), &error, &report), qPrintable(error));
        // Either way one trainee is gone, and the report says 299.
        QCOMPARE(report.trainees, 299);
        DatabaseConnection connection;
        QVERIFY(connection.open(convertedName(dir.path())));
        QSqlQuery query(connection.database());
        QVERIFY(query.exec(QStringLiteral("select 编号, 姓名 from 学员管理 where 编号 in (1, 300) order by 编号")));
        QStringList rows;
        while (query.next())
            rows.append(query.value(0).toString() + u' ' + query.value(1).toString());
        // Only 编号 300 comes back, once, with the name read from the unchanged intake. For the
        // moved row this shows it was found through the first row's slot and not read a second
        // time.
        QCOMPARE(rows, QStringList{QStringLiteral("300 ") + cell(300, QStringLiteral("姓名")).toString()});
    }

    void structuralDamageIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // 学杂费 is renamed where page 24, the trainee definition, stores it, so the converter meets
        // a column it does not know.
        QTest::newRow("unknown column") << renamed(QStringLiteral("学杂费"), QStringLiteral("学杂贵"), 24)
                                        << QStringLiteral("不认识的列「学杂贵」");
        // Renamed where page 14 stores the table name, so 学员管理 seems to be missing.
        QTest::newRow("missing table") << renamed(QStringLiteral("学员管理"), QStringLiteral("学员管档"), 14)
                                       << QStringLiteral("没有表「学员管理」");
        // A row is deleted but the count stays at 300, so the converter refuses a register that
        // reads short.
        QTest::newRow("rows short of the count") << firstTraineeDeleted(false) << QStringLiteral("应有 300 行，实际读到 299 行");
    }

    void structuralDamageIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.mdb"));
        writeFile(old, bytes);
        QString error;
        QVERIFY(!ConvertLegacyRegister(old, convertedName(dir.path()), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.mdb")});
        // The old file is compared with the damaged bytes that were written, not with the fixture.
        QCOMPARE(FileBytes(old), bytes);
    }

    void loginConvertsOnYes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // Two accounts, so that both the first account and the one with a non-ASCII name and
        // password are checked.
        QTest::newRow("admin") << QStringLiteral("admin") << QStringLiteral("80631");
        QTest::newRow("会计") << QStringLiteral("会计") << QStringLiteral("张三");
    }

    void loginConvertsOnYes()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        // The login window lists the registers of this run directory, where the old file is put
        // under its own name.
        test::TestRunDirectory run;
        const QString old = run.filePath(QStringLiteral("intake-2019.mdb"));
        writeFile(old, fixture("intake-2019.mdb"));
        MessageBox::Script script;
        // Yes is queued before the pick, because the question comes up during it.
        script.answer(Answer::Yes);
        Login login;
        QVERIFY(login.window.prepare());
        login.pick(QStringLiteral("intake-2019.mdb"));

        QCOMPARE(script.shown().size(), 1);
        const auto &question = script.shown()[0];
        QCOMPARE(question.title, ConversionTitle);
        QCOMPARE(question.icon, MessageBox::Icon::Information);
        QCOMPARE(question.buttons, MessageBox::Buttons::YesNo);
        // The question must name the backup file that the original will be kept as.
        QVERIFY2(question.text.contains(QStringLiteral("旧版程序")) && question.text.contains(QStringLiteral("intake-2019.mdb.jet-backup")),
                 qPrintable(question.text));

        // The original is kept byte for byte beside the register and is not offered as one.
        QCOMPARE(FileBytes(old + QStringLiteral(".jet-backup")), fixture("intake-2019.mdb"));
        // The conversion happens in place: the old path now holds a converted register, no longer
        // a Jet file.
        QVERIFY(!JetFile::inspect(old).isJet());
        // The backup is not offered as a register; only the converted file is listed.
        QCOMPARE(ListDatabaseFiles(), QStringList{QStringLiteral("intake-2019.mdb")});

        QCOMPARE(login.userNames(), (QStringList{QStringLiteral("admin"), QStringLiteral("123"), QStringLiteral("会计")}));
        login.users->setCurrentIndex(login.users->findText(user));
        login.password->setText(password);
        login.loginButton->click();
        QCOMPARE(login.window.result(), int(QDialog::Accepted));
        QCOMPARE(login.window.operatorName(), user);
        // The operator logs in with an account from the old file, and the window opens the
        // converted register at the old path.
        QCOMPARE(login.window.databasePath(), old);
    }

    void loginNoWritesNothing()
    {
        test::TestRunDirectory run;
        // A normal register is opened first, so there are accounts on screen for a No to clear.
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("a.mdb"))));
        writeFile(run.filePath(QStringLiteral("old.mdb")), fixture("intake-2019.mdb"));
        const auto before = DirectorySnapshot(run.path());
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
        login.pick(QStringLiteral("a.mdb"));
        QCOMPARE(login.userNames().size(), 2);

        // This time the answer is No.
        script.answer(Answer::No);
        login.pick(QStringLiteral("old.mdb"));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].buttons, MessageBox::Buttons::YesNo);
        QCOMPARE(DirectorySnapshot(run.path()), before);
        // The earlier register's accounts, path and selection are all cleared, so a refused old
        // file does not leave the previous register silently chosen.
        QVERIFY(login.userNames().isEmpty());
        QVERIFY(login.window.databasePath().isEmpty());
        QCOMPARE(login.databases->currentIndex(), -1);

        // Nothing is left disabled: the same file is offered again, and the other one opens.
        script.answer(Answer::No);
        // Refusing once does not hide the file: picking it again asks again.
        login.pick(QStringLiteral("old.mdb"));
        QCOMPARE(script.shown().size(), 2);
        login.pick(QStringLiteral("a.mdb"));
        QCOMPARE(login.userNames(), (QStringList{QStringLiteral("admin"), QStringLiteral("123")}));
        QCOMPARE(DirectorySnapshot(run.path()), before);
    }

    void unreadableOldFilesAreReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("asked"); // whether the header looked fine enough to ask first
        QTest::addColumn<QString>("reason");
        const QByteArray intake = fixture("intake-2019.mdb");
        // A cut inside a page is caught by the header check, before any question.
        QTest::newRow("cut inside a page") << intake.left(150000) << false << QStringLiteral("截断");
        // A cut at a page boundary passes the header check, so the operator is asked first, and
        // reading then fails as damaged (已损坏).
        QTest::newRow("cut at a page boundary") << intake.left(40 * JetFile::PageSize) << true << QStringLiteral("已损坏");
        QTest::newRow("noise after a Jet header") << jetHeaderThenNoise() << false << QStringLiteral("文件头已损坏");
        // The header is intact, so the question comes first, and the reader fails later on the
        // noisy pages.
        QTest::newRow("noise in the data pages") << noisyTraineePages() << true << QStringLiteral("已损坏");
        QTest::newRow("access 97") << patched(intake, 0x14, QByteArray(1, 0)) << false << QStringLiteral("Access 97");
        // A password with non-ASCII characters: withPassword XORs both bytes of each UTF-16 unit
        // into the header.
        QTest::newRow("database password") << withPassword(intake, QStringLiteral("驾校2019")) << false
                                           << QStringLiteral("密码");
    }

    void unreadableOldFilesAreReported()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asked);
        QFETCH(QString, reason);
        test::TestRunDirectory run;
        writeFile(run.filePath(QStringLiteral("old.mdb")), bytes);
        const auto before = DirectorySnapshot(run.path());
        MessageBox::Script script;
        // Yes is queued only when a question is expected; otherwise the warning is the first and
        // only message.
        if (asked)
            script.answer(Answer::Yes);
        Login login;
        QVERIFY(login.window.prepare());
        login.pick(QStringLiteral("old.mdb"));

        // When asked, the question and then the warning; otherwise the warning alone.
        QCOMPARE(script.shown().size(), asked ? 2 : 1);
        const auto &message = script.shown().last();
        QCOMPARE(message.title, ConversionTitle);
        QCOMPARE(message.icon, MessageBox::Icon::Warning);
        // Every warning gives the reason and also states that the original file was not changed
        // (原文件没有任何改动).
        QVERIFY2(message.text.contains(reason) && message.text.contains(QStringLiteral("原文件没有任何改动")),
                 qPrintable(message.text));
        QCOMPARE(DirectorySnapshot(run.path()), before);
        QVERIFY(login.userNames().isEmpty());
        QCOMPARE(login.databases->currentIndex(), -1);
    }

    void earlierBackupsAreKept()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.mdb"));
        writeFile(old, fixture("empty.mdb"));
        // The first backup name is already taken by an unrelated file.
        writeFile(old + QStringLiteral(".jet-backup"), "an earlier backup");
        // With .jet-backup taken, the next free name is .jet-backup-2.
        QCOMPARE(LegacyBackupPath(old), old + QStringLiteral(".jet-backup-2"));
        QString error;
        LegacyConversion report;
        QVERIFY2(ConvertInPlace(old, &error, &report), qPrintable(error));
        QCOMPARE(report.backupPath, old + QStringLiteral(".jet-backup-2"));
        // The earlier file is not overwritten.
        QCOMPARE(FileBytes(old + QStringLiteral(".jet-backup")), QByteArray("an earlier backup"));
        QCOMPARE(FileBytes(report.backupPath), fixture("empty.mdb"));
        // Once -2 exists, the next free name moves to -3, so the name depends on which files
        // exist.
        QCOMPARE(LegacyBackupPath(old), old + QStringLiteral(".jet-backup-3"));
        // Converted already: a second conversion is refused and changes nothing.
        const auto before = DirectorySnapshot(dir.path());
        // The file is now the program's own format, so a second in-place conversion is refused as
        // not an old-program file.
        QVERIFY(!ConvertInPlace(old, &error));
        QVERIFY2(error.contains(QStringLiteral("不是旧版程序")), qPrintable(error));
        QCOMPARE(DirectorySnapshot(dir.path()), before);
    }

    void commandLineTool_data()
    {
        QTest::addColumn<QByteArray>("oldBytes"); // empty: no OLD argument
        QTest::addColumn<QByteArray>("existingNew"); // empty: NEW does not exist
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // expected in stdout on success, in stderr otherwise
        const QByteArray intake = fixture("intake-2019.mdb");
        // On success each table is reported on stdout with its row count.
        QTest::newRow("converts") << intake << QByteArray() << 0 << QStringLiteral("学员管理: 300 行\nmanager: 3 行\n");
        // An existing NEW file is never overwritten, even when OLD converts fine.
        QTest::newRow("never overwrites") << intake << QByteArray("someone's register") << 1 << QStringLiteral("已经存在");
        QTest::newRow("damaged old file") << intake.left(40 * JetFile::PageSize) << QByteArray() << 1 << QStringLiteral("已损坏");
        QTest::newRow("not an old file") << DatabaseTemplateBytes() << QByteArray() << 1 << QStringLiteral("不是旧版程序");
        // With no arguments the tool exits with 2 and prints its usage.
        QTest::newRow("no arguments") << QByteArray() << QByteArray() << 2 << QStringLiteral("vanteo-convert OLD.mdb NEW.mdb");
    }

    void commandLineTool()
    {
        QFETCH(QByteArray, oldBytes);
        QFETCH(QByteArray, existingNew);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("旧学员.mdb"));
        const QString newPath = dir.filePath(QStringLiteral("新学员.mdb"));
        QStringList arguments;
        // An empty oldBytes means the tool runs with no arguments at all, not even NEW.
        if (!oldBytes.isEmpty()) {
            writeFile(oldPath, oldBytes);
            arguments = {oldPath, newPath};
        }
        if (!existingNew.isEmpty())
            writeFile(newPath, existingNew);
        const auto before = DirectorySnapshot(dir.path());

        QProcess tool;
        // VANTEO_CONVERT_PATH comes from the build and names the tool.
        tool.start(QStringLiteral(VANTEO_CONVERT_PATH), arguments);
        QVERIFY(tool.waitForFinished(120000));
        // A crash would fail here even if the exit code happened to match.
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exitCode);
        // Success is reported on stdout, and failures on stderr.
        QVERIFY2((exitCode == 0 ? out : err).contains(output), qPrintable(out + err));
        if (exitCode == 0) {
            QVERIFY(err.isEmpty());
            DatabaseConnection connection;
            RecordSet records(connection);
            QVERIFY(connection.open(newPath));
            QVERIFY(records.open(Trainees, RecordSet::Source::Table));
            QCOMPARE(records.recordCount(), 300);
            // Only the old and new files are present, with no temporaries left beside them.
            QCOMPARE(DirectorySnapshot(dir.path()).keys(), (QStringList{newPath, oldPath}));
        } else {
            QCOMPARE(DirectorySnapshot(dir.path()), before); // no new file, no leftovers, old untouched
        }
        // The old file is never changed. In the no-arguments row nothing was written at oldPath,
        // and the comparison is against an empty array.
        QCOMPARE(FileBytes(oldPath), oldBytes);
    }
};

// QTEST_MAIN creates the application object that the login window and message boxes need, then
// runs the slots.
QTEST_MAIN(TestLegacy)
#include "test_legacy.moc"

// Strong passwords, rights and lockout of the operator accounts: the plain classes, and the
// windows that use them.
#include "BuildSettings.h"
#include "accounts/AccountRights.h"
#include "accounts/AccountSettingsWindow.h"
#include "accounts/AccountStore.h"
#include "accounts/Clock.h"
#include "accounts/LoginCheck.h"
#include "accounts/PasswordDigest.h"
#include "app/MainWindow.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "data/UserSettings.h"
#include "legacy/LegacyConverter.h"
#include "lists/RecordListView.h"
#include "support/LoginFixture.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestStep.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <argon2.h>

#include <cstring>

using namespace vanteo;
using namespace std::chrono_literals;
using vanteo::test::Login;
using Result = LoginOutcome::Result;

namespace {

// The template's administrator name. It is compared exactly: in roles, "Admin" is not it.
const QString Admin = QStringLiteral("admin");
// The build's passwords are UTF-8 byte strings. The tests read them through these helpers and
// never spell them out.
QString adminPassword() { return QString::fromUtf8(build::DefaultAdminPassword); }
QString secondPassword() { return QString::fromUtf8(build::SecondAccountPassword); }

// A stored text as the Argon2 library encodes it itself.
QString libraryHash(const char *password, uint32_t memoryKiB, uint32_t passes, uint32_t lanes)
{
    // A fixed salt of 16 bytes: the literal's 15 characters plus its terminating zero. The same
    // inputs therefore give the same encoded text on every run.
    const char salt[] = "a salt of 16 by";
    char encoded[160] = {};
    // The arguments follow the library's order: passes, memory in KiB, lanes, password bytes,
    // salt, a 32-byte hash, then the output buffer. strlen counts the bytes of the literal, so a
    // Chinese password is hashed as those bytes. Any result other than ARGON2_OK returns an empty
    // string.
    if (argon2id_hash_encoded(passes, memoryKiB, lanes, password, std::strlen(password), salt, 16, 32, encoded, sizeof encoded)
        != ARGON2_OK)
        return {};
    // The encoded form is ASCII ($argon2id$v=19$m=…,t=…,p=…$salt$hash), so Latin-1 reads it
    // unchanged. The data rows below edit its fields by plain text replacement.
    return QString::fromLatin1(encoded);
}

// A clock the test moves by hand, so lockout waits are checked to the second without sleeping.
class ManualClock : public Clock
{
public:
    QDateTime now() const override { return m_now; }
    // Adds whole seconds. The lockout tests rely on exact steps such as 29 s and then 1 s.
    void advance(std::chrono::seconds by) { m_now = m_now.addSecs(by.count()); }

private:
    // Starts at a fixed UTC instant, so the results do not depend on the machine's time or time
    // zone.
    QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
};

// The tests look at digest and hash by emptiness or by prefix, and compare rights with
// QString::number of the rights constants.
struct StoredRow
{
    QString digest; // 密码
    QString hash;   // 密码散列
    QString rights; // 权限
};

// One account row as stored, read through a connection of the test's own.
StoredRow storedRow(const QString &path, qint64 id)
{
    // The connection is opened and dropped on each call, so every read goes to the file itself and
    // does not depend on the connections under test.
    DatabaseConnection connection;
    RecordSet records(connection);
    connection.open(path);
    // The id is bound as a parameter of the statement.
    records.open(QStringLiteral("select * from manager where 编号 = ?"), RecordSet::Source::Statement, {id});
    return {records.field(QStringLiteral("密码")), records.field(QStringLiteral("密码散列")), records.field(QStringLiteral("权限"))};
}

QStringList columnsOf(const QString &path)
{
    DatabaseConnection connection;
    connection.open(path);
    // The column names come from the driver's record of table manager, in table order. Two
    // registers compare equal only when they have the same columns in the same order.
    const QSqlRecord record = connection.database().record(QStringLiteral("manager"));
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

// A register written before strong passwords: table manager as it was then, with three
// accounts, numbering that has gone past them, and a trainee.
QString makeOldRegister(const test::TestRunDirectory &run)
{
    const QString path = run.filePath(QStringLiteral("old.mdb"));
    // One trainee is written, so the test can show that migration keeps the rows of other tables.
    TEST_SETUP(test::MakeRegister(path, {test::TraineeFields(QStringLiteral("2019001"), QStringLiteral("张三"))}));
    DatabaseConnection connection;
    connection.open(path);
    // The old schema has only four columns, with texts limited to 50 characters. Ids 24 and 26 are
    // the template's admin and operator, and 27 has rights null and a Chinese name as its
    // password. The sequence is raised to 40 so the test can show whether numbering survives.
    const QStringList statements{
        QStringLiteral("drop table manager"),
        QStringLiteral("CREATE TABLE \"manager\" (\"编号\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "\"用户名\" TEXT CHECK (length(\"用户名\") <= 50), \"密码\" TEXT CHECK (length(\"密码\") <= 50), \"权限\" INTEGER)"),
        QStringLiteral("insert into manager values (24, 'admin', '%1', 0)").arg(PasswordDigest(adminPassword())),
        QStringLiteral("insert into manager values (26, '123', '%1', 0)").arg(PasswordDigest(QStringLiteral("123456"))),
        QStringLiteral("insert into manager values (27, '会计', '%1', null)").arg(PasswordDigest(QStringLiteral("张三"))),
        QStringLiteral("update sqlite_sequence set seq = 40 where name = 'manager'"),
    };
    // QVERIFY2 returns from the function it is in, and makeOldRegister returns a QString, so each
    // check runs inside a lambda that returns void. A failing statement marks the test as failed,
    // and the loop goes on.
    for (const QString &statement : statements)
        [&] { QVERIFY2(connection.execute(statement), qPrintable(statement)); }();
    return path;
}

// Reads the AUTOINCREMENT counter that SQLite keeps for manager in sqlite_sequence; a new row gets
// a number above it.
qint64 managerSequence(const QString &path)
{
    DatabaseConnection connection;
    RecordSet records(connection);
    connection.open(path);
    records.open(QStringLiteral("select seq from sqlite_sequence where name = 'manager'"), RecordSet::Source::Statement);
    return records.field(QStringLiteral("seq")).toLongLong();
}

// Logs in through a fresh login window; the outcome's messages are left in script.
bool logIn(const QString &database, const QString &user, const QString &password, const Clock &clock = Clock::system())
{
    // Each call uses a fresh Login, so no typed text and no window state carries over from one
    // attempt to the next.
    Login login;
    login.window.setClock(clock);
    // A failed prepare counts as a failed login.
    if (!login.window.prepare())
        return false;
    login.pick(database);
    login.pickUser(user);
    login.password->setText(password);
    login.loginButton->click();
    // True only when the window accepted the name and password.
    return login.window.result() == QDialog::Accepted;
}

QStringList shownTexts(const MessageBox::Script &script)
{
    // Only the texts of the recorded boxes, in the order shown, so a test can compare whole
    // sequences of messages.
    QStringList texts;
    for (const auto &shown : script.shown())
        texts.append(shown.text);
    return texts;
}

} // namespace

class TestAccountSecurity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a stored text with a typed password and says whether PasswordMatches must
    // accept it. The stored texts are PasswordHash's own hashes, hashes written by the library,
    // damaged or over-cost hashes, and the old digests.
    void passwordMatches_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("matches");
        const QString hash = PasswordHash(QStringLiteral("张三 pw"));
        const QString digest = PasswordDigest(QStringLiteral("ab?"));
        QTest::newRow("hash, same password") << hash << QStringLiteral("张三 pw") << true;
        QTest::newRow("hash, blanks around") << hash << QStringLiteral("\u3000张三 pw ") << true;
        QTest::newRow("hash, other password") << hash << QStringLiteral("张三 pW") << false;
        QTest::newRow("hash, inner blank gone") << hash << QStringLiteral("张三pw") << false;
        // Two characters cut from the end of the hash part must fail, rather than being compared
        // as a shorter hash.
        QTest::newRow("hash, damaged") << hash.left(hash.size() - 2) << QStringLiteral("张三 pw") << false;
        // Stored texts the library wrote itself, with another cost and two lanes, still open.
        const QString written = libraryHash("张三 pw", 8192, 1, 2);
        QTest::newRow("library's hash, same password") << written << QStringLiteral("张三 pw") << true;
        QTest::newRow("library's hash, other password") << written << QStringLiteral("张三 pW") << false;
        QString cost = written;
        // The memory is raised from 8192 KiB to 4194304 KiB (4 GiB), which is beyond any cost
        // PasswordHash writes, so the text must be refused.
        QTest::newRow("cost beyond any written") << cost.replace(QStringLiteral("m=8192"), QStringLiteral("m=4194304"))
                                                 << QStringLiteral("张三 pw") << false;
        // Costs far beyond PasswordHash's are damage: refused before any hashing, which would
        // hang the login (four billion passes) or take a gigabyte, even where the text is sound.
        QTest::newRow("library's hash at the highest costs let through")
            << libraryHash("张三 pw", 8192, 8, 8) << QStringLiteral("张三 pw") << true;
        // Together with the row above, this sets the pass limit: 8 passes open and 9 do not. The
        // next row does the same for lanes, where 8 open and 9 do not.
        QTest::newRow("library's hash, passes beyond them")
            << libraryHash("张三 pw", 8192, 9, 1) << QStringLiteral("张三 pw") << false;
        QTest::newRow("library's hash, lanes beyond them")
            << libraryHash("张三 pw", 8192, 1, 9) << QStringLiteral("张三 pw") << false;
        // Only the t field is edited and the hash part is untouched. The refusal must therefore
        // come from the cost check made before any hashing.
        QTest::newRow("four billion passes") << QString(written).replace(QStringLiteral("t=1"), QStringLiteral("t=4000000000"))
                                             << QStringLiteral("张三 pw") << false;
        QTest::newRow("a gigabyte of memory") << QString(written).replace(QStringLiteral("m=8192"), QStringLiteral("m=1048576"))
                                              << QStringLiteral("张三 pw") << false;
        // p=16777215 is 2^24 − 1, and it is refused like any lane count above the limit.
        QTest::newRow("the library's most lanes") << QString(written).replace(QStringLiteral("p=2"), QStringLiteral("p=16777215"))
                                                  << QStringLiteral("张三 pw") << false;
        QString version = written;
        // v=16 is the older Argon2 version, so a stored text must carry v=19 to match.
        QTest::newRow("other version") << version.replace(QStringLiteral("v=19"), QStringLiteral("v=16"))
                                       << QStringLiteral("张三 pw") << false;
        // A '*' inserted two characters before the last '$' falls inside the salt, which is then
        // no longer valid base64.
        QTest::newRow("salt not base64") << QString(written).insert(written.lastIndexOf(u'$') - 2, u'*')
                                         << QStringLiteral("张三 pw") << false;
        // The library writes base64 without '=' padding, so a trailing '=' counts as damage.
        QTest::newRow("padded hash") << written + u'=' << QStringLiteral("张三 pw") << false;
        // Cutting at the last '$' removes the hash part and leaves only the parameters and the
        // salt.
        QTest::newRow("part missing") << written.left(written.lastIndexOf(u'$')) << QStringLiteral("张三 pw") << false;
        QTest::newRow("digest, same password") << digest << QStringLiteral("ab?") << true;
        QTest::newRow("digest, other password") << digest << QStringLiteral("ab") << false;
        // A character GBK lacks would digest as "?".
        QTest::newRow("digest, character GBK lacks") << digest << QStringLiteral("ab😀") << false;
        // An empty stored text must not match, not even an empty password.
        QTest::newRow("nothing stored") << QString() << QString() << false;
    }

    void passwordMatches()
    {
        QFETCH(QString, stored);
        QFETCH(QString, password);
        QFETCH(bool, matches);
        QCOMPARE(PasswordMatches(password, stored), matches);
    }

    void hashIsSaltedAndEncoded()
    {
        const QString first = PasswordHash(QStringLiteral("80631"));
        const QString second = PasswordHash(QStringLiteral("80631"));
        // PasswordHash writes the library's encoded form with the argon2id prefix and version 19.
        QVERIFY2(first.startsWith(QStringLiteral("$argon2id$v=19$m=")), qPrintable(first));
        QVERIFY(IsPasswordHash(first));
        QVERIFY(!IsPasswordHash(PasswordDigest(QStringLiteral("80631"))));
        QVERIFY(first != second); // a salt of its own
        QVERIFY(first.size() <= 255);
        QVERIFY(PasswordMatches(QStringLiteral("80631"), second));
        // The library reads what we write.
        const QByteArray encoded = first.toLatin1();
        // argon2id_verify takes the password length in bytes: 5 for "80631".
        QCOMPARE(argon2id_verify(encoded.constData(), "80631", 5), int(ARGON2_OK));
    }

    // An MD5 account logs in, and its stored text becomes the strong form at that login.
    void digestAccountIsUpgradedAtLogin_data()
    {
        // The template's two accounts, with their ids and the build's passwords for them.
        QTest::addColumn<QString>("user");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("password");
        QTest::newRow("admin") << Admin << qint64(24) << adminPassword();
        QTest::newRow("123") << QStringLiteral("123") << qint64(26) << secondPassword();
    }

    void digestAccountIsUpgradedAtLogin()
    {
        QFETCH(QString, user);
        QFETCH(qint64, id);
        QFETCH(QString, password);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        // Before the first login, the template row holds the digest of the password.
        QCOMPARE(storedRow(path, id).digest, PasswordDigest(password));
        // The script keeps boxes from opening. At the end, it must hold only the single
        // wrong-password box.
        MessageBox::Script script;

        QVERIFY(logIn(QStringLiteral("a.mdb"), user, password));
        const StoredRow upgraded = storedRow(path, id);
        QVERIFY2(upgraded.hash.startsWith(QStringLiteral("$argon2id$")), qPrintable(upgraded.hash));
        QVERIFY(upgraded.digest.isEmpty()); // the weak digest is gone from the file

        // A blank before the password still logs in, because the ends are trimmed. A second login
        // leaves the hash unchanged, so the upgrade happens only once.
        QVERIFY(logIn(QStringLiteral("a.mdb"), user, QStringLiteral(" ") + password));
        QCOMPARE(storedRow(path, id).hash, upgraded.hash); // upgraded once
        // A trailing character makes the password wrong. Its box is the only box the whole test
        // shows.
        QVERIFY(!logIn(QStringLiteral("a.mdb"), user, password + QStringLiteral("x")));
        QCOMPARE(shownTexts(script), QStringList{QStringLiteral("您输入的口令不对,请重新输入.")});
    }

    // A register whose admin hash asks for four billion passes: the admin's password no longer
    // opens it, as with any damaged stored text, and the other account logs in (its login also
    // asks whether admin still has the default password).
    void hashWithHostileCostsOpensNothing()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        // The library's hash of the right admin password, with passes edited to four billion. The
        // password is right, so only the cost check can refuse it.
        const QString hostile = libraryHash(build::DefaultAdminPassword, 8192, 1, 1)
                                    .replace(QStringLiteral("t=1"), QStringLiteral("t=4000000000"));
        {
            DatabaseConnection connection;
            QVERIFY(connection.open(path));
            // 密码 is set to null, so the old digest cannot be used in place of the hash.
            QVERIFY(connection.execute(QStringLiteral("update manager set 密码散列 = ?, 密码 = null where 用户名 = ?"),
                                       {hostile, Admin}));
        }
        MessageBox::Script script;
        // The login is expected to end with the ordinary wrong-password box, without running the
        // hash.
        QVERIFY(!logIn(QStringLiteral("a.mdb"), Admin, adminPassword()));
        QCOMPARE(shownTexts(script), QStringList{QStringLiteral("您输入的口令不对,请重新输入.")});
        // The operator account still logs in, because only admin's stored text was edited.
        QVERIFY(logIn(QStringLiteral("a.mdb"), QStringLiteral("123"), secondPassword()));
    }

    // Each row lists accounts with their stored rights and the role RoleOf must give each. A 0
    // means no rights of its own. In the rows, such an account is an administrator only if it is
    // named admin, or if no account is named admin and none has administrator rights.
    void roles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<QList<AccountRole>>("roles");
        const auto A = AccountRole::Administrator, O = AccountRole::Operator;
        QTest::newRow("template: admin by name, the other an operator")
            << QStringList{Admin, QStringLiteral("123")} << QList<int>{0, 0} << QList<AccountRole>{A, O};
        QTest::newRow("old file without admin: everyone")
            << QStringList{QStringLiteral("会计"), QStringLiteral("出纳")} << QList<int>{0, 0} << QList<AccountRole>{A, A};
        QTest::newRow("rights of its own win over the name")
            << QStringList{Admin, QStringLiteral("校长"), QStringLiteral("前台")} << QList<int>{OperatorRights, AdministratorRights, 0}
            << QList<AccountRole>{O, A, O};
        QTest::newRow("an operator added to an old file leaves the others administrators")
            << QStringList{QStringLiteral("会计"), QStringLiteral("前台")} << QList<int>{0, OperatorRights} << QList<AccountRole>{A, O};
        QTest::newRow("name compared exactly") << QStringList{QStringLiteral("Admin"), QStringLiteral("x"), QStringLiteral("校长")}
                                               << QList<int>{0, 0, AdministratorRights} << QList<AccountRole>{O, O, A};
    }

    void roles()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, rights);
        QFETCH(QList<AccountRole>, roles);
        QList<Account> accounts;
        for (qsizetype i = 0; i < names.size(); ++i)
            accounts.append({i + 1, names[i], rights[i]});
        for (qsizetype i = 0; i < accounts.size(); ++i)
            QCOMPARE(RoleOf(accounts[i], accounts), roles[i]);
    }

    // No wait below five failures. From five on, the wait starts at 30 s and doubles with each
    // further failure (60 at six, 480 at nine). From ten on it is capped at 900 s.
    void lockoutWait_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("none") << 0 << qint64(0);
        QTest::newRow("four") << 4 << qint64(0);
        QTest::newRow("five") << 5 << qint64(30);
        QTest::newRow("six") << 6 << qint64(60);
        QTest::newRow("nine") << 9 << qint64(480);
        QTest::newRow("ten: capped") << 10 << qint64(900);
        // The cap holds for any count, however large.
        QTest::newRow("many") << 1000 << qint64(900);
    }

    void lockoutWait()
    {
        QFETCH(int, failures);
        QFETCH(qint64, seconds);
        QCOMPARE(LockoutWait(failures).count(), seconds);
    }

    // Five wrong passwords lock the name; while locked even the right one is not checked; the
    // lock lies in the register, so a second desk sees it; a login starts the count again.
    void lockoutFollowsTheClock()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        // Two connections to one file stand for two desks, and both LoginChecks share one
        // ManualClock.
        DatabaseConnection desk1, desk2;
        RecordSet records1(desk1), records2(desk2);
        QVERIFY(desk1.open(path) && desk2.open(path));
        AccountStore store1(desk1, records1), store2(desk2, records2);
        ManualClock clock;
        LoginCheck check1(store1, clock), check2(store2, clock);
        const QString user = QStringLiteral("123");

        // Four wrong passwords on alternating desks, each with no wait. The count is kept in the
        // register, not per desk.
        for (int i = 0; i < 4; ++i) {
            const LoginOutcome wrong = (i % 2 ? check1 : check2).attempt(user, QStringLiteral("wrong"));
            QCOMPARE(wrong.result, Result::WrongPassword);
            QCOMPARE(wrong.wait, 0s);
        }
        // The fifth failure, counted across both desks, sets a 30 s lock.
        QCOMPARE(check1.attempt(user, QStringLiteral("wrong")).wait, 30s);
        clock.advance(29s);
        // 29 s later even the right password is not checked. The result is Locked, with 1 s left.
        const LoginOutcome locked = check2.attempt(user, secondPassword());
        QCOMPARE(locked.result, Result::Locked);
        QCOMPARE(locked.wait, 1s);
        QCOMPARE(check1.attempt(Admin, adminPassword()).result, Result::Admitted); // other names go on

        clock.advance(1s);
        // At exactly 30 s the lock is over, but the count is not reset. The sixth failure in a row
        // locks the name for 60 s.
        QCOMPARE(check1.attempt(user, QStringLiteral("wrong")).wait, 60s); // doubled
        clock.advance(60s);
        // When those 60 s have passed, the right password is admitted, with id 26 and the operator
        // role of the template's "123".
        const LoginOutcome admitted = check2.attempt(user, secondPassword());
        QCOMPARE(admitted.result, Result::Admitted);
        QCOMPARE(admitted.accountId, 26);
        QCOMPARE(admitted.role, AccountRole::Operator);
        // The successful login cleared the count, so one more wrong password gives no wait.
        QCOMPARE(check1.attempt(user, QStringLiteral("wrong")).wait, 0s); // counted afresh
    }

    void lockFromAClockPutBackDoesNotHold()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        DatabaseConnection connection;
        RecordSet records(connection);
        QVERIFY(connection.open(path));
        AccountStore store(connection, records);
        ManualClock clock;
        // The lock ends 905 s ahead, which is more than the 900 s any wait can reach, so it can
        // only come from a clock that was set back. The right password must still be admitted.
        store.lockUntil(Admin, clock.now().addSecs(15 * 60 + 5).toMSecsSinceEpoch());
        QCOMPARE(LoginCheck(store, clock).attempt(Admin, adminPassword()).result, Result::Admitted);
    }

    void loginWindowSaysHowLong()
    {
        test::TestRunDirectory run;
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("a.mdb"))));
        MessageBox::Script script;
        ManualClock clock;
        // Five wrong logins through the window; the fifth sets the 30 s lock.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!logIn(QStringLiteral("a.mdb"), Admin, QStringLiteral("wrong"), clock));
        clock.advance(10s);
        QVERIFY(!logIn(QStringLiteral("a.mdb"), Admin, adminPassword(), clock));
        const QStringList texts = shownTexts(script);
        // Six boxes: five for wrong passwords and one for the lock. The fourth is the ordinary
        // text, the fifth names the 30 s wait, and the sixth gives the 20 s still left 10 s later.
        QCOMPARE(texts.size(), 6);
        QCOMPARE(texts[3], QStringLiteral("您输入的口令不对,请重新输入."));
        QCOMPARE(texts[4], QStringLiteral("您输入的口令不对,该用户已连续输错多次,请30秒后再试."));
        QCOMPARE(texts[5], QStringLiteral("该用户密码输错次数过多,已暂时锁定,请20秒后再试."));
        // 30 s after the fifth failure the lock has run out, and the right password is admitted.
        clock.advance(20s);
        QVERIFY(logIn(QStringLiteral("a.mdb"), Admin, adminPassword(), clock));
    }

    // A register from before: picking it adds the columns, keeps every row and the numbering,
    // and every account still logs in.
    void oldRegisterIsMigratedWhenPicked()
    {
        test::TestRunDirectory run;
        const QString path = makeOldRegister(run);
        const QString fresh = run.filePath(QStringLiteral("fresh.mdb"));
        QVERIFY(test::MakeRegister(fresh));
        // Before migration the old table has only its four columns.
        QCOMPARE(columnsOf(path).size(), 4);
        MessageBox::Script script;

        // Logging in as 会计 (id 27) picks the old file, which migrates it.
        QVERIFY(logIn(QStringLiteral("old.mdb"), QStringLiteral("会计"), QStringLiteral("张三")));
        // After migration, the columns equal a fresh register's columns, in the same order.
        QCOMPARE(columnsOf(path), columnsOf(fresh));
        // The counter still reads 40, so new accounts get numbers after the old ones.
        QCOMPARE(managerSequence(path), 40);
        QCOMPARE(test::StoredColumn(path, QStringLiteral("姓名")), QStringList{QStringLiteral("张三")});
        QCOMPARE(storedRow(path, 24).digest, PasswordDigest(adminPassword())); // untouched until it logs in
        // Account 27 has logged in, so its row now holds the strong hash.
        QVERIFY(storedRow(path, 27).hash.startsWith(QStringLiteral("$argon2id$")));

        QVERIFY(logIn(QStringLiteral("old.mdb"), Admin, adminPassword()));
        QVERIFY(logIn(QStringLiteral("old.mdb"), QStringLiteral("123"), QStringLiteral("123456")));
        QVERIFY(logIn(QStringLiteral("old.mdb"), QStringLiteral("会计"), QStringLiteral("张三")));
        // Neither the migration nor any of the logins showed a box.
        QVERIFY(script.shown().isEmpty());
    }

    // Each account of a converted legacy file logs in with its password and gets the role listed.
    void convertedOldFileKeepsEveryAccount_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<AccountRole>("role");
        QTest::newRow("admin") << Admin << QStringLiteral("80631") << AccountRole::Administrator;
        QTest::newRow("123") << QStringLiteral("123") << QStringLiteral("123456") << AccountRole::Operator;
        QTest::newRow("会计, GBK password") << QStringLiteral("会计") << QStringLiteral("张三") << AccountRole::Operator;
    }

    void convertedOldFileKeepsEveryAccount()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(AccountRole, role);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("intake.mdb"));
        QString error;
        // The legacy file lies in the directory named by the fixtures environment variable. error
        // carries the converter's reason into the failure message.
        QVERIFY2(ConvertLegacyRegister(qEnvironmentVariable("VANTEO_LEGACY_FIXTURES") + QStringLiteral("/intake-2019.mdb"), path, &error), qPrintable(error));
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
        login.pick(QStringLiteral("intake.mdb"));
        login.pickUser(user);
        login.password->setText(password);
        login.loginButton->click();
        QCOMPARE(login.window.result(), int(QDialog::Accepted));
        QCOMPARE(login.window.operatorAccount().role, role);

        DatabaseConnection connection;
        RecordSet records(connection);
        QVERIFY(connection.open(path));
        AccountStore store(connection, records);
        // A separate connection checks that the stored text is now a strong hash and that a longer
        // password does not match.
        const std::optional<PasswordMatch> match = store.matchPassword(user, password);
        QVERIFY(match);
        QVERIFY(IsPasswordHash(match->stored));
        QVERIFY(!store.matchPassword(user, password + QStringLiteral("1")));
    }

    // Logged in as the template's "123": the administrator commands are disabled with the
    // reason, and their handlers refuse when reached anyway; nothing on disk changes.
    void operatorCannotReachAdministratorCommands()
    {
        test::MainWindowSession session;
        const QString path = session.run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path, {test::TraineeFields(QStringLiteral("2019001"), QStringLiteral("张三"))}));
        Dialogs::Script dialogs; // a name asked for would fail the test
        // The login made during start() is answered as account "123" with the build's second
        // password.
        test::ScheduleLogin(0, QStringLiteral("123"), secondPassword());
        QVERIFY(session.window.start());
        QCOMPARE(session.window.appState().operatorAccount.role, AccountRole::Operator);
        // The files in the run directory before the commands, to show afterwards that none was
        // created or removed.
        const QStringList filesBefore = QDir(session.run.path()).entryList(QDir::Files);

        const QStringList commands{QStringLiteral("&1.新建数据库"), QStringLiteral("&2.备份数据库"), QStringLiteral("&3.切换数据库"),
                                   QStringLiteral("&4.初始化数据"), QStringLiteral("数据库操作")};
        // Each command must be disabled, with the administrator-only tooltip. All of them but the
        // menu 数据库操作 are also triggered directly, and each must refuse with a box.
        for (const QString &name : commands) {
            auto *action = session.child<QAction>(name);
            QVERIFY2(!action->isEnabled(), qPrintable(name));
            QCOMPARE(action->toolTip(), AdministratorOnlyText());
            if (name != QStringLiteral("数据库操作"))
                emit action->triggered();
        }
        // Four commands were triggered, so there are four refusal boxes with the same text.
        QCOMPARE(shownTexts(session.script), QStringList(4, AdministratorOnlyText()));
        QVERIFY(dialogs.prompts().isEmpty());
        // No file appeared or vanished, and the stored trainee is still there.
        QCOMPARE(QDir(session.run.path()).entryList(QDir::Files), filesBefore);
        QCOMPARE(test::StoredColumn(path, QStringLiteral("姓名")), QStringList{QStringLiteral("张三")});
        // The login settings stay open to operators, for their own password.
        QVERIFY(session.child<QAction>(QStringLiteral("&E.登录设置"))->isEnabled());
        QVERIFY(session.part(17).isEmpty() == false); // admin still has its default password
    }

    void administratorHasTheCommands()
    {
        test::MainWindowSession session;
        // start() with the session's defaults logs in as an administrator.
        QVERIFY(session.start());
        QCOMPARE(session.window.appState().operatorAccount.role, AccountRole::Administrator);
        for (const char *name : {"&1.新建数据库", "&2.备份数据库", "&3.切换数据库", "&4.初始化数据", "数据库操作"})
            QVERIFY2(session.child<QAction>(QString::fromUtf8(name))->isEnabled(), name);
    }

    // An operator's account window shows their own account only, and changes its password only
    // with the present one.
    void operatorChangesOnlyTheirOwnPassword()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        MessageBox::Script script;
        // The window for this register, logged in as account 26 with the operator role.
        AccountSettingsWindow window(path, {path, 26, AccountRole::Operator});
        auto *list = window.findChild<RecordListView *>(QStringLiteral("超级列表框1"));
        auto *password = window.findChild<QLineEdit *>(QStringLiteral("编辑框44"));
        auto *oldPassword = window.findChild<QLineEdit *>(QStringLiteral("编辑框原密码"));
        auto *change = window.findChild<QPushButton *>(QStringLiteral("按钮修改"));
        // Only the operator's own account is listed.
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("123"));
        for (const char *name : {"按钮添加", "按钮删除"}) {
            auto *button = window.findChild<QPushButton *>(QString::fromUtf8(name));
            QVERIFY(!button->isEnabled());
            QCOMPARE(button->toolTip(), AdministratorOnlyText());
        }
        // The default-password note stays hidden from an operator.
        QVERIFY(!window.findChild<QLabel *>(QStringLiteral("标签默认密码"))->isVisibleTo(&window));

        list->selectRow(0);
        password->setText(QStringLiteral("新密码"));
        oldPassword->setText(QStringLiteral("wrong"));
        change->click();
        QCOMPARE(script.shown().last().text, QStringLiteral("原密码不对,请输入您现在的密码."));
        // A wrong present password changes nothing: the old digest is still stored.
        QCOMPARE(storedRow(path, 26).digest, PasswordDigest(secondPassword()));

        // Another account's name typed over the own row changes no one's password.
        const StoredRow adminBefore = storedRow(path, 24);
        list->selectRow(0);
        // The name field is overwritten with admin while the operator's own row stays selected.
        window.findChild<QLineEdit *>(QStringLiteral("编辑框33"))->setText(Admin);
        password->setText(QStringLiteral("新密码"));
        oldPassword->setText(secondPassword());
        change->click();
        QCOMPARE(script.shown().last().text, QStringLiteral("操作员只能修改自己的密码,不能修改其他用户的密码."));
        QCOMPARE(storedRow(path, 26).digest, PasswordDigest(secondPassword()));
        // Neither admin's digest nor admin's hash changed.
        QCOMPARE(storedRow(path, 24).digest, adminBefore.digest);
        QCOMPARE(storedRow(path, 24).hash, adminBefore.hash);

        // Clearing first makes the next selection a fresh one, so the row's own name fills the
        // field again, as the successful change below needs.
        list->clearSelection();
        list->selectRow(0);
        password->setText(QStringLiteral("新密码"));
        oldPassword->setText(secondPassword());
        change->click();
        QCOMPARE(script.shown().last().text, QStringLiteral("修改成功,软件重启后生效."));
        // The change writes the strong hash and clears the old digest.
        QVERIFY(PasswordMatches(QStringLiteral("新密码"), storedRow(path, 26).hash));
        QVERIFY(storedRow(path, 26).digest.isEmpty());
    }

    // An administrator sets any account's password without knowing it, also in a register
    // switched to, where no account is their own; but an old password typed is checked, never
    // passed over with a success message.
    void oldPasswordTypedIsChecked_data()
    {
        // Each row gives what is typed as the old password, the box expected, and whether the
        // password must change.
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        QTest::newRow("none typed") << QString() << QStringLiteral("修改成功,软件重启后生效.") << true;
        QTest::newRow("the right one") << adminPassword() << QStringLiteral("修改成功,软件重启后生效.") << true;
        QTest::newRow("a wrong one") << QStringLiteral("11111") << QStringLiteral("原密码不对,请输入您现在的密码.") << false;
    }

    void oldPasswordTypedIsChecked()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("b.mdb"));
        QVERIFY(test::MakeRegister(path));
        MessageBox::Script script;
        // Logged in to register a, then switched to b.
        AccountSettingsWindow window(path, {run.filePath(QStringLiteral("a.mdb")), 24, AccountRole::Administrator});
        auto *list = window.findChild<RecordListView *>(QStringLiteral("超级列表框1"));
        QCOMPARE(list->model()->index(0, 0).data().toString(), Admin);
        list->selectRow(0);
        window.findChild<QLineEdit *>(QStringLiteral("编辑框44"))->setText(QStringLiteral("b2027"));
        window.findChild<QLineEdit *>(QStringLiteral("编辑框原密码"))->setText(oldPassword);
        window.findChild<QPushButton *>(QStringLiteral("按钮修改"))->click();
        QCOMPARE(script.shown().last().text, message);
        QCOMPARE(PasswordMatches(QStringLiteral("b2027"), storedRow(path, 24).hash), changed);
        // A successful change also clears the digest; a refused one leaves it in place.
        QCOMPARE(storedRow(path, 24).digest.isEmpty(), changed);
    }

    void administratorAddsOperatorsAndAdministrators()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        MessageBox::Script script;
        AccountSettingsWindow window(path, {path, 24, AccountRole::Administrator});
        auto *name = window.findChild<QLineEdit *>(QStringLiteral("编辑框33"));
        auto *password = window.findChild<QLineEdit *>(QStringLiteral("编辑框44"));
        auto *administrator = window.findChild<QCheckBox *>(QStringLiteral("选择框管理员"));
        auto *add = window.findChild<QPushButton *>(QStringLiteral("按钮添加"));
        name->setText(QStringLiteral("前台"));
        password->setText(QStringLiteral("p1"));
        // 前台 is added with the administrator box unchecked, so it is added as an operator.
        add->click();
        name->setText(QStringLiteral("校长"));
        password->setText(QStringLiteral("p2"));
        administrator->setChecked(true);
        add->click();
        // New ids follow the template's 26, so they are 27 and 28, with rights stored as numbers.
        QCOMPARE(storedRow(path, 27).rights, QString::number(OperatorRights));
        QCOMPARE(storedRow(path, 28).rights, QString::number(AdministratorRights));
        QVERIFY(PasswordMatches(QStringLiteral("p2"), storedRow(path, 28).hash));
        // After an add, the administrator box is unchecked again.
        QVERIFY(!administrator->isChecked());

        // Selecting a row shows that account's role.
        auto *list = window.findChild<RecordListView *>(QStringLiteral("超级列表框1"));
        // The expected role for each name. Rows for other names are skipped, and the count shows
        // that all four were seen.
        const QHash<QString, bool> administrators{{Admin, true}, {QStringLiteral("123"), false},
                                                  {QStringLiteral("前台"), false}, {QStringLiteral("校长"), true}};
        int checked = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QString user = list->model()->index(row, 0).data().toString();
            if (!administrators.contains(user))
                continue;
            list->selectRow(row);
            QVERIFY2(administrator->isChecked() == administrators.value(user), qPrintable(user));
            ++checked;
        }
        QCOMPARE(checked, administrators.size());
    }

    // The default-password check's answer is kept under the accounts' fingerprint: asked again
    // for the same accounts it is read back (here a planted answer shows it is not checked
    // again), and any change of the accounts is checked anew.
    void defaultPasswordAnswerIsKeptForTheSameAccounts()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        DatabaseConnection connection;
        RecordSet records(connection);
        QVERIFY(connection.open(path));
        AccountStore accounts(connection, records);
        QVERIFY(AdminHasDefaultPassword(accounts));

        // The answer is stored in the user settings under "admin/" plus the accounts' fingerprint.
        const QString key = QStringLiteral("admin/") + AccountsFingerprint(accounts);
        QVERIFY(OpenUserSettings(DefaultPasswordAnswersFile)->value(key).toBool());
        // Planting false for the same fingerprint makes the check read false, though admin still
        // has the default password. The answer is read back, not checked again.
        OpenUserSettings(DefaultPasswordAnswersFile)->setValue(key, false);
        QVERIFY(!AdminHasDefaultPassword(accounts));

        // Each change writes a new salted hash and so gives a new fingerprint. Setting the default
        // back is therefore checked anew and found true, although the planted false is still
        // stored under the old key.
        QCOMPARE(accounts.changePassword(24, PasswordHash(QStringLiteral("好密码2026"))), AccountStore::Change::Done);
        QVERIFY(!AdminHasDefaultPassword(accounts));
        QCOMPARE(accounts.changePassword(24, PasswordHash(adminPassword())), AccountStore::Change::Done);
        QVERIFY(AdminHasDefaultPassword(accounts));
    }

    // While admin keeps the build's password, the login says so and the account window offers
    // the change, with the present password filled in for the admin who is logged in.
    void defaultPasswordIsPointedOut()
    {
        test::MainWindowSession session;
        QVERIFY(test::MakeRegister(session.run.filePath(QStringLiteral("a.mdb"))));
        QVERIFY(session.start());
        // Status part 17 carries the default-password note after login.
        QVERIFY2(session.part(17).contains(QStringLiteral("默认密码")), qPrintable(session.part(17)));
        const QString path = session.run.filePath(QStringLiteral("a.mdb"));

        AccountSettingsWindow window(path, session.window.appState().operatorAccount);
        auto *note = window.findChild<QLabel *>(QStringLiteral("标签默认密码"));
        QVERIFY(note->isVisibleTo(&window));
        // The offer button fills the name field with admin, so only the new password is typed.
        window.findChild<QPushButton *>(QStringLiteral("按钮修改默认密码"))->click();
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("编辑框33"))->text(), Admin);
        window.findChild<QLineEdit *>(QStringLiteral("编辑框44"))->setText(QStringLiteral("好密码2026"));
        window.findChild<QPushButton *>(QStringLiteral("按钮修改"))->click();
        // The confirmation goes through the session's box script.
        QCOMPARE(session.lastMessage(), QStringLiteral("修改成功,软件重启后生效."));
        // Once the password is changed, the note is hidden in the window.
        QVERIFY(!note->isVisibleTo(&window));

        // A new main window, logged in with the new password, shows nothing in part 17.
        MainWindow again;
        test::ScheduleLogin(0, Admin, QStringLiteral("好密码2026"));
        QVERIFY(again.start());
        QVERIFY(again.findChild<QLabel *>(QStringLiteral("状态条1_17"))->text().isEmpty());
    }

    // The status bar's note follows what the register holds once the account window closes:
    // gone after admin's password was changed there, back after another desk set the default
    // again (the window itself then changed nothing).
    void defaultPasswordNoteFollowsTheAccountWindow()
    {
        test::MainWindowSession session;
        const QString path = session.run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        QVERIFY(session.start());
        QVERIFY2(session.part(17).contains(QStringLiteral("默认密码")), qPrintable(session.part(17)));

        // The account window is modal and trigger waits on it, so its steps run from a zero-time
        // timer once it is the active modal widget.
        QTimer::singleShot(0, [] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(window);
            window->findChild<QPushButton *>(QStringLiteral("按钮修改默认密码"))->click();
            window->findChild<QLineEdit *>(QStringLiteral("编辑框44"))->setText(QStringLiteral("好密码2026"));
            window->findChild<QPushButton *>(QStringLiteral("按钮修改"))->click();
            // Closing the window is what brings the status bar up to date with the register.
            window->reject();
        });
        QVERIFY(session.trigger(QStringLiteral("&E.登录设置")));
        QCOMPARE(session.lastMessage(), QStringLiteral("修改成功,软件重启后生效."));
        QCOMPARE(session.part(17), QString());
        {
            // A second connection stands for another desk. It first confirms that the window's
            // change reached the file, then sets the default password again.
            DatabaseConnection otherDesk;
            RecordSet records(otherDesk);
            QVERIFY(otherDesk.open(path));
            AccountStore accounts(otherDesk, records);
            QVERIFY(accounts.passwordMatches(24, QStringLiteral("好密码2026")));
            QCOMPARE(accounts.changePassword(24, PasswordHash(adminPassword())), AccountStore::Change::Done);
        }
        // This time the window is closed without any change. The note must still come back,
        // because it follows what the register holds.
        QTimer::singleShot(0, [] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(window);
            window->reject();
        });
        QVERIFY(session.trigger(QStringLiteral("&E.登录设置")));
        QVERIFY2(session.part(17).contains(QStringLiteral("默认密码")), qPrintable(session.part(17)));
    }
};

// QTEST_MAIN rather than the GUI-less main, because these tests open windows.
QTEST_MAIN(TestAccountSecurity)
#include "test_account_security.moc"

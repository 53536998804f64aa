// Login and operator accounts, driven through the real windows and the message-box script.
#include "BuildSettings.h"
#include "accounts/AccountSettingsWindow.h"
#include "accounts/AccountStore.h"
#include "accounts/LoginWindow.h"
#include "accounts/PasswordDigest.h"
#include "app/MainWindow.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "lists/RecordListView.h"
#include "support/LoginDriver.h"
#include "support/LoginFixture.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestStep.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vanteo;
using vanteo::test::Login;
using Answer = MessageBox::Answer;
using Removal = AccountStore::Removal;

namespace {

// Tests the login and account features by driving the real windows and the AccountStore against
// register files made fresh in a TestRunDirectory. The helpers open a DatabaseConnection and
// RecordSet of their own on a register, so each check reads what the file holds rather than what a
// widget shows. Each test installs a MessageBox::Script before it builds a window, so message
// boxes are recorded and answered with whatever script.answer last set instead of blocking.
// Accounts wraps an AccountSettingsWindow, and Login does the same for the login dialog. Dialogs
// run modally inside start() or a menu action are driven by a zero-delay QTimer, which fires once
// that dialog's event loop is running.
const QString Admin = QStringLiteral("admin");
// Converted from the UTF-8 build setting on each call. The tests compare it with the template's
// stored digest, the login dialog's prefilled password and the dialog's tooltip.
QString adminPassword() { return QString::fromUtf8(build::DefaultAdminPassword); }

// Every file under a directory with its bytes, to show that nothing was written.
// What a row's password is checked against: the strong hash, or the older digest before it.
QString storedPassword(const RecordSet &records)
{
    const QString hash = records.field(QStringLiteral("密码散列"));
    return hash.isEmpty() ? records.field(QStringLiteral("密码")) : hash;
}

// The accounts of a register as name -> stored password, read through a connection of the test's own.
QMap<QString, QString> accounts(const QString &path)
{
    // A separate connection is used so the reading does not share the window's or store's
    // connection. The RecordSet is bound to it before the file is opened.
    DatabaseConnection connection;
    RecordSet records(connection);
    connection.open(path);
    records.open(QStringLiteral("manager"), RecordSet::Source::Table);
    // Keyed by user name, so on a register holding one name twice, the later row in table order
    // replaces the earlier one. An empty manager table gives an empty map.
    QMap<QString, QString> result;
    for (; !records.atEnd(); records.moveNext())
        result.insert(records.field(QStringLiteral("用户名")), storedPassword(records));
    return result;
}

// The rows of manager in table order as "编号 用户名", to count and identify them.
QStringList managerRows(const QString &path)
{
    DatabaseConnection connection;
    RecordSet records(connection);
    connection.open(path);
    records.open(QStringLiteral("manager"), RecordSet::Source::Table);
    // Unlike accounts(), duplicates are kept, so two admin rows show up as two entries with their
    // own 编号.
    QStringList rows;
    for (; !records.atEnd(); records.moveNext())
        rows.append(records.field(QStringLiteral("编号")) + u' ' + records.field(QStringLiteral("用户名")));
    return rows;
}

// Reads one row by its 编号 and returns what storedPassword picks for it. Tests use this to see that
// a change to one row left a same-named row alone.
QString storedDigest(const QString &path, const QString &id)
{
    DatabaseConnection connection;
    RecordSet records(connection);
    connection.open(path);
    // The id is passed as a bound value rather than spliced into the statement text.
    records.open(QStringLiteral("select 密码, 密码散列 from manager where 编号 = ?"), RecordSet::Source::Statement, {id});
    return storedPassword(records);
}

// A register converted from an old file may hold a name twice: the template's admin (编号 24,
// the build password) and a second admin with the password "other".
QString makeTwoAdmins(const test::TestRunDirectory &run)
{
    // The template register already holds admin as 24 and 123 as 26, so the result has three rows:
    // 24, 26 and 30.
    const QString path = run.filePath(QStringLiteral("a.mdb"));
    // QVERIFY cannot be used in this function, because its bare return would not compile in a
    // function that returns QString.
    TEST_SETUP(test::MakeRegister(path));
    DatabaseConnection connection;
    connection.open(path);
    // The row is given 编号 30 explicitly and only the older 密码 digest, with both values bound as
    // parameters.
    connection.execute(QStringLiteral("insert into manager (编号, 用户名, 密码) values (30, ?, ?)"),
                       {QStringLiteral("admin"), PasswordDigest(QStringLiteral("other"))});
    return path;
}

// Writes only the older 密码 digest.
void setPassword(const QString &path, const QString &user, const QString &password)
{
    DatabaseConnection connection;
    QVERIFY(connection.open(path));
    // The update matches on 用户名, so on a register with two rows of that name, both rows would
    // change.
    QVERIFY(connection.execute(QStringLiteral("update manager set 密码 = ? where 用户名 = ?"), {PasswordDigest(password), user}));
}

// An administrator's session whose account lies in another register.
const LoggedInAccount AdministratorElsewhere{QString(), 0, AccountRole::Administrator};

// Wraps an AccountSettingsWindow for tests. The members are initialised in declaration order, so
// window is built before list, name and password look up its children by object name. Reordering
// the fields would make the lookups run on an unconstructed window. A renamed widget makes
// findChild return null, and the test then crashes when it uses it.
struct Accounts
{
    // By default the session is an administrator's with no register path, so the window may manage
    // accounts while none of the opened register's rows counts as the logged-in one.
    explicit Accounts(const QString &path, const LoggedInAccount &loggedIn = AdministratorElsewhere) : window(path, loggedIn) {}
    AccountSettingsWindow window;
    RecordListView *list = window.findChild<RecordListView *>(QStringLiteral("超级列表框1"));
    QLineEdit *name = window.findChild<QLineEdit *>(QStringLiteral("编辑框33"));
    QLineEdit *password = window.findChild<QLineEdit *>(QStringLiteral("编辑框44"));

    // The button is found by its UTF-8 object name on every press. A wrong name gives null.
    void press(const char *button) { window.findChild<QPushButton *>(QString::fromUtf8(button))->click(); }
    // Returns column 0 of each row. Wherever column 1 holds text, it adds a "<password shown>"
    // entry, so a list that displayed passwords would no longer compare equal. For example, the
    // template register gives {admin, 123}.
    QStringList listed() const
    {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            names.append(list->model()->index(row, 0).data().toString());
            if (!list->model()->index(row, 1).data().toString().isEmpty())
                names.append(QStringLiteral("<password shown>"));
        }
        return names;
    }
    // Any message the add produces goes to the active MessageBox::Script, where the test reads it
    // back.
    void add(const QString &user, const QString &pass)
    {
        name->setText(user);
        password->setText(pass);
        press("按钮添加");
    }
};

} // namespace

class TestAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digest_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("blank");
        QTest::newRow("ascii") << QStringLiteral("80631") << QByteArray("80631") << false;
        QTest::newRow("chinese in GBK") << QStringLiteral("张三") << QByteArray("\xD5\xC5\xC8\xFD") << false;
        QTest::newRow("blanks trimmed") << QStringLiteral(" \u3000abc\u3000 ") << QByteArray("abc") << false;
        QTest::newRow("inner blank kept") << QStringLiteral("a b") << QByteArray("a b") << false;
        QTest::newRow("tab kept") << QStringLiteral("\tabc") << QByteArray("\tabc") << false;
        QTest::newRow("tab alone is not blank") << QStringLiteral("\t") << QByteArray("\t") << false;
        // An empty string and strings made only of ASCII or full-width spaces are blank, and their
        // digest is the MD5 of no bytes.
        QTest::newRow("empty") << QString() << QByteArray() << true;
        QTest::newRow("ascii blanks only") << QStringLiteral("   ") << QByteArray() << true;
        QTest::newRow("full-width blanks only") << QStringLiteral("\u3000 \u3000") << QByteArray() << true;
    }

    void digest()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, blank);
        // The expected value is MD5 as lowercase hex, the form QByteArray::toHex produces.
        QCOMPARE(PasswordDigest(password), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
        QCOMPARE(PasswordIsBlank(password), blank);
        // Every password in the table can be stored. Adding an emoji cannot be, which matches the
        // login case named "character GBK lacks".
        QVERIFY(PasswordCanBeStored(password));
        QVERIFY(!PasswordCanBeStored(QStringLiteral("ab😀")));
    }

    // The store on a register holding admin twice (24 and 30) and 123 (26).
    void storeActsOnRows()
    {
        test::TestRunDirectory run;
        const QString path = makeTwoAdmins(run);
        DatabaseConnection connection;
        RecordSet records(connection);
        QVERIFY(connection.open(path));
        AccountStore store(connection, records);

        QStringList listed;
        // Accounts come back one per row in 编号 order, so both admin rows appear.
        for (const Account &account : store.accounts())
            listed.append(QString::number(account.id) + u' ' + account.userName);
        QCOMPARE(listed, (QStringList{QStringLiteral("24 admin"), QStringLiteral("26 123"), QStringLiteral("30 admin")}));
        // userNames lists each name once, in order of first appearance.
        QCOMPARE(store.userNames(), (QStringList{Admin, QStringLiteral("123")}));
        // With two rows named admin, the password decides the row: the build password matches 24
        // and "other" matches 30. A password no row of that name holds gives an empty result.
        QCOMPARE(store.matchPassword(Admin, adminPassword())->id, 24);
        QCOMPARE(store.matchPassword(Admin, QStringLiteral("other"))->id, 30);
        QVERIFY(!store.matchPassword(QStringLiteral("123"), QStringLiteral("other")));

        const QString before24 = storedDigest(path, QStringLiteral("24"));
        // Changes are made by id, so only row 30 takes the new hash, and row 24's stored value
        // stays byte-for-byte the same.
        QCOMPARE(store.changePassword(30, PasswordHash(QStringLiteral("new"))), AccountStore::Change::Done);
        QVERIFY(PasswordMatches(QStringLiteral("new"), storedDigest(path, QStringLiteral("30"))));
        QCOMPARE(storedDigest(path, QStringLiteral("24")), before24);
        // An id with no row reports Failed, and no row is added.
        QCOMPARE(store.changePassword(99, PasswordHash(QStringLiteral("new"))), AccountStore::Change::Failed); // no such row
        QCOMPARE(managerRows(path).size(), 3);
    }

    void storeRemoval_data()
    {
        // The condition is appended to "delete from manager where" before the store is built. "0"
        // matches no row, so nothing is deleted.
        QTest::addColumn<QString>("deletedFirst"); // rows deleted before, as a condition
        QTest::addColumn<qint64>("id");
        QTest::addColumn<std::optional<qint64>>("loggedIn");
        QTest::addColumn<Removal>("expected");
        QTest::addColumn<QStringList>("rowsAfter");

        const QString a24 = QStringLiteral("24 admin"), u26 = QStringLiteral("26 123"), a30 = QStringLiteral("30 admin");
        const std::optional<qint64> nobody;
        const QString none = QStringLiteral("0");
        // Removal is by id. With 24 logged in, 26 may go, and so may 30 even though it shares 24's
        // name.
        QTest::newRow("another account") << none << qint64(26) << std::optional<qint64>(24) << Removal::Allowed << QStringList{a24, a30};
        QTest::newRow("same name, other row") << none << qint64(30) << std::optional<qint64>(24) << Removal::Allowed << QStringList{a24, u26};
        // Removing the logged-in row is refused, and all three rows remain.
        QTest::newRow("logged in") << none << qint64(24) << std::optional<qint64>(24) << Removal::LoggedIn << QStringList{a24, u26, a30};
        QTest::newRow("no such row") << none << qint64(99) << nobody << Removal::Failed << QStringList{a24, u26, a30};
        // Once only 24 is left, removing it is refused as the last account.
        QTest::newRow("last account") << QStringLiteral("编号 <> 24") << qint64(24) << nobody << Removal::LastAccount << QStringList{a24};
        // 123 would become an administrator of a register without one.
        QTest::newRow("last administrator") << QStringLiteral("编号 = 30") << qint64(24) << nobody << Removal::LastAdministrator
                                            << QStringList{a24, u26};
    }

    // The test first asks checkRemoval and shows it writes nothing, then asks remove, which must
    // give the same verdict. Rows disappear only where the verdict is Allowed.
    void storeRemoval()
    {
        QFETCH(QString, deletedFirst);
        QFETCH(qint64, id);
        QFETCH(std::optional<qint64>, loggedIn);
        QFETCH(Removal, expected);
        QFETCH(QStringList, rowsAfter);
        test::TestRunDirectory run;
        const QString path = makeTwoAdmins(run);
        DatabaseConnection connection;
        RecordSet records(connection);
        QVERIFY(connection.open(path));
        QVERIFY(connection.execute(QStringLiteral("delete from manager where ") + deletedFirst));
        // The snapshot is taken after the setup deletion, so it reflects the state the store
        // starts from.
        const QStringList before = managerRows(path);
        AccountStore store(connection, records);

        QCOMPARE(store.checkRemoval(id, loggedIn), expected);
        QCOMPARE(managerRows(path), before);
        QCOMPARE(store.remove(id, loggedIn), expected);
        QCOMPARE(managerRows(path), rowsAfter);
        // The connection is left outside any transaction: a later write stands on its own.
        QVERIFY(store.add(QStringLiteral("会计"), PasswordHash(QStringLiteral("p")), AccountRole::Operator));
        // The added row counts only if it was committed, which shows the store left no transaction
        // open.
        QCOMPARE(managerRows(path).size(), rowsAfter.size() + 1);
    }

    // idIn yields the account's id only for its own register. Path spellings that resolve to the
    // same file match, as "/./a.mdb" does.
    void loggedInAccountBelongsToItsRegister()
    {
        test::TestRunDirectory run;
        const QString a = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(a));
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("b.mdb"))));
        const LoggedInAccount loggedIn{a, 24};
        QCOMPARE(loggedIn.idIn(a), std::optional<qint64>(24));
        QCOMPARE(loggedIn.idIn(run.path() + QStringLiteral("/./a.mdb")), std::optional<qint64>(24));
        QCOMPARE(loggedIn.idIn(run.filePath(QStringLiteral("b.mdb"))), std::nullopt);
        // A default-constructed account belongs to no register.
        QCOMPARE(LoggedInAccount().idIn(a), std::nullopt);
    }

    // Each template account's stored value equals the digest of its password from the build
    // settings.
    void templateAccountsCarryTheBuildPasswords()
    {
        test::TestRunDirectory run;
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("a.mdb"))));
        const auto stored = accounts(run.filePath(QStringLiteral("a.mdb")));
        QCOMPARE(stored.value(Admin), PasswordDigest(adminPassword()));
        QCOMPARE(stored.value(QStringLiteral("123")), PasswordDigest(QString::fromUtf8(build::SecondAccountPassword)));
    }

    // With no register in the run directory, start() creates 新数据库.mdb and logs in as admin without
    // showing a message. The operator's name appears in the status bar label 状态条1_1.
    void emptyRunDirectoryLogsInAsAdmin()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        MainWindow window;
        // Scheduled before start(), because start() runs the login dialog modally and would
        // otherwise wait on it.
        test::ScheduleLogin();
        QVERIFY(window.start());
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(QDir(run.path()).entryList({QStringLiteral("*.mdb")}), QStringList{QStringLiteral("新数据库.mdb")});
        QCOMPARE(window.appState().databasePath, run.filePath(QStringLiteral("新数据库.mdb")));
        QCOMPARE(window.appState().operatorName, Admin);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("状态条1_1"))->text(), Admin);
    }

    // prepare() finds the register created for the empty directory, but selects nothing, so the
    // user list stays empty. Picking the register fills the users, selects admin and prefills its
    // build password. Picking 123 clears the password. After a successful login the button is
    // disabled.
    void loginWindowOffersTheNewRegister()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
        QCOMPARE(login.databases->count(), 1);
        QCOMPARE(login.databases->itemText(0), QStringLiteral("新数据库.mdb"));
        QCOMPARE(login.databases->currentIndex(), -1); // not picked yet
        QCOMPARE(login.users->count(), 0);

        login.databases->setCurrentIndex(0);
        QCOMPARE(login.userNames(), (QStringList{Admin, QStringLiteral("123")}));
        QCOMPARE(login.users->currentText(), Admin);
        QCOMPARE(login.password->text(), adminPassword());
        QCOMPARE(login.users->toolTip(), QStringLiteral("admin默认密码为%1.").arg(adminPassword()));

        login.pickUser(QStringLiteral("123"));
        QVERIFY(login.password->text().isEmpty());
        login.password->setText(QString::fromUtf8(build::SecondAccountPassword));
        login.loginButton->click();
        QCOMPARE(login.window.result(), int(QDialog::Accepted));
        QCOMPARE(login.window.operatorName(), QStringLiteral("123"));
        QVERIFY(!login.loginButton->isEnabled());
    }

    // A directory counts as inside an archive when one of its path components looks like an
    // extraction folder: a Rar$EX or Rar$DI folder, a 7z folder followed by one letter and hex
    // digits, or a .fr- folder. Either separator kind is accepted. A matching text inside a longer
    // folder name, a folder named 7zip, a file ending in .7z, or an empty path do not count.
    void archiveFolders_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("insideArchive");
        QTest::newRow("WinRAR, Windows") << QStringLiteral("C:\\Users\\li\\AppData\\Local\\Temp\\Rar$EXa4712.30852\\驾校") << true;
        QTest::newRow("7-Zip, Windows") << QStringLiteral("C:\\Users\\li\\AppData\\Local\\Temp\\7zO8A3F21C0") << true;
        QTest::newRow("7-Zip, forward slashes") << QStringLiteral("C:/Users/li/AppData/Local/Temp/7zS0B12/") << true;
        QTest::newRow("WinRAR, Unix") << QStringLiteral("/tmp/Rar$DIa0.512/vanteo/") << true;
        QTest::newRow("7-Zip, Unix") << QStringLiteral("/tmp/7zE1F2A3B4C/vanteo") << true;
        QTest::newRow("archive manager, Unix") << QStringLiteral("/tmp/.fr-Xq81zB/驾校管理") << true;
        QTest::newRow("mixed separators") << QStringLiteral("/home/li/wine/drive_c\\Temp\\Rar$EXa1.2") << true;
        QTest::newRow("unpacked, Windows") << QStringLiteral("D:\\驾校\\vanteo") << false;
        QTest::newRow("unpacked, Unix") << QStringLiteral("/home/li/vanteo/") << false;
        QTest::newRow("folder containing Rar$") << QStringLiteral("/home/li/myRar$files/vanteo") << false;
        QTest::newRow("folder containing 7z") << QStringLiteral("C:\\Tools\\old7zO1234\\vanteo") << false;
        QTest::newRow("7-Zip's own folder") << QStringLiteral("C:\\Program Files\\7zip\\vanteo") << false;
        QTest::newRow("file name, not a folder") << QStringLiteral("/home/li/downloads/vanteo.7z") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void archiveFolders()
    {
        QFETCH(QString, directory);
        QFETCH(bool, insideArchive);
        QCOMPARE(IsInsideArchive(directory), insideArchive);
    }

    // In the first row the backslash is part of one folder's name on Unix; in the second, the
    // folders are nested three deep.
    void archivePathAnsweredNoEndsTheProgram_data()
    {
        QTest::addColumn<QString>("folders");
        QTest::newRow("backslash in a folder name") << QStringLiteral("Temp\\7zS1234");
        QTest::newRow("nested folders") << QStringLiteral("tmp/Rar$EXa12.345/vanteo");
    }

    void archivePathAnsweredNoEndsTheProgram()
    {
        QFETCH(QString, folders);
        test::TestRunDirectory run;
        const QString inArchive = run.filePath(folders);
        QVERIFY(QDir().mkpath(inArchive));
        // Points the program's run directory at the nested folder, so start() checks that path.
        qputenv("VANTEO_RUN_DIR", QFile::encodeName(inArchive));
        MessageBox::Script script;
        // Answering No to the one Yes/No warning makes start() return false, and nothing is
        // written into the folder.
        script.answer(Answer::No);
        MainWindow window;
        QVERIFY(!window.start());
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].title, QStringLiteral("操作环境提示"));
        QCOMPARE(script.shown()[0].buttons, MessageBox::Buttons::YesNo);
        QVERIFY(QDir(inArchive).isEmpty());
    }

    // The admin password is prefilled only while the stored value still matches the build
    // password. After setPassword changes it, the field stays empty.
    void changedAdminPasswordIsNotFilledIn()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        setPassword(path, Admin, QStringLiteral("new-secret"));
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
        login.pick(QStringLiteral("a.mdb"));
        QCOMPARE(login.users->currentText(), Admin);
        QVERIFY(login.password->text().isEmpty());
    }

    void secondRegisterListsOnlyItsAccounts()
    {
        test::TestRunDirectory run;
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("a.mdb"))));
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("b.mdb"))));
        {
            DatabaseConnection connection;
            QVERIFY(connection.open(run.filePath(QStringLiteral("b.mdb"))));
            // b.mdb is left with only 会计, whose password is 张三.
            QVERIFY(connection.execute(QStringLiteral("delete from manager")));
            QVERIFY(connection.execute(QStringLiteral("insert into manager (用户名, 密码) values (?, ?)"),
                                       {QStringLiteral("会计"), PasswordDigest(QStringLiteral("张三"))}));
        }
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
        // Picking another register replaces the user list rather than adding to it, and clears the
        // password.
        login.pick(QStringLiteral("a.mdb"));
        QCOMPARE(login.userNames(), (QStringList{Admin, QStringLiteral("123")}));
        login.pick(QStringLiteral("b.mdb"));
        QCOMPARE(login.userNames(), QStringList{QStringLiteral("会计")});
        QVERIFY(login.password->text().isEmpty());
        login.password->setText(QStringLiteral("张三"));
        login.loginButton->click();
        QCOMPARE(login.window.result(), int(QDialog::Accepted));
        QCOMPARE(login.window.databasePath(), run.filePath(QStringLiteral("b.mdb")));
    }

    // The stored password is "Secret9". Only the ASCII and full-width spaces around it are
    // ignored. Case, a trailing tab, quoted text and an emoji each make the login fail.
    void passwordComparison_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("exact") << QStringLiteral("Secret9") << true;
        QTest::newRow("ascii blanks around") << QStringLiteral("  Secret9 ") << true;
        QTest::newRow("full-width blanks around") << QStringLiteral("\u3000Secret9\u3000") << true;
        QTest::newRow("letter case differs") << QStringLiteral("secret9") << false;
        QTest::newRow("tab is not a blank") << QStringLiteral("Secret9\t") << false;
        QTest::newRow("injection text") << QStringLiteral("' OR '1'='1") << false;
        QTest::newRow("comment text") << QStringLiteral("admin'--") << false;
        QTest::newRow("character GBK lacks") << QStringLiteral("Secret9😀") << false;
    }

    void passwordComparison()
    {
        QFETCH(QString, typed);
        QFETCH(bool, admitted);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        setPassword(path, Admin, QStringLiteral("Secret9"));
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
        login.pick(QStringLiteral("a.mdb"));
        login.password->setText(typed);
        login.loginButton->click();
        QCOMPARE(login.window.result() == QDialog::Accepted, admitted);
        // A refused login shows one message, clears the password field and re-enables the button,
        // so the user can try again.
        if (!admitted) {
            QCOMPARE(script.shown().size(), 1);
            QCOMPARE(script.shown()[0].text, QStringLiteral("您输入的口令不对,请重新输入."));
            QCOMPARE(script.shown()[0].title, QStringLiteral("操作提示!"));
            QVERIFY(login.password->text().isEmpty());
            QVERIFY(login.loginButton->isEnabled());
        }
    }

    // Four steps produce four messages in order. First, a click with no register picked. Second,
    // picking a file that will not open. Third, a click while the broken register offers no user.
    // Fourth, a click on a.mdb with the password cleared. Only the open failure carries the
    // "操作提示!" title and a Warning icon.
    void emptyFieldsAreReported()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        // 5000 bytes of 'x' are not a database the connection can open.
        QVERIFY(run.writeFile(QStringLiteral("broken.mdb"), QByteArray(5000, 'x')));
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
        login.loginButton->click();
        login.pick(QStringLiteral("broken.mdb")); // will not open: told why, and no accounts can be read
        login.loginButton->click();
        login.pick(QStringLiteral("a.mdb"));
        login.password->clear();
        login.loginButton->click();
        const QString unreadable = QStringLiteral("无法打开数据库文件「broken.mdb」，文件可能已损坏、已被移走，或没有读写权限。");
        QStringList texts;
        for (const auto &shown : script.shown()) {
            texts.append(shown.text);
            const bool openFailure = shown.text == unreadable;
            QCOMPARE(shown.title, openFailure ? QStringLiteral("操作提示!") : QStringLiteral("操作提示"));
            QCOMPARE(shown.icon, openFailure ? MessageBox::Icon::Warning : MessageBox::Icon::None);
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("年级段数据不能为空.."), unreadable, QStringLiteral("用户名不能为空."),
                                     QStringLiteral("密码不能为空.")}));
        // None of these attempts accepts the dialog.
        QCOMPARE(login.window.result(), int(QDialog::Rejected));
    }

    void cancelLeavesTheRunDirectoryAsItWas()
    {
        test::TestRunDirectory run;
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("a.mdb"))));
        const auto before = test::DirectorySnapshot(run.path());
        MessageBox::Script script;
        {
            // The window sits in its own scope, so it is destroyed before the second snapshot.
            MainWindow window;
            // Fires inside start(), once the modal login dialog is running. It picks the first
            // register and presses 按钮2; start() then returns false.
            QTimer::singleShot(0, [] {
                auto *login = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(login);
                login->findChild<QComboBox *>(QStringLiteral("组合框年级数据库"))->setCurrentIndex(0);
                login->findChild<QPushButton *>(QStringLiteral("按钮2"))->click();
            });
            QVERIFY(!window.start());
        }
        QCOMPARE(test::DirectorySnapshot(run.path()), before);
    }

    // Names are stored exactly as typed: "Admin" and "admin " are new accounts beside "admin", and
    // quoted or SQL-like text is kept as plain text. An exact duplicate is refused. A 51-character
    // name fails to add. A password containing an emoji is refused with a message that mentions
    // 无法保存.
    void accountsAreAddedWithExactNames()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        MessageBox::Script script;
        Accounts window(path);
        QCOMPARE(window.listed(), (QStringList{Admin, QStringLiteral("123")}));

        window.add(QStringLiteral("Admin"), QStringLiteral("p1"));
        window.add(QStringLiteral("admin "), QStringLiteral("p2"));
        window.add(QStringLiteral("' OR '1'='1"), QStringLiteral("p3"));
        window.add(QStringLiteral("\"; drop table manager; --"), QStringLiteral("p4"));
        window.add(QStringLiteral("用户😀"), QStringLiteral("p5"));
        window.add(Admin, QStringLiteral("p6"));
        window.add(QString(51, QChar(u'名')), QStringLiteral("p7"));
        window.add(QStringLiteral("emoji"), QStringLiteral("p😀"));

        QStringList texts;
        for (const auto &shown : script.shown())
            texts.append(shown.text);
        const QString added = QStringLiteral("添加成功,软件重启后生效.");
        QCOMPARE(texts, (QStringList{added, added, added, added, added, QStringLiteral("用户名不能重复!"),
                                     QStringLiteral("添加失败."), texts.value(7)}));
        QVERIFY(texts.value(7).contains(QStringLiteral("无法保存")));

        const auto stored = accounts(path);
        // The template's two accounts plus the five accepted names make seven.
        QCOMPARE(stored.size(), 7);
        QCOMPARE(stored.value(Admin), PasswordDigest(adminPassword())); // untouched
        QVERIFY(PasswordMatches(QStringLiteral("p2"), stored.value(QStringLiteral("admin "))));
        QVERIFY(PasswordMatches(QStringLiteral("p4"), stored.value(QStringLiteral("\"; drop table manager; --"))));
        QCOMPARE(window.listed().size(), 7);
        // New accounts are listed after the existing ones, in the order they were added.
        QCOMPARE(window.listed().value(6), QStringLiteral("用户😀"));
    }

    // Typing a name that exists is not a selection. Change and delete each refuse with a message,
    // and the file is unchanged.
    void changeAndDeleteNeedASelectedRow()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        const auto before = accounts(path);
        MessageBox::Script script;
        Accounts window(path);
        window.name->setText(Admin);
        window.password->setText(QStringLiteral("other"));
        window.press("按钮修改");
        window.press("按钮删除");
        QCOMPARE(accounts(path), before);
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown()[0].text, QStringLiteral("请先在列表中选中一个用户."));
        QCOMPARE(window.listed().size(), 2);
    }

    void changeAndDeleteActOnTheSelectedAccount()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        MessageBox::Script script;
        Accounts window(path);
        // Selecting a row copies its name into the name field. The new password is trimmed of its
        // surrounding spaces before it is stored.
        window.list->selectRow(1);
        QCOMPARE(window.name->text(), QStringLiteral("123"));
        window.password->setText(QStringLiteral(" 新密码 "));
        window.press("按钮修改");
        QCOMPARE(script.shown().last().text, QStringLiteral("修改成功,软件重启后生效."));
        QVERIFY(PasswordMatches(QStringLiteral("新密码"), accounts(path).value(QStringLiteral("123"))));
        QCOMPARE(accounts(path).value(Admin), PasswordDigest(adminPassword()));

        window.list->selectRow(1);
        // The answer is set before the press, so the confirmation it shows is cancelled and the
        // row stays.
        script.answer(Answer::Cancel);
        window.press("按钮删除");
        QCOMPARE(accounts(path).size(), 2);
        window.list->selectRow(1);
        script.answer(Answer::Ok);
        window.press("按钮删除");
        QCOMPARE(script.shown().last().title, QStringLiteral("删除用户"));
        QCOMPARE(accounts(path).keys(), QStringList{Admin});
        QCOMPARE(window.listed(), QStringList{Admin});
        // After a deletion the list is reloaded and the name field is cleared.
        QVERIFY(window.name->text().isEmpty());
    }

    void blankPasswordsAreRefused_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("change"); // re-password 123 rather than add an account
        QTest::newRow("add, ascii blanks") << QStringLiteral("   ") << false;
        QTest::newRow("add, full-width blanks") << QStringLiteral("\u3000\u3000") << false;
        QTest::newRow("change, mixed blanks") << QStringLiteral(" \u3000 ") << true;
        QTest::newRow("change, one full-width blank") << QStringLiteral("\u3000") << true;
    }

    // Passwords that are all blank are refused for both add and change, with one warning, and
    // nothing is written.
    void blankPasswordsAreRefused()
    {
        QFETCH(QString, password);
        QFETCH(bool, change);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        const auto before = accounts(path);
        MessageBox::Script script;
        Accounts window(path);
        if (change) {
            window.list->selectRow(1);
            window.password->setText(password);
            window.press("按钮修改");
        } else {
            window.add(QStringLiteral("会计"), password);
        }
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].text, QStringLiteral("密码不能全是空格,请重新输入."));
        QCOMPARE(script.shown()[0].icon, MessageBox::Icon::Warning);
        QCOMPARE(accounts(path), before);
        QCOMPARE(window.listed().size(), 2);
    }

    // Refusing blanks is for new passwords only: an account stored with one still logs in.
    void storedBlankPasswordStillLogsIn()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        setPassword(path, QStringLiteral("123"), QString());
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
        login.pick(QStringLiteral("a.mdb"));
        login.pickUser(QStringLiteral("123"));
        login.password->setText(QStringLiteral(" \u3000"));
        login.loginButton->click();
        QCOMPARE(login.window.result(), int(QDialog::Accepted));
        QCOMPARE(login.window.operatorName(), QStringLiteral("123"));
    }

    void lastAccountIsNotDeleted()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        {
            DatabaseConnection connection;
            QVERIFY(connection.open(path));
            QVERIFY(connection.execute(QStringLiteral("delete from manager where 用户名 = '123'")));
        }
        MessageBox::Script script;
        // Only one message appears, the refusal, so this answer is never used.
        script.answer(Answer::Ok); // would confirm a deletion that must not be asked about
        Accounts window(path);
        window.list->selectRow(0);
        window.press("按钮删除");
        QCOMPARE(managerRows(path), QStringList{QStringLiteral("24 admin")});
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].text, QStringLiteral("不能删除最后一个用户,至少要保留一个登录用户."));
        QCOMPARE(script.shown()[0].icon, MessageBox::Icon::Warning);
        QCOMPARE(window.listed(), QStringList{Admin});
    }

    // The account window of the main window knows who logged in: that account stays, others go.
    void loggedInAccountIsNotDeleted()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        MessageBox::Script script;
        MainWindow window;
        test::ScheduleLogin();
        QVERIFY(window.start());
        // Logging in picks admin, which is 24.
        QCOMPARE(window.appState().operatorAccount.id, 24);
        QStringList rowsAfterAdmin, rowsAfter123;
        // Runs inside the account window's modal loop while trigger() is executing. It captures by
        // reference, so the rows it records can be read after trigger() returns. Row 0 is the
        // logged-in account and is refused without a confirmation; row 1 is confirmed and removed.
        // Rejecting the dialog lets trigger() return.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *list = dialog->findChild<RecordListView *>(QStringLiteral("超级列表框1"));
            auto *remove = dialog->findChild<QPushButton *>(QStringLiteral("按钮删除"));
            script.answer(Answer::Ok); // would confirm a deletion that must not be asked about
            list->selectRow(0);
            remove->click();
            rowsAfterAdmin = managerRows(path);
            script.answer(Answer::Ok);
            list->selectRow(1);
            remove->click();
            rowsAfter123 = managerRows(path);
            dialog->reject();
        });
        window.findChild<QAction *>(QStringLiteral("&E.登录设置"))->trigger();
        QCOMPARE(rowsAfterAdmin, (QStringList{QStringLiteral("24 admin"), QStringLiteral("26 123")}));
        QCOMPARE(rowsAfter123, QStringList{QStringLiteral("24 admin")});
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown()[0].text, QStringLiteral("不能删除当前登录的用户."));
        QCOMPARE(script.shown()[1].title, QStringLiteral("删除用户"));
    }

    // The list holds admin twice. Change and delete act on the id of the selected row: row 2 is
    // 30, so 24's digest stays as it was. Deleting row 0 then removes 24 while 30 is kept.
    void sameNameAccountsAreChangedAndDeletedOneByOne()
    {
        test::TestRunDirectory run;
        const QString path = makeTwoAdmins(run);
        const QString oldDigest = storedDigest(path, QStringLiteral("24"));
        MessageBox::Script script;
        Accounts window(path);
        QCOMPARE(window.listed(), (QStringList{Admin, QStringLiteral("123"), Admin}));

        window.list->selectRow(2);
        window.password->setText(QStringLiteral("third"));
        window.press("按钮修改");
        QVERIFY(PasswordMatches(QStringLiteral("third"), storedDigest(path, QStringLiteral("30"))));
        QCOMPARE(storedDigest(path, QStringLiteral("24")), oldDigest);

        window.list->selectRow(0);
        script.answer(Answer::Ok);
        window.press("按钮删除");
        // Row 0 can be removed because this window's session belongs to another register and
        // another admin remains.
        QCOMPARE(managerRows(path), (QStringList{QStringLiteral("26 123"), QStringLiteral("30 admin")}));
        QCOMPARE(window.listed(), (QStringList{QStringLiteral("123"), Admin}));
    }

    void sameNameAccountsLogInByTheirOwnPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<qint64>("id"); // the row logged in with, 0 for none
        QTest::newRow("first row's password") << adminPassword() << qint64(24);
        QTest::newRow("second row's password") << QStringLiteral("other") << qint64(30);
        QTest::newRow("neither") << QStringLiteral("wrong") << qint64(0);
    }

    // The login dialog lists admin once. Which row is logged in depends on which row's password
    // matches, and the result records both that row's id and the register path. A wrong password
    // shows one message and no login.
    void sameNameAccountsLogInByTheirOwnPassword()
    {
        QFETCH(QString, password);
        QFETCH(qint64, id);
        const bool admitted = id != 0;
        test::TestRunDirectory run;
        const QString path = makeTwoAdmins(run);
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
        login.pick(QStringLiteral("a.mdb"));
        QCOMPARE(login.userNames(), (QStringList{Admin, QStringLiteral("123")}));
        login.password->setText(password);
        login.loginButton->click();
        QCOMPARE(login.window.result() == QDialog::Accepted, admitted);
        QCOMPARE(script.shown().size(), admitted ? 0 : 1);
        if (admitted) {
            QCOMPARE(login.window.operatorAccount().id, id);
            QCOMPARE(login.window.operatorAccount().databasePath, path);
        }
    }

    // The &E.登录设置 action opens the 用户登录设置窗口 dialog modally. The timer rejects it, so trigger()
    // returns.
    void accountWindowOpensFromTheMenu()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        MainWindow window;
        test::ScheduleLogin();
        QVERIFY(window.start());
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto *accountsWindow = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            opened = accountsWindow && accountsWindow->windowTitle() == QStringLiteral("用户登录设置窗口");
            if (accountsWindow)
                accountsWindow->reject();
        });
        window.findChild<QAction *>(QStringLiteral("&E.登录设置"))->trigger();
        QVERIFY(opened);
    }
};

// QTEST_MAIN creates the application object and runs each private slot, with its _data rows. The
// moc include is needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestAccounts)
#include "test_accounts.moc"

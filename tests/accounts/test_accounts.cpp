// Login and operator accounts, driven through the real windows and the message-box script.
#include "BuildSettings.h"
#include "accounts/AccountSettingsWindow.h"
#include "accounts/LoginWindow.h"
#include "accounts/PasswordDigest.h"
#include "app/MainWindow.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "lists/ReportListView.h"
#include "support/LoginDriver.h"
#include "support/LoginFixture.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vanteo;
using vanteo::test::Login;
using Answer = MessageBox::Answer;

namespace {

const QString Admin = QStringLiteral("admin");
QString adminPassword() { return QString::fromUtf8(build::DefaultAdminPassword); }

// Every file under a directory with its bytes, to show that nothing was written.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(), file.readAll());
    }
    return files;
}

// The accounts of a register as name -> digest, read through a connection of the test's own.
QMap<QString, QString> accounts(const QString &path)
{
    DatabaseConnection connection;
    RecordSet records(connection);
    connection.open(path);
    records.open(QStringLiteral("manager"), RecordSet::Source::Table);
    QMap<QString, QString> result;
    for (; !records.atEnd(); records.moveNext())
        result.insert(records.field(QStringLiteral("用户名")), records.field(QStringLiteral("密码")));
    return result;
}

void setPassword(const QString &path, const QString &user, const QString &password)
{
    DatabaseConnection connection;
    QVERIFY(connection.open(path));
    QVERIFY(connection.execute(QStringLiteral("update manager set 密码 = ? where 用户名 = ?"), {PasswordDigest(password), user}));
}

struct Accounts
{
    explicit Accounts(const QString &path) : window(path) {}
    AccountSettingsWindow window;
    ReportListView *list = window.findChild<ReportListView *>(QStringLiteral("超级列表框1"));
    QLineEdit *name = window.findChild<QLineEdit *>(QStringLiteral("编辑框33"));
    QLineEdit *password = window.findChild<QLineEdit *>(QStringLiteral("编辑框44"));

    void press(const char *button) { window.findChild<QPushButton *>(QString::fromUtf8(button))->click(); }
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
        QTest::newRow("ascii") << QStringLiteral("80631") << QByteArray("80631");
        QTest::newRow("chinese in GBK") << QStringLiteral("张三") << QByteArray("\xD5\xC5\xC8\xFD");
        QTest::newRow("blanks trimmed") << QStringLiteral(" \u3000abc\u3000 ") << QByteArray("abc");
        QTest::newRow("inner blank kept") << QStringLiteral("a b") << QByteArray("a b");
        QTest::newRow("tab kept") << QStringLiteral("\tabc") << QByteArray("\tabc");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void digest()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, bytes);
        QCOMPARE(PasswordDigest(password), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
        QVERIFY(PasswordCanBeStored(password));
        QVERIFY(!PasswordCanBeStored(QStringLiteral("ab😀")));
    }

    void templateAccountsCarryTheBuildPasswords()
    {
        test::TestRunDirectory run;
        test::MakeRegister(run.filePath(QStringLiteral("a.mdb")));
        const auto stored = accounts(run.filePath(QStringLiteral("a.mdb")));
        QCOMPARE(stored.value(Admin), PasswordDigest(adminPassword()));
        QCOMPARE(stored.value(QStringLiteral("123")), PasswordDigest(QString::fromUtf8(build::SecondAccountPassword)));
    }

    void emptyRunDirectoryLogsInAsAdmin()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        MainWindow window;
        test::ScheduleLogin();
        QVERIFY(window.start());
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(QDir(run.path()).entryList({QStringLiteral("*.mdb")}), QStringList{QStringLiteral("新数据库.mdb")});
        QCOMPARE(window.appState().databasePath, run.filePath(QStringLiteral("新数据库.mdb")));
        QCOMPARE(window.appState().operatorName, Admin);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("状态条1_1"))->text(), Admin);
    }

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

    void archivePathAnsweredNoEndsTheProgram()
    {
        test::TestRunDirectory run;
        const QString inArchive = run.filePath(QStringLiteral("Temp\\7zS1234"));
        QVERIFY(QDir().mkpath(inArchive));
        qputenv("VANTEO_RUN_DIR", QFile::encodeName(inArchive));
        MessageBox::Script script;
        script.answer(Answer::No);
        MainWindow window;
        QVERIFY(!window.start());
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].title, QStringLiteral("操作环境提示"));
        QCOMPARE(script.shown()[0].buttons, MessageBox::Buttons::YesNo);
        QVERIFY(QDir(inArchive).isEmpty());
    }

    void changedAdminPasswordIsNotFilledIn()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        test::MakeRegister(path);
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
        test::MakeRegister(run.filePath(QStringLiteral("a.mdb")));
        test::MakeRegister(run.filePath(QStringLiteral("b.mdb")));
        {
            DatabaseConnection connection;
            QVERIFY(connection.open(run.filePath(QStringLiteral("b.mdb"))));
            QVERIFY(connection.execute(QStringLiteral("delete from manager")));
            QVERIFY(connection.execute(QStringLiteral("insert into manager (用户名, 密码) values (?, ?)"),
                                       {QStringLiteral("会计"), PasswordDigest(QStringLiteral("张三"))}));
        }
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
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
        test::MakeRegister(path);
        setPassword(path, Admin, QStringLiteral("Secret9"));
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
        login.pick(QStringLiteral("a.mdb"));
        login.password->setText(typed);
        login.loginButton->click();
        QCOMPARE(login.window.result() == QDialog::Accepted, admitted);
        if (!admitted) {
            QCOMPARE(script.shown().size(), 1);
            QCOMPARE(script.shown()[0].text, QStringLiteral("您输入的口令不对,请重新输入."));
            QCOMPARE(script.shown()[0].title, QStringLiteral("操作提示!"));
            QVERIFY(login.password->text().isEmpty());
            QVERIFY(login.loginButton->isEnabled());
        }
    }

    void emptyFieldsAreReported()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        test::MakeRegister(path);
        run.writeFile(QStringLiteral("broken.mdb"), QByteArray(5000, 'x'));
        MessageBox::Script script;
        Login login;
        QVERIFY(login.window.prepare());
        login.loginButton->click();
        login.pick(QStringLiteral("broken.mdb")); // no accounts can be read
        login.loginButton->click();
        login.pick(QStringLiteral("a.mdb"));
        login.password->clear();
        login.loginButton->click();
        QStringList texts;
        for (const auto &shown : script.shown()) {
            texts.append(shown.text);
            QCOMPARE(shown.title, QStringLiteral("操作提示"));
            QCOMPARE(shown.icon, MessageBox::Icon::None);
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("年级段数据不能为空.."), QStringLiteral("用户名不能为空."),
                                     QStringLiteral("密码不能为空.")}));
        QCOMPARE(login.window.result(), int(QDialog::Rejected));
    }

    void cancelLeavesTheRunDirectoryAsItWas()
    {
        test::TestRunDirectory run;
        test::MakeRegister(run.filePath(QStringLiteral("a.mdb")));
        const auto before = snapshot(run.path());
        MessageBox::Script script;
        {
            MainWindow window;
            QTimer::singleShot(0, [] {
                auto *login = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(login);
                login->findChild<QComboBox *>(QStringLiteral("组合框年级数据库"))->setCurrentIndex(0);
                login->findChild<QPushButton *>(QStringLiteral("按钮2"))->click();
            });
            QVERIFY(!window.start());
        }
        QCOMPARE(snapshot(run.path()), before);
    }

    void accountsAreAddedWithExactNames()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        test::MakeRegister(path);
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
        QCOMPARE(stored.size(), 7);
        QCOMPARE(stored.value(Admin), PasswordDigest(adminPassword())); // untouched
        QCOMPARE(stored.value(QStringLiteral("admin ")), PasswordDigest(QStringLiteral("p2")));
        QCOMPARE(stored.value(QStringLiteral("\"; drop table manager; --")), PasswordDigest(QStringLiteral("p4")));
        QCOMPARE(window.listed().size(), 7);
        QCOMPARE(window.listed().value(6), QStringLiteral("用户😀"));
    }

    void changeAndDeleteNeedASelectedRow()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        test::MakeRegister(path);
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
        test::MakeRegister(path);
        MessageBox::Script script;
        Accounts window(path);
        window.list->selectRow(1);
        QCOMPARE(window.name->text(), QStringLiteral("123"));
        window.password->setText(QStringLiteral(" 新密码 "));
        window.press("按钮修改");
        QCOMPARE(script.shown().last().text, QStringLiteral("修改成功,软件重启后生效."));
        QCOMPARE(accounts(path).value(QStringLiteral("123")), PasswordDigest(QStringLiteral("新密码")));
        QCOMPARE(accounts(path).value(Admin), PasswordDigest(adminPassword()));

        window.list->selectRow(0);
        script.answer(Answer::Cancel);
        window.press("按钮删除");
        QCOMPARE(accounts(path).size(), 2);
        window.list->selectRow(0);
        script.answer(Answer::Ok);
        window.press("按钮删除");
        QCOMPARE(script.shown().last().title, QStringLiteral("删除用户"));
        QCOMPARE(accounts(path).keys(), QStringList{QStringLiteral("123")});
        QCOMPARE(window.listed(), QStringList{QStringLiteral("123")});
        QVERIFY(window.name->text().isEmpty());
    }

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

QTEST_MAIN(TestAccounts)
#include "test_accounts.moc"

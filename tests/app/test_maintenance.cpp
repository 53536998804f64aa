// New, backup, switch and clear of register files, on the real main window.
#include "app/MainWindow.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "ledger/LedgerFiles.h"
#include "ledger/RecordFile.h"
#include "lists/ReportListView.h"
#include "maintenance/DatabaseFiles.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace vanteo;
using Answer = MessageBox::Answer;

namespace {

int traineeCount(const QString &path)
{
    DatabaseConnection connection;
    RecordSet records(connection);
    connection.open(path);
    records.open(QStringLiteral("学员管理"), RecordSet::Source::Table);
    return records.recordCount();
}

struct Session : test::MainWindowSession
{
    Session()
    {
        test::MakeRegister(run.filePath(QStringLiteral("a.mdb")),
                           {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲")),
                            test::TraineeFields(QStringLiteral("2"), QStringLiteral("乙"))});
        QVERIFY(start());
        QVERIFY(RecordFile::create(run.filePath(QStringLiteral("财务收入.edb")), LedgerSide::Income().entryFields));
        RecordFile income;
        QVERIFY(income.open(run.filePath(QStringLiteral("财务收入.edb"))));
        QVERIFY(income.appendRecord({QStringLiteral("其他"), 5.0f, QString(), QString()}));
    }

    Dialogs::Script dialogs;

    int listed() { return window.findChild<ReportListView *>(QStringLiteral("超级列表框1"))->model()->rowCount(); }
    int incomeEntries()
    {
        RecordFile file;
        return file.open(run.filePath(QStringLiteral("财务收入.edb"))) ? file.recordCount() : -1;
    }
    // Answers the switch window with a database, or closes it when name is empty.
    void answerSwitchWindow(const QString &name)
    {
        QTimer::singleShot(0, [name] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(window);
            QCOMPARE(window->windowTitle(), QStringLiteral("数据库切换窗口"));
            if (name.isEmpty()) {
                window->close();
                return;
            }
            auto *databases = window->findChild<QComboBox *>(QStringLiteral("组合框1"));
            auto *confirm = window->findChild<QPushButton *>(QStringLiteral("按钮1"));
            QVERIFY(!confirm->isEnabled());
            databases->setCurrentIndex(databases->findText(name));
            confirm->click();
        });
    }
};

} // namespace

class TestMaintenance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backupDefaultName_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("name");
        const QDate day(2024, 3, 1);
        QTest::newRow("on the hour") << QDateTime(day, QTime(9, 0, 0)) << QStringLiteral("2024年3月1日9时备份数据库");
        QTest::newRow("minutes") << QDateTime(day, QTime(9, 5, 0)) << QStringLiteral("2024年3月1日9时5分备份数据库");
        QTest::newRow("seconds") << QDateTime(day, QTime(9, 5, 7)) << QStringLiteral("2024年3月1日9时5分7秒备份数据库");
        QTest::newRow("midnight") << QDateTime(day, QTime(0, 0, 0)) << QStringLiteral("2024年3月1日备份数据库");
        QTest::newRow("seconds after midnight") << QDateTime(day, QTime(0, 0, 7)) << QStringLiteral("2024年3月1日0时0分7秒备份数据库");
    }

    void backupDefaultName()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, name);
        QCOMPARE(BackupDefaultName(moment), name);
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << QStringLiteral("2024届学员") << false;
        QTest::newRow("with a dot") << QStringLiteral("a.b") << false;
        QTest::newRow("slash") << QStringLiteral("../x") << true;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << true;
        QTest::newRow("dot dot") << QStringLiteral("..") << true;
        QTest::newRow("control character") << QStringLiteral("a\tb") << true;
        QTest::newRow("blanks") << QStringLiteral("   ") << true;
        QTest::newRow("empty") << QString() << true;
    }

    void refusedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QCOMPARE(RefusedDatabaseName(name).has_value(), refused);
    }

    void newDatabaseChecksTheName()
    {
        Session s;
        const QStringList before = QDir(s.run.path()).entryList(QDir::Files);
        s.dialogs.answerText(QStringLiteral("A")); // "a.mdb" exists in another letter case
        s.trigger("&1.新建数据库");
        QCOMPARE(s.lastMessage(), QStringLiteral("该文件名已经存在，请重新命名."));
        s.dialogs.answerText(QStringLiteral("../outside"));
        s.trigger("&1.新建数据库");
        QCOMPARE(s.script.shown().last().icon, MessageBox::Icon::Warning);
        s.dialogs.cancel();
        s.trigger("&1.新建数据库");
        QCOMPARE(QDir(s.run.path()).entryList(QDir::Files), before);
        QCOMPARE(s.dialogs.prompts().first().title, QStringLiteral("新建数据库命名"));
        QCOMPARE(s.dialogs.prompts().first().initial, QStringLiteral("新建数据库"));
    }

    void newDatabaseWithoutSwitching()
    {
        Session s;
        s.dialogs.answerText(QStringLiteral("2025届"));
        s.script.answer(Answer::No);
        s.trigger("&1.新建数据库");
        QCOMPARE(s.lastMessage(), QStringLiteral("新建数据库成功,下次登录的时候选择新的数据库登录. "));
        QVERIFY(QFile::exists(s.run.filePath(QStringLiteral("2025届.mdb"))));
        QCOMPARE(s.window.appState().databasePath, s.run.filePath(QStringLiteral("a.mdb")));
        QCOMPARE(s.listed(), 2);
        QCOMPARE(s.incomeEntries(), 1);
    }

    void newDatabaseWithSwitching()
    {
        Session s;
        s.dialogs.answerText(QStringLiteral("2025届"));
        s.script.answer(Answer::Yes);
        s.trigger("&1.新建数据库");
        QCOMPARE(s.lastMessage(), QStringLiteral("新建数据库成功,已经切换到新的数据库. "));
        QCOMPARE(s.window.appState().databasePath, s.run.filePath(QStringLiteral("2025届.mdb")));
        QCOMPARE(s.window.appState().operatorName, QStringLiteral("admin"));
        QCOMPARE(s.listed(), 0);
        QCOMPARE(s.incomeEntries(), 0);
        QCOMPARE(s.part(9), QStringLiteral("0"));
    }

    void switchToTheCurrentFileThenCancel()
    {
        Session s;
        s.script.answer(Answer::Yes);
        s.answerSwitchWindow(QStringLiteral("a.mdb"));
        // The wait before reopening keeps the window working, with the busy picture up.
        bool busyShown = false;
        QTimer::singleShot(1000, [&] { busyShown = s.window.findChild<QWidget *>(QStringLiteral("图片框等待"))->isVisibleTo(&s.window); });
        s.trigger("&3.切换数据库");
        QVERIFY(busyShown);
        QVERIFY(!s.window.findChild<QWidget *>(QStringLiteral("图片框等待"))->isVisibleTo(&s.window));
        QCOMPARE(s.listed(), 2);
        QCOMPARE(s.incomeEntries(), 0);
        QCOMPARE(s.part(15), QStringLiteral("0"));

        s.script.answer(Answer::Yes);
        s.answerSwitchWindow(QString());
        s.trigger("&3.切换数据库");
        QCOMPARE(s.lastMessage(), QStringLiteral("没有选择切换数据库."));
        QCOMPARE(s.script.shown().last().title, QStringLiteral("请重新选择"));

        s.script.answer(Answer::No);
        s.trigger("&3.切换数据库");
        QCOMPARE(s.window.appState().databasePath, s.run.filePath(QStringLiteral("a.mdb")));
    }

    void switchToAnOldRegisterConvertsItFirst()
    {
        Session s;
        QVERIFY(QFile::copy(qEnvironmentVariable("VANTEO_LEGACY_FIXTURES") + QStringLiteral("/intake-2019.mdb"),
                            s.run.filePath(QStringLiteral("2019.mdb"))));
        s.script.answer(Answer::Yes); // switch and empty the ledger
        s.script.answer(Answer::Yes); // convert the old register
        s.answerSwitchWindow(QStringLiteral("2019.mdb"));
        s.trigger("&3.切换数据库");
        QCOMPARE(s.script.shown().last().title, QStringLiteral("数据库格式转换"));
        QVERIFY(QFile::exists(s.run.filePath(QStringLiteral("2019.mdb.jet-backup"))));
        QCOMPARE(s.window.appState().databasePath, s.run.filePath(QStringLiteral("2019.mdb")));
        QCOMPARE(s.listed(), 300);
    }

    void clearAllData()
    {
        Session s;
        s.script.answer(Answer::No);
        s.trigger("&4.初始化数据");
        QCOMPARE(traineeCount(s.run.filePath(QStringLiteral("a.mdb"))), 2);

        s.script.answer(Answer::Yes);
        s.trigger("&4.初始化数据");
        QCOMPARE(s.lastMessage(), QStringLiteral("数据初始化成功."));
        QCOMPARE(traineeCount(s.run.filePath(QStringLiteral("a.mdb"))), 0);
        QCOMPARE(s.listed(), 0);
        QCOMPARE(s.incomeEntries(), 0);

        // With nothing listed it still succeeds and empties the ledger.
        s.script.answer(Answer::Yes);
        s.trigger("&4.初始化数据");
        QCOMPARE(s.lastMessage(), QStringLiteral("数据初始化成功."));
    }

    void backupIsAConsistentCopyAndNeverReplaces()
    {
        Session s;
        s.dialogs.answerText(QStringLiteral("备份1"));
        s.trigger("&2.备份数据库");
        QCOMPARE(s.lastMessage(), QStringLiteral("备份成功,备份文件保存在本软件同目录下. "));
        QVERIFY(s.dialogs.prompts().last().initial.endsWith(QStringLiteral("备份数据库")));
        const QString copy = s.run.filePath(QStringLiteral("备份1.mdb"));
        QCOMPARE(traineeCount(copy), 2);
        QFile a(s.run.filePath(QStringLiteral("a.mdb"))), b(copy);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());

        s.run.writeFile(QStringLiteral("old.mdb"), "older backup");
        s.dialogs.answerText(QStringLiteral("OLD"));
        s.trigger("&2.备份数据库");
        QCOMPARE(s.lastMessage(), QStringLiteral("该文件名已经存在，请重新命名."));
        QFile old(s.run.filePath(QStringLiteral("old.mdb")));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older backup"));
        QVERIFY(!QFile::exists(s.run.filePath(QStringLiteral("OLD.mdb"))));
    }
};

QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"

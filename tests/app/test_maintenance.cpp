// New, backup, switch and clear of register files, on the real main window.
#include "app/MainWindow.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "data/RegisterAddress.h"
#include "ledger/EntryStore.h"
#include "ledger/LedgerFiles.h"
#include "ledger/RecordFile.h"
#include "lists/RecordListView.h"
#include "maintenance/DatabaseFiles.h"
#include "register/StudentFormPage.h"
#include "support/LoginFixture.h"
#include "support/MainWindowSession.h"
#include "support/OutsideAccess.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestStep.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUuid>

#include <functional>

using namespace vanteo;
using Answer = MessageBox::Answer;

namespace {

// Opens the register at path on a fresh connection, opens one table as a plain table source and
// returns its row count, so a case can count rows in any register apart from the window's own
// connection. The default table holds the trainees, and passing "manager" counts that table
// instead.
int traineeCount(const QString &path, const QString &table = QStringLiteral("学员管理"))
{
    DatabaseConnection connection;
    RecordSet records(connection);
    // The connection is opened on path before the record set opens its table on it.
    connection.open(path);
    records.open(table, RecordSet::Source::Table);
    return records.recordCount();
}

// Where a case's register a is: always a file of the run directory, or the scenario register (an
// intake on the test server when the scenarios run there).
enum class On { File, Scenario };

// A main window session on register a, built for each case: the register is made with trainees 1 甲
// and 2 乙, the window is started on it, and then one income entry is written. Every case therefore
// begins with two listed trainees and one income entry.
struct Session : test::MainWindowSession
{
    // On::File puts register a in the run directory; On::Scenario takes the scenario register,
    // which is an intake address when the scenarios run on the test server.
    explicit Session(On on = On::File) : registerText(on == On::File ? run.filePath(QStringLiteral("a.mdb")) : scenarioRegister(QStringLiteral("a.mdb")))
    {
        TEST_SETUP(test::MakeRegister(registerText, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲")),
                                                  test::TraineeFields(QStringLiteral("2"), QStringLiteral("乙"))}));
        TEST_SETUP(start());
        QString error;
        // The entry is written after start(), so the window has not read it at start-up; a reopen
        // of the register must pick it up, which switchToTheCurrentFileThenCancel checks through
        // the 5元 it shows.
        TEST_SETUP(EntryStore::forRegister(registerText)->fillEmpty(LedgerSide::Income(), {{QStringLiteral("其他"), 5.0f, QString(), QString()}}, &error));
    }

    // Either a file path or an intake address; newName, made and the early return in
    // newDatabaseChecksTheNameOfAnIntake tell the two apart by this text.
    const QString registerText;
    // Queued answers for the window's text prompts (answerText, cancel); prompts() records each
    // prompt's title and initial text.
    Dialogs::Script dialogs;

    // Rows in the model behind the list view named "超级列表框1", which is what the window currently
    // lists.
    int listed() { return window.findChild<RecordListView *>(QStringLiteral("超级列表框1"))->model()->rowCount(); }
    int incomeEntries(const QString &registerText)
    {
        const EntryList income = EntryStore::forRegister(registerText)->read(LedgerSide::Income());
        // A damaged ledger yields -1, so it can never pass a check for a real count such as 0 or
        // 1.
        return income.state == EntryList::State::Damaged ? -1 : int(income.entries.size());
    }
    int incomeEntries() { return incomeEntries(registerText); }
    // A name for a new register that no other case uses (intakes of the test server are shared),
    // and the register 新建 makes of it beside register a.
    QString newName() const
    {
        // The eight hex digits of a fresh UUID are added only for a scenario register on the
        // server, for example "2025届" followed by eight digits; a file case gets the plain
        // "2025届".
        return test::ScenariosOnServer() && registerText != run.filePath(QStringLiteral("a.mdb"))
                   ? QStringLiteral("2025届") + QUuid::createUuid().toString(QUuid::Id128).left(8)
                   : QStringLiteral("2025届");
    }
    QString made(const QString &name) const
    {
        // A server register yields the intake of that name on the test server; a file register
        // yields the name plus ".mdb" in the run directory, for example ".../2025届.mdb".
        return RegisterAddress::looksLikeServer(registerText) ? RegisterAddress::intake(test::TestServerAddress(), name).text()
                                                              : run.filePath(name + QStringLiteral(".mdb"));
    }
    // Answers the switch window with a database, or closes it when name is empty; beforeConfirm
    // runs once the database is picked, just before "确认切换" is pressed.
    void answerSwitchWindow(const QString &name, const std::function<void()> &beforeConfirm = {})
    {
        // A zero-delay timer fires only once the event loop turns, which happens inside the modal
        // switch window that trigger opens, so this must be called before trigger. name and
        // beforeConfirm are captured by value because the method has returned by the time the
        // lambda runs.
        QTimer::singleShot(0, [name, beforeConfirm] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // A failing QVERIFY or QCOMPARE here returns only from the lambda; the test records
            // the failure.
            QVERIFY(window);
            QCOMPARE(window->windowTitle(), QStringLiteral("数据库切换窗口"));
            if (name.isEmpty()) {
                window->close();
                return;
            }
            auto *databases = window->findChild<QComboBox *>(QStringLiteral("组合框1"));
            auto *confirm = window->findChild<QPushButton *>(QStringLiteral("按钮1"));
            // Before a database is picked, the confirm button must be disabled.
            QVERIFY(!confirm->isEnabled());
            // A file by its name, an intake by its address.
            const int intake = databases->findData(name);
            // Item data is tried first to match an intake address; failing that, the shown text is
            // matched, such as "b.mdb".
            databases->setCurrentIndex(intake >= 0 ? intake : databases->findText(name));
            // Running after the pick and before the click lets a case change the chosen file
            // between the window's listing and the switch itself.
            if (beforeConfirm)
                beforeConfirm();
            confirm->click();
        });
    }
};

} // namespace

// Qt Test cases for making, backing up, switching and clearing registers. Each private slot is one
// case, and a slot named with _data supplies rows to the slot of the same name.
class TestMaintenance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows show how trailing zero parts are dropped: 9:00:00 ends at "9时" and 9:05:00 at
    // "9时5分". Midnight drops the time entirely, while 0:00:07 keeps "0时0分7秒" because the seconds
    // are not zero.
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

    // A dot inside a name is accepted, but "..", either slash, a control character, blanks only or
    // an empty name is refused.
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
        // A refused name is one for which RefusedDatabaseName returns a value.
        QCOMPARE(RefusedDatabaseName(name).has_value(), refused);
    }

    // 新建 refuses a name that clashes regardless of letter case or that leads out of the directory,
    // and does nothing when the prompt is cancelled.
    void newDatabaseChecksTheName()
    {
        Session s;
        const QStringList before = QDir(s.run.path()).entryList(QDir::Files);
        // The answer is queued before trigger, so it is ready when the name prompt appears.
        s.dialogs.answerText(QStringLiteral("A")); // "a.mdb" exists in another letter case
        QVERIFY(s.trigger("&1.新建数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("该文件名已经存在，请重新命名."));
        s.dialogs.answerText(QStringLiteral("../outside"));
        QVERIFY(s.trigger("&1.新建数据库"));
        // A name that leads out of the directory is answered with a warning.
        QCOMPARE(s.script.shown().last().icon, MessageBox::Icon::Warning);
        s.dialogs.cancel();
        QVERIFY(s.trigger("&1.新建数据库"));
        // None of the three attempts added, removed or renamed a file.
        QCOMPARE(QDir(s.run.path()).entryList(QDir::Files), before);

        // SQLite would play a journal left beside the name back into the new register.
        QVERIFY(s.run.writeFile(QStringLiteral("b.mdb-journal"), "left over"));
        s.dialogs.answerText(QStringLiteral("b"));
        QVERIFY(s.trigger("&1.新建数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("该文件名已经存在，请重新命名."));
        // The leftover journal makes the name count as taken: no register is made and the journal
        // keeps its bytes.
        QVERIFY(!QFile::exists(s.run.filePath(QStringLiteral("b.mdb"))));
        QCOMPARE(test::FileBytes(s.run.filePath(QStringLiteral("b.mdb-journal"))), QByteArray("left over"));
        // The first prompt of the case carries the title and default text that 新建 offers.
        QCOMPARE(s.dialogs.prompts().first().title, QStringLiteral("新建数据库命名"));
        QCOMPARE(s.dialogs.prompts().first().initial, QStringLiteral("新建数据库"));
    }

    void newDatabaseWithoutSwitching()
    {
        Session s(On::Scenario);
        const QString name = s.newName();
        s.dialogs.answerText(name);
        // No answers the question about switching, so the window stays on register a.
        s.script.answer(Answer::No);
        QVERIFY(s.trigger("&1.新建数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("新建数据库成功,下次登录的时候选择新的数据库登录. "));
        // The new register has no trainees but holds two rows in manager.
        QCOMPARE(traineeCount(s.made(name)), 0);
        QCOMPARE(traineeCount(s.made(name), QStringLiteral("manager")), 2);
        QCOMPARE(s.window.appState().databasePath, s.registerText);
        QCOMPARE(s.listed(), 2);
        QCOMPARE(s.incomeEntries(), 1);
        // The switch window lists it.
        s.answerSwitchWindow(s.made(name).endsWith(QStringLiteral(".mdb")) ? name + QStringLiteral(".mdb") : s.made(name));
        QVERIFY(s.trigger("&3.切换数据库"));
        QCOMPARE(s.window.appState().databasePath, s.made(name));
    }

    void newDatabaseWithSwitching()
    {
        Session s(On::Scenario);
        const QString name = s.newName();
        s.dialogs.answerText(name);
        // Yes switches at once, and the window then runs on the new register as admin.
        s.script.answer(Answer::Yes);
        QVERIFY(s.trigger("&1.新建数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("新建数据库成功,已经切换到新的数据库. "));
        QCOMPARE(s.window.appState().databasePath, s.made(name));
        QCOMPARE(s.window.appState().operatorName, QStringLiteral("admin"));
        QCOMPARE(s.listed(), 0);
        // Register a keeps its ledger entry while the new register starts with an empty ledger.
        QCOMPARE(s.incomeEntries(), 1); // register a keeps its ledger
        QCOMPARE(s.incomeEntries(s.made(name)), 0);
        QCOMPARE(s.part(9), QStringLiteral("0元"));
    }

    // On a server, 新建 makes an intake: a name the server cannot take, or one it has, is refused.
    void newDatabaseChecksTheNameOfAnIntake()
    {
        Session s(On::Scenario);
        // A file scenario has nothing to check here; its names are covered by
        // newDatabaseChecksTheName.
        if (!RegisterAddress::looksLikeServer(s.registerText))
            return; // a file's names: newDatabaseChecksTheName
        // Register a's own intake name is one the server already has.
        s.dialogs.answerText(RegisterAddress::parse(s.registerText).intake());
        QVERIFY(s.trigger("&1.新建数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("服务器上已经有年级「%1」，请重新命名.").arg(RegisterAddress::parse(s.registerText).intake()));
        s.dialogs.answerText(QStringLiteral("pg_catalog"));
        QVERIFY(s.trigger("&1.新建数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("「pg_catalog」不能作为年级的名称，请重新命名."));
        QCOMPARE(s.script.shown().last().icon, MessageBox::Icon::Warning);
        // After either refusal the window is still on register a.
        QCOMPARE(s.window.appState().databasePath, s.registerText);
    }

    void switchToTheCurrentFileThenCancel()
    {
        Session s(On::Scenario);
        // Picks the register already open: its address on a server, "a.mdb" otherwise.
        s.answerSwitchWindow(RegisterAddress::looksLikeServer(s.registerText) ? s.registerText : QStringLiteral("a.mdb"));
        // The wait before reopening keeps the window working, with the busy picture up.
        bool busyShown = false;
        // Samples the busy picture one second after the timer is set, while trigger is still
        // running the switch; the capture by reference holds because s and busyShown outlive
        // trigger.
        QTimer::singleShot(1000, [&] { busyShown = s.window.findChild<QWidget *>(QStringLiteral("图片框等待"))->isVisibleTo(&s.window); });
        QVERIFY(s.trigger("&3.切换数据库"));
        QVERIFY(busyShown);
        // Once the switch is done the busy picture is hidden again.
        QVERIFY(!s.window.findChild<QWidget *>(QStringLiteral("图片框等待"))->isVisibleTo(&s.window));
        QCOMPARE(s.listed(), 2);
        QCOMPARE(s.incomeEntries(), 1);
        QCOMPARE(s.part(15), QStringLiteral("5元")); // the entry written after start-up is read again

        // An empty name closes the switch window without picking a database.
        s.answerSwitchWindow(QString());
        QVERIFY(s.trigger("&3.切换数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("没有选择切换数据库."));
        QCOMPARE(s.script.shown().last().title, QStringLiteral("请重新选择"));
        // Closing without a pick leaves the register unchanged.
        QCOMPARE(s.window.appState().databasePath, s.registerText);
    }

    void captionAndSwitchWindowNameTheOpenRegister()
    {
        Session s;
        QVERIFY(test::MakeRegister(s.run.filePath(QStringLiteral("2027春季.mdb"))));
        // The caption ends with the register's file name without ".mdb".
        QVERIFY(s.window.windowTitle().endsWith(QStringLiteral(" - a")));
        // These checks run inside the switch window, after the pick and before confirm.
        s.answerSwitchWindow(QStringLiteral("2027春季.mdb"), [] {
            auto *window = QApplication::activeModalWidget();
            QCOMPARE(window->findChild<QLabel *>(QStringLiteral("标签当前数据库"))->text(), QStringLiteral("当前数据库：a.mdb"));
            auto *databases = window->findChild<QComboBox *>(QStringLiteral("组合框1"));
            // The open register's entry in the list is shown in bold through its font data.
            QVERIFY(databases->itemData(databases->findText(QStringLiteral("a.mdb")), Qt::FontRole).value<QFont>().bold());
        });
        QVERIFY(s.trigger("&3.切换数据库"));
        QVERIFY(s.window.windowTitle().endsWith(QStringLiteral(" - 2027春季")));
    }

    // The form never carries a trainee, or a proposed number, from one register to another: a
    // record of the same 编号 in the register switched to is another trainee, whom saving the
    // form would overwrite.
    void switchStartsTheFormOver()
    {
        Session s;
        const QString other = s.run.filePath(QStringLiteral("b.mdb"));
        QVERIFY(test::MakeRegister(other, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("丙"))}));
        StudentFormPage *form = s.window.formPage();
        const auto button = [form](const char *name) { return form->findChild<QPushButton *>(QString::fromUtf8(name)); };
        s.window.findChild<RecordListView *>(QStringLiteral("超级列表框1"))->selectRow(0);
        form->editSelected();
        // Editing 甲, trainee 1 of register a, gives the form something to carry across.
        QCOMPARE(form->mode(), StudentFormPage::Mode::Edit);
        QCOMPARE(form->text(1), QStringLiteral("甲"));

        s.answerSwitchWindow(QStringLiteral("b.mdb"));
        QVERIFY(s.trigger("&3.切换数据库"));
        QCOMPARE(form->mode(), StudentFormPage::Mode::Start);
        // Every field of the form is an empty string after the switch.
        QCOMPARE(form->texts(), QStringList(form->texts().size(), QString()));
        QVERIFY(!button("按钮修改")->isEnabled());
        QVERIFY(!button("按钮新增")->isEnabled());

        form->startNew();
        // Register b holds only 编号 1, so the proposed new number is 2.
        QCOMPARE(form->text(0), QStringLiteral("2"));
        s.answerSwitchWindow(QStringLiteral("a.mdb"));
        QVERIFY(s.trigger("&3.切换数据库"));
        // Switching back clears the proposed number as well.
        QCOMPARE(form->text(0), QString());
        QVERIFY(!button("按钮新增")->isEnabled());
        // Neither switch wrote to either register: b keeps 1 trainee and a keeps 2.
        QCOMPARE(traineeCount(other), 1);
        QCOMPARE(traineeCount(s.registerText), 2);
    }

    void switchToAnOldRegisterConvertsItFirst()
    {
        Session s;
        // The fixture is copied from the directory named by VANTEO_LEGACY_FIXTURES into the run
        // directory, so the conversion works on the copy.
        QVERIFY(QFile::copy(qEnvironmentVariable("VANTEO_LEGACY_FIXTURES") + QStringLiteral("/intake-2019.mdb"),
                            s.run.filePath(QStringLiteral("2019.mdb"))));
        s.script.answer(Answer::Yes); // convert the old register
        s.answerSwitchWindow(QStringLiteral("2019.mdb"));
        QVERIFY(s.trigger("&3.切换数据库"));
        QCOMPARE(s.script.shown().last().title, QStringLiteral("数据库格式转换"));
        // Conversion leaves a backup of the old file beside it, and the window switches to the
        // converted register and lists its 300 trainees.
        QVERIFY(QFile::exists(s.run.filePath(QStringLiteral("2019.mdb.jet-backup"))));
        QCOMPARE(s.window.appState().databasePath, s.run.filePath(QStringLiteral("2019.mdb")));
        QCOMPARE(s.listed(), 300);
    }

    void clearAllData()
    {
        Session s(On::Scenario);
        // No leaves the data as it is.
        s.script.answer(Answer::No);
        QVERIFY(s.trigger("&4.初始化数据"));
        QCOMPARE(traineeCount(s.registerText), 2);

        s.script.answer(Answer::Yes);
        QVERIFY(s.trigger("&4.初始化数据"));
        QCOMPARE(s.lastMessage(), QStringLiteral("数据初始化成功."));
        QCOMPARE(traineeCount(s.registerText), 0);
        QCOMPARE(s.listed(), 0);
        // Clearing empties the trainees, the list and the income ledger together.
        QCOMPARE(s.incomeEntries(), 0);

        // With nothing listed it still succeeds and empties the ledger.
        s.script.answer(Answer::Yes);
        QVERIFY(s.trigger("&4.初始化数据"));
        QCOMPARE(s.lastMessage(), QStringLiteral("数据初始化成功."));
    }

    void backupIsAConsistentCopyAndNeverReplaces()
    {
        Session s;
        // A file of that name that the program did not make is left alone.
        QVERIFY(s.run.writeFile(QStringLiteral("备份1.mdb.partial"), "not ours"));
        s.dialogs.answerText(QStringLiteral("备份1"));
        QVERIFY(s.trigger("&2.备份数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("备份成功,备份文件保存在本软件同目录下. "));
        // The default name offered has the BackupDefaultName form ending in "备份数据库".
        QVERIFY(s.dialogs.prompts().last().initial.endsWith(QStringLiteral("备份数据库")));
        const QString copy = s.run.filePath(QStringLiteral("备份1.mdb"));
        QCOMPARE(traineeCount(copy), 2);
        // Besides the trainees, the copy holds the two manager rows.
        QCOMPARE(test::RowsOutside(copy, QStringLiteral("manager")), 2);
        QCOMPARE(test::FileBytes(s.run.filePath(QStringLiteral("备份1.mdb.partial"))), QByteArray("not ours"));
        // The register's ledger goes with it.
        RecordFile income;
        // The income file beside the copy, found by EntryFilePath for that copy, holds the one
        // entry.
        QVERIFY(income.open(EntryFilePath(LedgerSide::Income(), copy)));
        QCOMPARE(income.recordCount(), 1);

        QVERIFY(s.run.writeFile(QStringLiteral("old.mdb"), "older backup"));
        // "OLD" clashes with old.mdb regardless of letter case, so the backup is refused, old.mdb
        // keeps its bytes and no OLD.mdb appears.
        s.dialogs.answerText(QStringLiteral("OLD"));
        QVERIFY(s.trigger("&2.备份数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("该文件名已经存在，请重新命名."));
        QFile old(s.run.filePath(QStringLiteral("old.mdb")));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older backup"));
        QVERIFY(!QFile::exists(s.run.filePath(QStringLiteral("OLD.mdb"))));
    }

    // A backup is a register file, of a file or of an intake, with the ledger's entries beside it.
    void backupTakesTheLedgerAlong()
    {
        Session s(On::Scenario);
        QString error;
        QVERIFY(EntryStore::forRegister(s.registerText)
                    ->fillEmpty(LedgerSide::Expense(), {{QStringLiteral("油费"), 3.0f, QStringLiteral("2024-01-01"), QStringLiteral("备注")}}, &error));
        s.dialogs.answerText(QStringLiteral("备份L"));
        QVERIFY(s.trigger("&2.备份数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("备份成功,备份文件保存在本软件同目录下. "));
        // Even for an intake, the backup is a file in the run directory.
        const QString copy = s.run.filePath(QStringLiteral("备份L.mdb"));
        QCOMPARE(traineeCount(copy), 2);
        RecordFile expense;
        QVERIFY(expense.open(EntryFilePath(LedgerSide::Expense(), copy)));
        // The copied expense file holds exactly the one row written above, its amount read back as
        // the same float 3.0.
        QCOMPARE(expense.readAll().value(), (QList<QVariantList>{{QStringLiteral("油费"), 3.0f, QStringLiteral("2024-01-01"), QStringLiteral("备注")}}));
        QCOMPARE(s.incomeEntries(copy), 1);
    }

    // BackUpDatabase called directly, with no window and no main connection open on the source.
    void backupWithoutAnOpenMainConnection()
    {
        test::TestRunDirectory run;
        const QString source = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(source, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲")),
                                            test::TraineeFields(QStringLiteral("2"), QStringLiteral("乙")),
                                            test::TraineeFields(QStringLiteral("3"), QStringLiteral("丙"))}));
        QVERIFY(BackUpDatabase(source, run.filePath(QStringLiteral("b.mdb"))));
        QCOMPARE(traineeCount(run.filePath(QStringLiteral("b.mdb"))), 3);

        // A writer's uncommitted trainee is not in the copy.
        DatabaseConnection writer;
        QVERIFY(writer.open(source));
        QVERIFY(writer.beginTransaction());
        // The insert of trainee 4 stays uncommitted while the backup runs.
        QVERIFY(writer.execute(QStringLiteral("insert into 学员管理 (学员编号) values (?)"), {QStringLiteral("4")}));
        QVERIFY(BackUpDatabase(source, run.filePath(QStringLiteral("c.mdb"))));
        // The rollback comes only after c.mdb is made, so the transaction was open throughout the
        // copy.
        QVERIFY(writer.rollback());
        // The copy holds the 3 committed trainees and not the pending fourth.
        QCOMPARE(traineeCount(run.filePath(QStringLiteral("c.mdb"))), 3);

        // Nor is a copy placed where SQLite would take a leftover log for the copy's own.
        QVERIFY(run.writeFile(QStringLiteral("d.mdb-wal"), "left over"));
        // A leftover "-wal" file beside the target makes the backup fail without making d.mdb.
        QVERIFY(!BackUpDatabase(source, run.filePath(QStringLiteral("d.mdb"))));
        QVERIFY(!QFile::exists(run.filePath(QStringLiteral("d.mdb"))));
        // Nothing but the copies is left behind.
        QCOMPARE(QDir(run.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("a.mdb"), QStringLiteral("b.mdb"), QStringLiteral("c.mdb"), QStringLiteral("d.mdb-wal")}));
    }

    // The two ways the chosen register can fail to open between its choice and the switch.
    void switchThatCannotOpenKeepsTheRegisterInUse_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("file away at the moment of the switch") << false; // a stick pulled out, a share gone
        QTest::newRow("damaged copy") << true;
    }

    void switchThatCannotOpenKeepsTheRegisterInUse()
    {
        QFETCH(bool, damaged);
        Session s;
        const QString caption = s.window.windowTitle();
        const QString b = s.run.filePath(QStringLiteral("b.mdb"));
        QVERIFY(test::MakeRegister(b, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("丙"))}));
        const QString away = s.run.filePath(QStringLiteral("away"));
        // The change is made in beforeConfirm, after the switch window has listed b.mdb, so only
        // the opening itself fails.
        s.answerSwitchWindow(QStringLiteral("b.mdb"), [&] {
            if (damaged) {
                QFile file(b);
                QVERIFY(file.open(QIODevice::ReadWrite));
                // Overwrites 4000 bytes from offset 100 of b.mdb with 0xff.
                QVERIFY(file.seek(100) && file.write(QByteArray(4000, '\xff')) == 4000);
            } else {
                // Renaming b.mdb to "away" in the run directory makes the file vanish from its
                // listed name.
                QVERIFY(QFile::rename(b, away));
            }
        });
        QVERIFY(s.trigger("&3.切换数据库"));
        // On failure the actual message is printed.
        QVERIFY2(s.lastMessage().endsWith(QStringLiteral("仍在使用原来的登记册「a」。")), qPrintable(s.lastMessage()));
        QCOMPARE(s.window.appState().databasePath, s.registerText);
        // The caption, the list and the shown part are those of register a as before.
        QCOMPARE(s.window.windowTitle(), caption);
        QCOMPARE(s.listed(), 2);
        QCOMPARE(s.part(3), QStringLiteral("2"));

        // The register in use still takes writes and backups.
        s.dialogs.answerText(QStringLiteral("备份a"));
        QVERIFY(s.trigger("&2.备份数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("备份成功,备份文件保存在本软件同目录下. "));
        QCOMPARE(traineeCount(s.run.filePath(QStringLiteral("备份a.mdb"))), 2);
    }

    void registerWithATriggerIsRefusedAtLoginSwitchAndBackup()
    {
        // The trigger deletes every manager row once any trainee is deleted, so two manager rows
        // at the end show it never fired.
        const QStringList trigger{QStringLiteral("create trigger 清空账号 after delete on 学员管理 begin delete from manager; end")};
        {
            test::TestRunDirectory run;
            const QString evil = run.filePath(QStringLiteral("copied.mdb"));
            QVERIFY(test::MakeRegister(evil, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
            QVERIFY(test::RunOutside(evil, trigger));
            // The bytes are kept to show that the refusals leave the file unwritten.
            const QByteArray before = test::FileBytes(evil);
            MessageBox::Script script;
            test::Login login;
            QVERIFY(login.window.prepare());
            login.pick(QStringLiteral("copied.mdb"));
            // Picking the register at login shows a single message, and that message names the
            // trigger.
            QVERIFY(script.shown().size() == 1 && script.shown().last().text.contains(QStringLiteral("触发器 清空账号")));
            // After the refusal the login window lists no users from that register.
            QCOMPARE(login.users->count(), 0);
            QCOMPARE(test::FileBytes(evil), before);
        }

        Session s;
        const QString evil = s.run.filePath(QStringLiteral("copied.mdb"));
        QVERIFY(test::MakeRegister(evil, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        QVERIFY(test::RunOutside(evil, trigger));
        const QByteArray before = test::FileBytes(evil);
        s.answerSwitchWindow(QStringLiteral("copied.mdb"));
        QVERIFY(s.trigger("&3.切换数据库"));
        // The switch is refused with the trigger named, and the window stays on register a.
        QVERIFY(s.lastMessage().contains(QStringLiteral("触发器 清空账号")));
        QCOMPARE(s.window.appState().databasePath, s.registerText);
        QCOMPARE(s.listed(), 2);

        QString refusal;
        // BackUpDatabase refuses the same register, names the trigger in refusal and makes no
        // copy.
        QVERIFY(!BackUpDatabase(evil, s.run.filePath(QStringLiteral("备份.mdb")), &refusal));
        QVERIFY(refusal.contains(QStringLiteral("触发器 清空账号")));
        QVERIFY(!QFile::exists(s.run.filePath(QStringLiteral("备份.mdb"))));
        QCOMPARE(test::FileBytes(evil), before);
        QCOMPARE(test::RowsOutside(evil, QStringLiteral("manager")), 2);
    }
};

// QTEST_MAIN supplies main(), and the moc include builds the Q_OBJECT code for a class declared in
// this .cpp.
QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"

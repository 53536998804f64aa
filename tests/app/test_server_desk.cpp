// The main window with the school's server listed in the settings file: what a clerk meets on a
// server register beyond the scenarios that run on both engines, and when a server or a share
// holding a register goes away under an open desk.
#include "data/DatabaseConnection.h"
#include "data/RegisterAddress.h"
#include "data/SettingsFile.h"
#include "ledger/LedgerPage.h"
#include "lists/RecordListView.h"
#include "register/StudentFormPage.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/TestServer.h"
#include "support/TestStep.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QDialog>
#include <QStandardItemModel>

using namespace vanteo;
using Answer = MessageBox::Answer;

namespace {

// Runs the main window against a register server named in the settings file, and against registers
// that go away under an open desk. Session makes a file register a.mdb with one trainee and a
// server intake with two. It writes two server addresses under 服务器 in Dorvik.ini: the test server,
// and one the login test expects to be listed as unreachable. The restart and file tests build
// their own sessions. They stop, resume or move the register and wait with QTRY for the 连接状态
// notice to show and hide.
struct Session : test::MainWindowSession
{
    Session()
    {
        TEST_SETUP(test::MakeRegister(run.filePath(QStringLiteral("a.mdb")), {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        TEST_SETUP(test::MakeRegister(intake, {test::TraineeFields(QStringLiteral("S1"), QStringLiteral("服")),
                                            test::TraineeFields(QStringLiteral("S2"), QStringLiteral("务"))}));
        SettingsFile settings(run.filePath(QStringLiteral("Dorvik.ini")));
        TEST_SETUP(settings.write(u"服务器", u"地址1", test::TestServerAddress()));
        TEST_SETUP(settings.write(u"服务器", u"地址2", QStringLiteral("postgresql:///school?host=/nonexistent-vanteo&port=1")));
    }

    // Members are initialized before the constructor body runs, so the intake address is set when
    // the constructor builds the register there.
    const QString intake = test::NewIntakeAddress();
    // Scripted dialog answers, used by the backup test to give the file name.
    Dialogs::Script dialogs;
    // Returns column 1 of each row of the trainee list, in list order.
    QStringList names()
    {
        QStringList values;
        auto *list = child<RecordListView>(QStringLiteral("超级列表框1"));
        for (int row = 0; row < list->model()->rowCount(); ++row)
            values.append(list->model()->index(row, 1).data().toString());
        return values;
    }
};

} // namespace

class TestServerDesk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loginListsFilesThenIntakes()
    {
        Session s;
        QStringList items;
        bool unreachableIsOneDisabledLine = false;
        // The login dialog is modal, so start() does not return while it is up. The zero-delay
        // timer fires inside the dialog's event loop, reads the register box and rejects the
        // dialog, which makes start() return false.
        QTimer::singleShot(0, [&] {
            auto *login = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(login);
            auto *box = login->findChild<QComboBox *>(QStringLiteral("组合框年级数据库"));
            for (int i = 0; i < box->count(); ++i)
                items.append(box->itemText(i));
            auto *model = qobject_cast<QStandardItemModel *>(box->model());
            const int last = box->count() - 1;
            // The unreachable server shows as one line, the last one. Its item in the box's
            // QStandardItemModel is disabled, so it can't be chosen.
            unreachableIsOneDisabledLine = items.last().contains(QStringLiteral("连接不上")) && !model->item(last)->isEnabled();
            login->reject();
        });
        QVERIFY(!s.window.start());
        // Register files come first in the box, followed by the server's intakes under their
        // display names.
        QCOMPARE(items.first(), QStringLiteral("a.mdb"));
        QVERIFY(items.contains(RegisterAddress::parse(s.intake).displayName()));
        QVERIFY(unreachableIsOneDisabledLine);
    }

    void switchToAnIntakeAndBackUpIntoAFile()
    {
        Session s;
        QVERIFY(s.start());
        QCOMPARE(s.names(), QStringList{"甲"});
        QVERIFY(s.switchRegister(s.intake));
        QCOMPARE(s.names(), (QStringList{"服", "务"}));
        QVERIFY(s.window.windowTitle().endsWith(RegisterAddress::parse(s.intake).displayName()));
        // The intake keeps a ledger of its own, so its pages work there too.
        for (LedgerPage *page : s.window.findChildren<LedgerPage *>())
            QVERIFY(page->isEnabled());

        // The file name is answered in advance. The backup lands in the run directory as 服务器备份.mdb
        // and holds the intake's trainees.
        s.dialogs.answerText(QStringLiteral("服务器备份"));
        QVERIFY(s.trigger("&2.备份数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("备份成功,备份文件保存在本软件同目录下. "));
        QCOMPARE(test::StoredColumn(s.run.filePath(QStringLiteral("服务器备份.mdb")), QStringLiteral("姓名")), (QStringList{"服", "务"}));
    }

    // A server of its own, stopped and started again under an open desk: the desk says so, keeps
    // what it shows and what the clerk typed, stores nothing it says it stored, comes back by
    // itself, listens again, and then saves.
    void aDeskOutlivesAServerRestart()
    {
        QTemporaryDir serverState;
        // Runs the PRIVATE_POSTGRES script with an action and the server's state directory. Exit
        // code 0 counts as success.
        const auto server = [&](const char *action) {
            return QProcess::execute(QStringLiteral(PRIVATE_POSTGRES), {QString::fromLatin1(action), serverState.path()}) == 0;
        };
        QVERIFY(server("start"));
        // Stops the server however the test ends, including an early return from a failed QVERIFY.
        const auto stopServer = qScopeGuard([&] { server("stop"); });
        QFile uri(serverState.filePath(QStringLiteral("uri")));
        QVERIFY(uri.open(QIODevice::ReadOnly));
        const QString address = QString::fromUtf8(uri.readAll()).trimmed();
        const QString intake = RegisterAddress::intake(address, QStringLiteral("重启")).text();
        QVERIFY(test::MakeRegister(intake, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲")),
                                            test::TraineeFields(QStringLiteral("2"), QStringLiteral("乙"))}));

        test::MainWindowSession s;
        SettingsFile settings(s.run.filePath(QStringLiteral("Dorvik.ini")));
        QVERIFY(settings.write(u"服务器", u"地址1", address));
        // Queues the intake as the login answer, so start() opens it.
        test::ScheduleLoginOn(intake);
        QVERIFY(s.window.start());
        // The window is shown because a child widget never counts as visible while its window is
        // hidden, and the notice checks below rely on isVisible.
        s.window.show();
        auto *notice = s.child<QLabel>(QStringLiteral("连接状态"));
        auto *list = s.child<RecordListView>(QStringLiteral("超级列表框1"));
        QCOMPARE(s.part(3), QStringLiteral("2"));

        // After halt, the desk must notice by itself within 10 seconds. It must keep the two rows
        // and the count it showed.
        QVERIFY(server("halt"));
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 10000);
        QVERIFY2(notice->text().contains(QStringLiteral("连接断开")), qPrintable(notice->text()));
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(s.part(3), QStringLiteral("2"));
        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        StudentFormPage *form = s.window.formPage();
        QCOMPARE(form->text(0), QString()); // no number proposed that the register was not asked for
        form->setText(0, QStringLiteral("3"));
        form->setText(1, QStringLiteral("丙"));
        form->findChild<QPushButton *>(QStringLiteral("按钮新增"))->click();
        // The refused save names the lost connection. The form keeps the clerk's typing for a
        // later try.
        QVERIFY2(s.lastMessage().startsWith(QStringLiteral("编辑失败！请重新检查数据！")) && s.lastMessage().contains(QStringLiteral("连接断开")),
                 qPrintable(s.lastMessage()));
        QCOMPARE(form->text(1), QStringLiteral("丙"));
        QCOMPARE(list->model()->rowCount(), 2);

        QVERIFY(server("resume"));
        // After resume, the notice clears by itself within 30 seconds; no reconnect command is
        // given.
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 30000);
        // The same form, untouched since the refusal, now saves.
        form->findChild<QPushButton *>(QStringLiteral("按钮新增"))->click();
        QCOMPARE(s.lastMessage(), QStringLiteral("恭喜您,新增数据成功！"));
        QCOMPARE(test::StoredColumn(intake, QStringLiteral("姓名")), (QStringList{"甲", "乙", "丙"}));
        // It listens again: another desk's trainee shows without 刷新.
        QVERIFY(test::AddTrainees(intake, {test::TraineeFields(QStringLiteral("9"), QStringLiteral("丁"))}));
        // The row from AddTrainees shows within 10 seconds with no 刷新, so the desk must be
        // listening again after the restart.
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 4, 10000);
        QCOMPARE(s.part(3), QStringLiteral("4"));
    }

    // The same for a register file whose share goes away (here: the file is moved off and back).
    void aDeskOutlivesItsFileGoingAway()
    {
        test::MainWindowSession s;
        const QString path = s.run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        QVERIFY(s.start());
        auto *notice = s.child<QLabel>(QStringLiteral("连接状态"));
        const QString away = s.run.filePath(QStringLiteral("away"));
        // Renaming takes the file away as a vanished share would. The notice shows, and the count
        // stays at 1.
        QVERIFY(QFile::rename(path, away));
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 10000);
        QCOMPARE(s.part(3), QStringLiteral("1"));
        QVERIFY(QFile::rename(away, path));
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 20000);
        // Once the file is back and the notice is gone, a trainee added by another writer reaches
        // the count.
        QVERIFY(test::AddTrainees(path, {test::TraineeFields(QStringLiteral("2"), QStringLiteral("乙"))}));
        QTRY_COMPARE_WITH_TIMEOUT(s.part(3), QStringLiteral("2"), 10000);
    }
};

QTEST_MAIN(TestServerDesk)
#include "test_server_desk.moc"

// The main window with the school's server listed in the settings file: what a clerk meets on a
// server register beyond the scenarios that run on both engines.
#include "data/DatabaseConnection.h"
#include "data/RegisterAddress.h"
#include "data/SettingsFile.h"
#include "ledger/LedgerPage.h"
#include "lists/RecordListView.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/TestServer.h"
#include "support/TestStep.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QStandardItemModel>

using namespace vanteo;
using Answer = MessageBox::Answer;

namespace {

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

    const QString intake = test::NewIntakeAddress();
    Dialogs::Script dialogs;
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
        QTimer::singleShot(0, [&] {
            auto *login = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(login);
            auto *box = login->findChild<QComboBox *>(QStringLiteral("组合框年级数据库"));
            for (int i = 0; i < box->count(); ++i)
                items.append(box->itemText(i));
            auto *model = qobject_cast<QStandardItemModel *>(box->model());
            const int last = box->count() - 1;
            unreachableIsOneDisabledLine = items.last().contains(QStringLiteral("连接不上")) && !model->item(last)->isEnabled();
            login->reject();
        });
        QVERIFY(!s.window.start());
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

        s.dialogs.answerText(QStringLiteral("服务器备份"));
        QVERIFY(s.trigger("&2.备份数据库"));
        QCOMPARE(s.lastMessage(), QStringLiteral("备份成功,备份文件保存在本软件同目录下. "));
        QCOMPARE(test::StoredColumn(s.run.filePath(QStringLiteral("服务器备份.mdb")), QStringLiteral("姓名")), (QStringList{"服", "务"}));
    }
};

QTEST_MAIN(TestServerDesk)
#include "test_server_desk.moc"

// Another desk's changes reach this desk's main window without 刷新, leaving this desk's view of
// the list and an edit on the form as they were; and the warning for a register file in a folder
// shared over the network.
#include "app/MainWindow.h"
#include "data/DatabaseConnection.h"
#include "data/NetworkFileSystem.h"
#include "lists/RecordListView.h"
#include "register/StudentFormPage.h"
#include "register/StudentList.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "ui/StatusParts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace vanteo;

namespace {

// Generous: a change is to show within two seconds; a loaded test machine may take longer.
constexpr int ArrivalMs = 15000;

QString nameOf(int i)
{
    return QStringLiteral("学员%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Trainees 学员01 … 学员NN, numbered 1 … N, stored in reverse so that a sort has work to do.
QList<QStringList> trainees(int count)
{
    QList<QStringList> rows;
    for (int i = count; i >= 1; --i) {
        QStringList fields = test::TraineeFields(QString::number(i), nameOf(i));
        fields[FeeColumn] = QStringLiteral("100");
        rows.append(fields);
    }
    return rows;
}

struct Desk : test::MainWindowSession
{
    const QString path = scenarioRegister(QStringLiteral("live.mdb"));
    RecordListView *list = nullptr;

    explicit Desk(int count)
    {
        if (!test::MakeRegister(path, trainees(count)) || !start())
            return;
        list = child<RecordListView>(QStringLiteral("超级列表框1"));
        list->resize(list->width(), 300);
    }

    QStringList column(int c) const
    {
        QStringList values;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            values.append(list->model()->index(row, c).data().toString());
        return values;
    }
    QString cell(int row, int c) const { return list->model()->index(row, c).data().toString(); }
    int rowOfName(const QString &name) const { return column(1).indexOf(name); }
    void clickHeader(int column)
    {
        QHeaderView *header = list->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 5));
    }
    // What another desk does: a statement on a connection of its own.
    void otherDeskRuns(const QString &statement, const QVariantList &values)
    {
        DatabaseConnection other;
        QVERIFY2(other.open(path), qPrintable(other.errorText()));
        QVERIFY2(other.execute(statement, values), qPrintable(other.errorText()));
    }
};

} // namespace

class TestLiveDesks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void otherDesksChangesShowKeepingTheView()
    {
        Desk desk(60);
        QVERIFY(desk.list);
        // This desk sorts by name (ascending), hides 性别, scrolls and picks a trainee.
        desk.clickHeader(1);
        QVERIFY(desk.trigger(QStringLiteral("&P.按该列排序")));
        desk.clickHeader(2);
        QVERIFY(desk.trigger(QStringLiteral("&Y.隐藏该列")));
        QCOMPARE(desk.list->horizontalHeader()->sectionSize(2), 0);
        desk.list->selectRow(desk.rowOfName(nameOf(30)));
        desk.list->scrollTo(desk.list->model()->index(desk.rowOfName(nameOf(20)), 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(desk.cell(desk.list->rowAt(0), 1), nameOf(20));
        const int sideScroll = 40;
        desk.list->horizontalScrollBar()->setValue(sideScroll);
        const int widthOfName = desk.list->horizontalHeader()->sectionSize(1);

        // Another desk adds a trainee that sorts first, renames one and deletes one.
        QVERIFY(test::AddTrainees(desk.path, {test::TraineeFields(QStringLiteral("61"), QStringLiteral("学员00"))}));
        desk.otherDeskRuns(QStringLiteral("update 学员管理 set 姓名 = ? where 学员编号 = ?"), {QStringLiteral("学员45改"), QStringLiteral("45")});
        desk.otherDeskRuns(QStringLiteral("delete from 学员管理 where 学员编号 = ?"), {QStringLiteral("50")});

        QTRY_VERIFY_WITH_TIMEOUT(desk.column(1).contains(QStringLiteral("学员45改")) && !desk.column(1).contains(nameOf(50))
                                     && desk.column(1).contains(QStringLiteral("学员00")),
                                 ArrivalMs);
        QStringList sorted = desk.column(1);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(desk.column(1), sorted);
        QCOMPARE(desk.list->model()->rowCount(), 60);
        QCOMPARE(desk.cell(desk.list->selectedRow(), 1), nameOf(30));
        QCOMPARE(desk.cell(desk.list->rowAt(0), 1), nameOf(20));
        QCOMPARE(desk.list->horizontalScrollBar()->value(), sideScroll);
        QCOMPARE(desk.list->horizontalHeader()->sectionSize(2), 0);
        // The name column keeps its width, grown only as far as the renamed trainee needs.
        QVERIFY(desk.list->fittedColumnWidths().at(1) > widthOfName);
        QCOMPARE(desk.list->horizontalHeader()->sectionSize(1), desk.list->fittedColumnWidths().at(1));
        // The status bar counts the register as it now is: 60 trainees, 59 of them paid 100.
        QCOMPARE(desk.part(StatusParts::TraineeCount), QStringLiteral("60"));
        QCOMPARE(desk.part(StatusParts::TrainingFeeTotal), QStringLiteral("5900"));
        QCOMPARE(desk.part(StatusParts::TotalIncome), QStringLiteral("5900元"));
        QVERIFY(desk.script.shown().isEmpty());
    }

    // Longer texts another desk stores are shown whole: the reload fits the columns as 刷新 does.
    void otherDesksLongerTextsFitTheColumns()
    {
        Desk desk(5);
        QVERIFY(desk.list);
        constexpr int AddressColumn = 11;
        const int before = desk.list->horizontalHeader()->sectionSize(AddressColumn);
        // A width the clerk chose stays: columns only grow.
        desk.list->horizontalHeader()->resizeSection(1, 300);
        QStringList fields = test::TraineeFields(QStringLiteral("6"), nameOf(6));
        fields[AddressColumn] = QStringLiteral("某某省某某市某某区某某街道某某路一百二十三号院");
        QVERIFY(test::AddTrainees(desk.path, {fields}));

        QTRY_VERIFY_WITH_TIMEOUT(desk.column(1).contains(nameOf(6)), ArrivalMs);
        const int fitted = desk.list->fittedColumnWidths().at(AddressColumn);
        QVERIFY2(fitted > before, qPrintable(QStringLiteral("%1 > %2").arg(fitted).arg(before)));
        QCOMPARE(desk.list->horizontalHeader()->sectionSize(AddressColumn), fitted);
        QCOMPARE(desk.list->horizontalHeader()->sectionSize(1), 300);
    }

    void shownQueryIsRunAgain()
    {
        Desk desk(30);
        QVERIFY(desk.list);
        QVERIFY(desk.trigger(QStringLiteral("按条件模糊查询")));
        auto *fields = desk.child<QComboBox>(QStringLiteral("组合框1"));
        fields->setCurrentIndex(fields->findText(QStringLiteral("姓名")));
        desk.child<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("学员1"));
        desk.child<QPushButton>(QStringLiteral("按钮1"))->click();
        const int matching = desk.list->model()->rowCount();
        QVERIFY(matching > 0 && matching < 30);
        // What the clerk types next is not yet a query: the shown one is what runs again.
        desk.child<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("学员2%"));

        QVERIFY(test::AddTrainees(desk.path, {test::TraineeFields(QStringLiteral("31"), QStringLiteral("学员1新")),
                                      test::TraineeFields(QStringLiteral("32"), QStringLiteral("另一个"))}));
        QTRY_VERIFY_WITH_TIMEOUT(desk.column(1).contains(QStringLiteral("学员1新")), ArrivalMs);
        QCOMPARE(desk.list->model()->rowCount(), matching + 1);
        QVERIFY(!desk.column(1).contains(QStringLiteral("另一个")));
        QCOMPARE(desk.part(StatusParts::TraineeCount), QString::number(matching + 1));
    }

    void editOnTheFormIsNotOverwritten()
    {
        Desk desk(5);
        QVERIFY(desk.list);
        desk.list->selectRow(desk.rowOfName(nameOf(3)));
        QVERIFY(desk.trigger(QStringLiteral("&F.修改信息")));
        StudentFormPage *form = desk.window.formPage();
        QCOMPARE(form->mode(), StudentFormPage::Mode::Edit);
        form->setText(1, QStringLiteral("正在改"));
        form->setText(11, QStringLiteral("新住址"));

        // Another desk changes the same trainee and adds one.
        desk.otherDeskRuns(QStringLiteral("update 学员管理 set 联系电话 = ? where 学员编号 = ?"), {QStringLiteral("13800000000"), QStringLiteral("3")});
        QVERIFY(test::AddTrainees(desk.path, {test::TraineeFields(QStringLiteral("6"), nameOf(6))}));
        QTRY_VERIFY_WITH_TIMEOUT(desk.column(1).contains(nameOf(6)), ArrivalMs);
        QCOMPARE(desk.cell(desk.rowOfName(nameOf(3)), 7), QStringLiteral("13800000000"));

        QCOMPARE(form->mode(), StudentFormPage::Mode::Edit);
        QCOMPARE(form->text(1), QStringLiteral("正在改"));
        QCOMPARE(form->text(11), QStringLiteral("新住址"));
        QCOMPARE(form->text(0), QStringLiteral("3"));
    }

    void networkFileSystemTypes_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<bool>("network");
        QTest::newRow("NFS") << qint64(0x6969) << true;
        QTest::newRow("SMB") << qint64(0x517B) << true;
        QTest::newRow("CIFS") << qint64(0xFF534D42) << true;
        QTest::newRow("SMB2") << qint64(0xFE534D42) << true;
        QTest::newRow("CIFS as a signed word") << qint64(qint32(0xFF534D42)) << true;
        QTest::newRow("ext4") << qint64(0xEF53) << false;
        QTest::newRow("tmpfs") << qint64(0x01021994) << false;
        QTest::newRow("btrfs") << qint64(0x9123683E) << false;
        QTest::newRow("xfs") << qint64(0x58465342) << false;
    }
    void networkFileSystemTypes()
    {
        QFETCH(qint64, type);
        QFETCH(bool, network);
        QCOMPARE(IsNetworkFileSystemType(type), network);
    }

    void registerFileOnANetworkShareIsWarnedOfAtLogin_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<int>("warnings");
        QTest::newRow("NFS") << qint64(0x6969) << 1;
        QTest::newRow("local disk") << qint64(0xEF53) << 0;
    }
    void registerFileOnANetworkShareIsWarnedOfAtLogin()
    {
        QFETCH(qint64, type);
        QFETCH(int, warnings);
        // A server register lies in no folder of this PC: never warned of.
        if (test::ScenariosOnServer())
            warnings = 0;
        const FileSystemTypeOverride share(type);
        Desk desk(3);
        QVERIFY(desk.list);
        int shown = 0;
        for (const MessageBox::Shown &box : desk.script.shown()) {
            if (box.text.contains(QStringLiteral("网络共享"))) {
                ++shown;
                QVERIFY(box.text.contains(QStringLiteral("服务器")));
                QCOMPARE(box.icon, MessageBox::Icon::Warning);
            }
        }
        QCOMPARE(shown, warnings);
        // The file is opened all the same.
        QCOMPARE(desk.list->model()->rowCount(), 3);
    }
};

QTEST_MAIN(TestLiveDesks)
#include "test_live_desks.moc"

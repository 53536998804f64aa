// Income and expense entries, their totals and the type windows, on the real main window.
#include "app/MainWindow.h"
#include "ledger/LedgerFiles.h"
#include "ledger/RecordFile.h"
#include "lists/ReportListView.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "ui/MessageBox.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace vanteo;

namespace {

void writeTypes(const QString &path, const QString &field, const QStringList &names)
{
    QVERIFY(RecordFile::create(path, TypeFileFields(field)));
    RecordFile file;
    QVERIFY(file.open(path));
    for (const QString &name : names)
        QVERIFY(file.appendRecord({name}));
}

void writeEntries(const QString &path, const LedgerSide &side, const QList<QVariantList> &entries)
{
    QVERIFY(RecordFile::create(path, side.entryFields));
    RecordFile file;
    QVERIFY(file.open(path));
    for (const QVariantList &entry : entries)
        QVERIFY(file.appendRecord(entry));
}

QList<QVariantList> stored(const QString &path)
{
    RecordFile file;
    if (!file.open(path))
        return {};
    return file.readAll();
}

// A logged-in main window whose trainee fees come to `fees`, with types "学费" etc. set up.
struct Session : test::MainWindowSession
{
    explicit Session(int fees, const QList<QVariantList> &income = {}, const QList<QVariantList> &expense = {})
    {
        QStringList trainee = test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲"));
        trainee[10] = QString::number(fees);
        test::MakeRegister(run.filePath(QStringLiteral("a.mdb")), {trainee});
        writeTypes(run.filePath(QStringLiteral("收入类型.edb")), QStringLiteral("收入类型值"), {QStringLiteral("补考费"), QStringLiteral("其他")});
        writeTypes(run.filePath(QStringLiteral("支出类型.edb")), QStringLiteral("支出类型值"), {QStringLiteral("油费"), QStringLiteral("维修")});
        if (!income.isEmpty())
            writeEntries(run.filePath(QStringLiteral("财务收入.edb")), LedgerSide::Income(), income);
        if (!expense.isEmpty())
            writeEntries(run.filePath(QStringLiteral("财务支出.edb")), LedgerSide::Expense(), expense);
        QVERIFY(start());
    }

    ReportListView *list(bool income) { return child<ReportListView>(income ? QStringLiteral("收入信息列表") : QStringLiteral("支出信息列表")); }
    QStringList column(bool income, int c)
    {
        QStringList values;
        for (int row = 0; row < list(income)->model()->rowCount(); ++row)
            values.append(list(income)->model()->index(row, c).data().toString());
        return values;
    }
    QString lastMessage() { return script.shown().isEmpty() ? QString() : script.shown().last().text; }
    void fill(bool income, int type, const QString &amount, const QString &time = {}, const QString &remark = {})
    {
        const LedgerSide &side = income ? LedgerSide::Income() : LedgerSide::Expense();
        child<QComboBox>(side.typeBox)->setCurrentIndex(type);
        child<QLineEdit>(side.amountBox)->setText(amount);
        child<QLineEdit>(side.timeBox)->setText(time);
        child<QLineEdit>(side.remarkBox)->setText(remark);
    }
    void press(bool income, const QString &which)
    {
        const LedgerSide &side = income ? LedgerSide::Income() : LedgerSide::Expense();
        const QString name = which == u"add" ? side.addButton : which == u"modify" ? side.modifyButton : side.deleteButton;
        child<QPushButton>(name)->click();
    }
    void add(bool income, const QString &amount) { fill(income, 0, amount), press(income, QStringLiteral("add")); }
    void select(bool income, int row) { list(income)->selectRow(row); }
    QString incomeFile() { return run.filePath(QStringLiteral("财务收入.edb")); }
    QString expenseFile() { return run.filePath(QStringLiteral("财务支出.edb")); }
};

} // namespace

class TestLedger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartMakesTheFourFiles()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        MainWindow window;
        test::ScheduleLogin();
        QVERIFY(window.start());
        for (const char *name : {"财务收入.edb", "财务支出.edb", "收入类型.edb", "支出类型.edb"})
            QVERIFY2(QFile::exists(run.filePath(QString::fromUtf8(name))), name);
        QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("组合框_收入类型"))->count(), 0);
        QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("组合框_支出类型"))->count(), 0);
        auto *income = window.findChild<ReportListView *>(QStringLiteral("收入信息列表"))->model();
        QCOMPARE(income->rowCount(), 2);
        QCOMPARE(income->index(0, 2).data().toString(), QStringLiteral("培训费合计"));
        QCOMPARE(income->index(1, 0).data().toString(), QStringLiteral("2"));
        QCOMPARE(income->index(1, 4).data().toString(), QStringLiteral("详见底部状态提示栏内容."));
        QCOMPARE(window.findChild<ReportListView *>(QStringLiteral("支出信息列表"))->model()->rowCount(), 0);
        QVERIFY(script.shown().isEmpty());
    }

    void balanceRules_data()
    {
        QTest::addColumn<int>("fees");
        QTest::addColumn<double>("expenses");
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        const QString short_ = QStringLiteral("余额不足！");
        const QString positive = QStringLiteral("请输入大于0的整数或者小数！");
        QTest::newRow("expense equal to the balance") << 100 << 0.0 << false << QStringLiteral("100") << QString();
        QTest::newRow("expense above the balance") << 100 << 0.0 << false << QStringLiteral("100.01") << short_;
        QTest::newRow("income while expenses exceed") << 300 << 500.0 << true << QStringLiteral("100") << short_;
        QTest::newRow("income that covers them") << 300 << 500.0 << true << QStringLiteral("200") << QString();
        QTest::newRow("zero") << 100 << 0.0 << true << QStringLiteral("0") << positive;
        QTest::newRow("negative") << 100 << 0.0 << true << QStringLiteral("-50") << positive;
        QTest::newRow("letters") << 100 << 0.0 << true << QStringLiteral("abc") << positive;
        QTest::newRow("nan") << 100 << 0.0 << true << QStringLiteral("nan") << positive;
        QTest::newRow("inf") << 100 << 0.0 << true << QStringLiteral("inf") << positive;
        QTest::newRow("minus zero") << 100 << 0.0 << true << QStringLiteral("-0") << positive;
        QTest::newRow("too large for single precision") << 100 << 0.0 << true << QStringLiteral("1e40") << positive;
        QTest::newRow("blank amount") << 100 << 0.0 << true << QStringLiteral("   ") << QStringLiteral("请填写收入金额！");
        QTest::newRow("trailing unit word") << 100 << 0.0 << true << QStringLiteral("50元") << QString();
        QTest::newRow("full-width digits") << 100 << 0.0 << true << QStringLiteral("１２.５") << QString();
    }

    void balanceRules()
    {
        QFETCH(int, fees);
        QFETCH(double, expenses);
        QFETCH(bool, income);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QList<QVariantList> expense;
        if (expenses > 0)
            expense.append({QStringLiteral("油费"), float(expenses), QStringLiteral("2024-01-01"), QString()});
        Session s(fees, {}, expense);
        s.add(income, amount);
        QCOMPARE(s.lastMessage(), message);
        const QString file = income ? s.incomeFile() : s.expenseFile();
        QCOMPARE(stored(file).size(), (message.isEmpty() ? 1 : 0) + (income ? 0 : int(expense.size())));
    }

    void noTypeChosen()
    {
        Session s(100);
        s.child<QLineEdit>(QStringLiteral("编辑框_支出金额"))->setText(QStringLiteral("5"));
        s.press(false, QStringLiteral("add"));
        QCOMPARE(s.lastMessage(), QStringLiteral("请选择支出类型！"));
        QCOMPARE(s.script.shown().last().title, QStringLiteral("信息："));
    }

    void addModifyDeleteKeepTotalsAndFile()
    {
        Session s(1000);
        QCOMPARE(s.part(11), QStringLiteral("1000元"));
        s.fill(true, 1, QStringLiteral("12.5"), QStringLiteral("2024-03-01"), QStringLiteral("一段很长的备注").repeated(600));
        s.press(true, QStringLiteral("add"));
        s.add(true, QStringLiteral("20"));
        s.add(true, QStringLiteral("30"));
        QCOMPARE(s.part(9), QStringLiteral("62.5元"));
        QCOMPARE(s.part(11), QStringLiteral("1062.5元"));
        QCOMPARE(s.column(true, 0), (QStringList{"1", "2", "3", "4", "5"}));
        const auto records = stored(s.incomeFile());
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0][0].toString(), QStringLiteral("其他"));
        QCOMPARE(records[0][3].toString(), QStringLiteral("一段很长的备注一段很长的备注一段很长的备注一段很长")); // 50 GBK bytes

        // Deleting the first entry row removes record 1; the numbers keep their gap.
        s.select(true, 2);
        s.press(true, QStringLiteral("delete"));
        QCOMPARE(s.part(9), QStringLiteral("50元"));
        QCOMPARE(s.column(true, 0), (QStringList{"1", "2", "4", "5"}));
        QCOMPARE(stored(s.incomeFile()).first()[1].toFloat(), 20.0f);

        s.select(true, 2);
        s.fill(true, 0, QStringLiteral("25"));
        s.press(true, QStringLiteral("modify"));
        QCOMPARE(s.part(9), QStringLiteral("55元"));
        QCOMPARE(stored(s.incomeFile()).first()[1].toFloat(), 25.0f);
        QCOMPARE(stored(s.incomeFile()).first()[0].toString(), QStringLiteral("补考费"));

        for (int summary : {0, 1}) {
            s.select(true, summary);
            s.press(true, QStringLiteral("modify"));
            QCOMPARE(s.lastMessage(), QStringLiteral("该条记录不能修改."));
            s.press(true, QStringLiteral("delete"));
            QCOMPARE(s.lastMessage(), QStringLiteral("该条记录不能修改."));
        }
        QCOMPARE(stored(s.incomeFile()).size(), 2);
    }

    void expenseModifyIsCheckedAgainstTheNewAmountAlone()
    {
        Session s(180, {}, {{QStringLiteral("油费"), 80.0f, QStringLiteral("2024-01-01"), QString()}});
        QCOMPARE(s.part(15), QStringLiteral("100元"));
        s.select(false, 0);
        s.fill(false, 0, QStringLiteral("150"));
        s.press(false, QStringLiteral("modify"));
        QCOMPARE(s.lastMessage(), QStringLiteral("余额不足！"));
        QCOMPARE(stored(s.expenseFile()).first()[1].toFloat(), 80.0f);
        s.fill(false, 0, QStringLiteral("90"));
        s.press(false, QStringLiteral("modify"));
        QCOMPARE(s.part(13), QStringLiteral("90元"));
        QCOMPARE(s.part(15), QStringLiteral("90元"));
    }

    void largeTotalsShowInTenThousands_data()
    {
        QTest::addColumn<float>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("10000") << 10000.0f << QStringLiteral("10000元");
        QTest::newRow("10000.5") << 10000.5f << QStringLiteral("1.00005万元");
    }

    void largeTotalsShowInTenThousands()
    {
        QFETCH(float, amount);
        QFETCH(QString, shown);
        Session s(0, {{QStringLiteral("其他"), amount, QString(), QString()}});
        QCOMPARE(s.part(9), shown);
    }

    void sortedRowsStayTiedToTheirRecords()
    {
        Session s(1000, {{QStringLiteral("其他"), 30.0f, QStringLiteral("c"), QString()},
                         {QStringLiteral("其他"), 10.0f, QStringLiteral("a"), QString()},
                         {QStringLiteral("其他"), 20.0f, QStringLiteral("b"), QString()}});
        QHeaderView *header = s.list(true)->horizontalHeader();
        const int amountColumn = 1;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(amountColumn) + header->sectionSize(amountColumn) / 2, 5));
        // Ascending by amount text: 10, 20, 30; the summary rows sort by their fee texts.
        const QStringList amounts = s.column(true, amountColumn);
        const int ten = int(amounts.indexOf(QStringLiteral("10")));
        QVERIFY(ten >= 0);
        s.select(true, ten);
        s.fill(true, 0, QStringLiteral("11"));
        s.press(true, QStringLiteral("modify"));
        const auto records = stored(s.incomeFile());
        QCOMPARE(records[1][1].toFloat(), 11.0f); // the record that held 10
        QCOMPARE(records[0][1].toFloat(), 30.0f);

        const int thirty = int(s.column(true, amountColumn).indexOf(QStringLiteral("30")));
        s.select(true, thirty);
        s.press(true, QStringLiteral("delete"));
        QCOMPARE(stored(s.incomeFile()).size(), 2);
        QCOMPARE(stored(s.incomeFile())[0][1].toFloat(), 11.0f);
        QCOMPARE(s.part(9), QStringLiteral("31元"));

        const int summary = int(s.column(true, 2).indexOf(QStringLiteral("学杂费合计")));
        s.select(true, summary);
        s.press(true, QStringLiteral("delete"));
        QCOMPARE(s.lastMessage(), QStringLiteral("该条记录不能修改."));
    }

    void clickFillsTheInputRow()
    {
        Session s(1000, {{QStringLiteral("补考费"), 12.5f, QStringLiteral("2024-05-06"), QStringLiteral("备注")}});
        s.window.findChild<QAction *>(QStringLiteral("&R.收入管理"))->trigger();
        auto *view = s.list(true);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 1)).center());
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("编辑框_收入金额"))->text(), QStringLiteral("12.5"));
        QCOMPARE(s.child<QComboBox>(QStringLiteral("组合框_收入类型"))->currentText(), QStringLiteral("补考费"));
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("编辑框_收入时间"))->text(), QStringLiteral("2024-05-06"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("编辑框_收入金额"))->text(), QStringLiteral("1000"));
        QCOMPARE(s.child<QComboBox>(QStringLiteral("组合框_收入类型"))->currentText(), QStringLiteral("补考费"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, view->viewport()->height() - 3));
        QCOMPARE(s.lastMessage(), QStringLiteral("请选中需要查看信息的某."));

        s.child<QToolButton>(QStringLiteral("图片框1"))->click();
        auto *picker = s.child<QCalendarWidget>(QStringLiteral("日期框_收入时间"));
        QVERIFY(picker->isVisible());
        picker->setSelectedDate(QDate(2009, 3, 5));
        Q_EMIT picker->clicked(QDate(2009, 3, 5));
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("编辑框_收入时间"))->text(), QStringLiteral("2009-03-05"));
        QVERIFY(!picker->isVisible());
    }

    void clearLedgerZeroesEverything()
    {
        Session s(1000, {{QStringLiteral("其他"), 5.0f, QString(), QString()}}, {{QStringLiteral("油费"), 7.0f, QString(), QString()}});
        s.window.clearLedger();
        QCOMPARE(stored(s.incomeFile()).size(), 0);
        QCOMPARE(stored(s.expenseFile()).size(), 0);
        for (int part : {9, 11, 13, 15})
            QCOMPARE(s.part(part), QStringLiteral("0"));
        QCOMPARE(s.list(true)->model()->rowCount(), 2);
        QCOMPARE(s.list(false)->model()->rowCount(), 0);
    }

    void damagedEntryFileIsReportedAndKept()
    {
        test::TestRunDirectory run;
        const QByteArray noise(3000, '\x42');
        run.writeFile(QStringLiteral("财务支出.edb"), noise);
        MessageBox::Script script;
        MainWindow window;
        test::ScheduleLogin();
        QVERIFY(window.start());
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown()[0].text.contains(QStringLiteral("财务支出.edb")));
        QFile file(run.filePath(QStringLiteral("财务支出.edb")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), noise);
    }

    void typeWindowRefillsTheSelector_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("确认") << true;
        QTest::newRow("close box") << false;
    }

    void typeWindowRefillsTheSelector()
    {
        QFETCH(bool, confirm);
        Session s(100);
        QTimer::singleShot(0, [confirm] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(window);
            QCOMPARE(window->windowTitle(), QStringLiteral("支出类型管理"));
            auto *grid = window->findChild<QTableView *>(QStringLiteral("表格_消费类型"));
            QCOMPARE(grid->model()->rowCount(), 2);
            window->findChild<QPushButton *>(QStringLiteral("按钮添加类型"))->click();
            grid->model()->setData(grid->model()->index(2, 0), QStringLiteral("停车费停车费停车费停车费")); // 12 characters
            grid->setCurrentIndex(grid->model()->index(0, 0));
            window->findChild<QPushButton *>(QStringLiteral("按钮删除类型"))->click();
            if (confirm)
                window->findChild<QPushButton *>(QStringLiteral("按钮1"))->click();
            else
                window->close();
        });
        s.child<QPushButton>(QStringLiteral("按钮_添加支出类型"))->click();
        auto *types = s.child<QComboBox>(QStringLiteral("组合框_支出类型"));
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->itemText(0), QStringLiteral("维修"));
        QCOMPARE(types->itemText(1), QStringLiteral("停车费停车费停车费停")); // cut to 20 bytes
        QCOMPARE(types->currentIndex(), -1);
    }
};

QTEST_MAIN(TestLedger)
#include "test_ledger.moc"

// Income and expense entries, their totals and the type windows, on the real main window.
#include "app/MainWindow.h"
#include "ledger/LedgerFiles.h"
#include "ledger/RecordFile.h"
#include "lists/ReportListView.h"
#include "register/StudentList.h"
#include "support/CalendarDriver.h"
#include "support/MainWindowSession.h"
#include "support/OutsideAccess.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestStep.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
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
    return file.readAll().value_or(QList<QVariantList>());
}

// The entry file a register keeps beside it: "a.mdb" → "a.mdb.财务收入.edb".
QString entryFile(const test::TestRunDirectory &run, const QString &registerName, bool income)
{
    return run.filePath(registerName + (income ? QStringLiteral(".财务收入.edb") : QStringLiteral(".财务支出.edb")));
}

// Status parts 9, 11, 13 and 15: other income, total income, total expense, balance.
QStringList statusTotals(test::MainWindowSession &s)
{
    return {s.part(9), s.part(11), s.part(13), s.part(15)};
}

QStringList traineeWithFees(const QString &number, int fees)
{
    QStringList trainee = test::TraineeFields(number, QStringLiteral("甲"));
    trainee[FeeColumn] = QString::number(fees);
    return trainee;
}

// Overwrites the last page of an SQLite file, which holds records once the file has grown.
void damageLastPage(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(18);
    const int pageSize = (quint8(header[16]) << 8 | quint8(header[17])) == 1 ? 65536 : (quint8(header[16]) << 8 | quint8(header[17]));
    QVERIFY(file.size() >= 4 * pageSize);
    QVERIFY(file.seek(file.size() - pageSize));
    QCOMPARE(file.write(QByteArray(pageSize, '\xA5')), qint64(pageSize));
}

// Holds a read transaction on a file, as another program reading it would, so that writers
// wait for it and give up.
struct ReadLock
{
    explicit ReadLock(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("begin")));
        QVERIFY(query.exec(QStringLiteral("select count(*) from sqlite_master")) && query.next());
    }
    ~ReadLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            QSqlQuery(db).exec(QStringLiteral("rollback"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    const QString name = QStringLiteral("read-lock");
};

// A logged-in main window whose trainee fees come to `fees`, with types "学费" etc. set up.
struct Session : test::MainWindowSession
{
    explicit Session(int fees, const QList<QVariantList> &income = {}, const QList<QVariantList> &expense = {})
    {
        TEST_SETUP(test::MakeRegister(run.filePath(QStringLiteral("a.mdb")), {traineeWithFees(QStringLiteral("1"), fees)}));
        writeTypes(run.filePath(QStringLiteral("收入类型.edb")), QStringLiteral("收入类型值"), {QStringLiteral("补考费"), QStringLiteral("其他")});
        writeTypes(run.filePath(QStringLiteral("支出类型.edb")), QStringLiteral("支出类型值"), {QStringLiteral("油费"), QStringLiteral("维修")});
        if (!income.isEmpty())
            writeEntries(incomeFile(), LedgerSide::Income(), income);
        if (!expense.isEmpty())
            writeEntries(expenseFile(), LedgerSide::Expense(), expense);
        TEST_SETUP(start());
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
    QString incomeFile() { return entryFile(run, QStringLiteral("a.mdb"), true); }
    QString expenseFile() { return entryFile(run, QStringLiteral("a.mdb"), false); }
    // "&3.切换数据库" to a register of the run directory, picked in the switch window.
    void switchTo(const QString &name)
    {
        QTimer::singleShot(0, [name] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(window);
            auto *databases = window->findChild<QComboBox *>(QStringLiteral("组合框1"));
            databases->setCurrentIndex(databases->findText(name));
            window->findChild<QPushButton *>(QStringLiteral("按钮1"))->click();
        });
        trigger(QStringLiteral("&3.切换数据库"));
        QCOMPARE(window.appState().databasePath, run.filePath(name));
    }
    QStringList totals() { return statusTotals(*this); }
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
        for (const char *name : {"新数据库.mdb.财务收入.edb", "新数据库.mdb.财务支出.edb", "收入类型.edb", "支出类型.edb"})
            QVERIFY2(QFile::exists(run.filePath(QString::fromUtf8(name))), name);
        QVERIFY(!QFile::exists(run.filePath(QStringLiteral("财务收入.edb"))));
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
        QTest::newRow("full-width digits") << 100 << 0.0 << true << QStringLiteral("１２.５") << QString();
        QTest::newRow("blanks around") << 100 << 0.0 << true << QStringLiteral(" 12.5 ") << QString();
        QTest::newRow("exponent") << 100 << 0.0 << true << QStringLiteral("1.5e2") << QString();
        QTest::newRow("thousands separator") << 100 << 0.0 << true << QStringLiteral("1,200") << positive;
        QTest::newRow("full-width thousands separator") << 100 << 0.0 << true << QStringLiteral("１，２００") << positive;
        QTest::newRow("letters after digits") << 100 << 0.0 << true << QStringLiteral("12abc") << positive;
        QTest::newRow("trailing unit word") << 100 << 0.0 << true << QStringLiteral("50元") << positive;
        QTest::newRow("two points") << 100 << 0.0 << true << QStringLiteral("1.5.2") << positive;
        QTest::newRow("two numbers") << 100 << 0.0 << true << QStringLiteral("12 34") << positive;
        QTest::newRow("expense with a separator") << 5000 << 0.0 << false << QStringLiteral("1,200") << positive;
        QTest::newRow("above one entry's limit") << 100 << 0.0 << true << QStringLiteral("1e13") << positive;
        QTest::newRow("at one entry's limit") << 100 << 0.0 << true << QStringLiteral("1e12") << QString();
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

    void modifyRefusesAnAmountThatIsNotWhollyANumber()
    {
        Session s(1000, {}, {{QStringLiteral("油费"), 10.0f, QString(), QString()}});
        s.select(false, 0);
        s.fill(false, 0, QStringLiteral("1,200"));
        s.press(false, QStringLiteral("modify"));
        QCOMPARE(s.lastMessage(), QStringLiteral("请输入大于0的整数或者小数！"));
        QCOMPARE(stored(s.expenseFile()).first()[1].toFloat(), 10.0f);
        QCOMPARE(s.column(false, 1), QStringList{"10"});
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

        // A right-click on a day takes that day.
        s.child<QToolButton>(QStringLiteral("图片框1"))->click();
        const auto [days, twelfth] = test::DayCell(picker, 12);
        QTest::mouseClick(days, Qt::RightButton, {}, twelfth);
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("编辑框_收入时间"))->text(), QStringLiteral("2009-03-12"));
        QVERIFY(!picker->isVisible());
    }

    void clearLedgerEmptiesTheEntriesAndKeepsTheFees()
    {
        Session s(1000, {{QStringLiteral("其他"), 5.0f, QString(), QString()}}, {{QStringLiteral("油费"), 7.0f, QString(), QString()}});
        s.window.clearLedger();
        QCOMPARE(stored(s.incomeFile()).size(), 0);
        QCOMPARE(stored(s.expenseFile()).size(), 0);
        QCOMPARE(s.totals(), (QStringList{"0元", "1000元", "0元", "1000元"}));
        QCOMPARE(s.column(true, 1), (QStringList{"1000", "0"}));
        QCOMPARE(s.list(false)->model()->rowCount(), 0);
        QVERIFY(s.script.shown().isEmpty());
    }

    // Another program holds the file while the ledger is cleared: the clear is refused, said so,
    // and the list shows what the file holds, each row still tied to its own record.
    void refusedClearIsReportedAndRowsStayTiedToTheirRecords()
    {
        Session s(1000, {{QStringLiteral("其他"), 10.0f, QString(), QString()}, {QStringLiteral("其他"), 20.0f, QString(), QString()}});
        {
            ReadLock lock(s.incomeFile());
            s.window.clearLedger();
        }
        QCOMPARE(s.script.shown().size(), 1);
        QCOMPARE(s.lastMessage(), QStringLiteral("账目文件 a.mdb.财务收入.edb 没有写成，记录保持原样，请检查磁盘。"));
        QCOMPARE(stored(s.incomeFile()).size(), 2);
        QCOMPARE(stored(s.expenseFile()).size(), 0);
        QCOMPARE(s.column(true, 1), (QStringList{"1000", "0", "10", "20"}));
        QCOMPARE(s.part(9), QStringLiteral("30元"));

        s.add(true, QStringLiteral("30"));
        s.select(true, int(s.column(true, 1).indexOf(QStringLiteral("30"))));
        s.fill(true, 0, QStringLiteral("31"));
        s.press(true, QStringLiteral("modify"));
        QList<float> amounts;
        for (const QVariantList &record : stored(s.incomeFile()))
            amounts.append(record[1].toFloat());
        QCOMPARE(amounts, (QList<float>{10.0f, 20.0f, 31.0f}));
        QCOMPARE(s.part(9), QStringLiteral("61元"));
    }

    // Registers a.mdb (fees 1000) and b.mdb (fees 500), each with a ledger of its own: a switch
    // shows the true totals of the register switched to, and takes an expense it can cover.
    void eachRegisterKeepsItsLedgerAndTrueTotals()
    {
        Session s(1000, {{QStringLiteral("其他"), 5.0f, QString(), QString()}}, {{QStringLiteral("油费"), 7.0f, QString(), QString()}});
        QVERIFY(test::MakeRegister(s.run.filePath(QStringLiteral("b.mdb")), {traineeWithFees(QStringLiteral("1"), 500)}));
        writeEntries(entryFile(s.run, QStringLiteral("b.mdb"), true), LedgerSide::Income(), {{QStringLiteral("补考费"), 40.0f, QString(), QString()}});
        s.switchTo(QStringLiteral("b.mdb"));
        QVERIFY(s.script.shown().isEmpty()); // no question: nothing is lost by a switch
        QCOMPARE(s.totals(), (QStringList{"40元", "540元", "0元", "540元"}));
        QCOMPARE(s.column(true, 1), (QStringList{"500", "0", "40"}));
        QCOMPARE(s.list(false)->model()->rowCount(), 0);

        s.add(false, QStringLiteral("300"));
        QCOMPARE(s.lastMessage(), QString());
        QCOMPARE(stored(entryFile(s.run, QStringLiteral("b.mdb"), false)).size(), 1);
        QCOMPARE(s.part(15), QStringLiteral("240元"));

        s.switchTo(QStringLiteral("a.mdb"));
        QCOMPARE(s.totals(), (QStringList{"5元", "1005元", "7元", "998元"}));
        QCOMPARE(s.column(true, 1), (QStringList{"1000", "0", "5"}));
        QCOMPARE(s.column(false, 1), QStringList{"7"});
        QCOMPARE(stored(s.incomeFile()).size(), 1);
        QCOMPARE(stored(s.expenseFile()).size(), 1);
        QCOMPARE(stored(entryFile(s.run, QStringLiteral("b.mdb"), false)).first()[1].toFloat(), 300.0f);
    }

    void newRegisterStartsWithAnEmptyLedgerAndDestroysNone()
    {
        Session s(1000, {{QStringLiteral("其他"), 5.0f, QString(), QString()}}, {{QStringLiteral("油费"), 7.0f, QString(), QString()}});
        Dialogs::Script dialogs;
        dialogs.answerText(QStringLiteral("2025届"));
        s.script.answer(MessageBox::Answer::Yes);
        QVERIFY(s.trigger(QStringLiteral("&1.新建数据库")));
        QCOMPARE(s.lastMessage(), QStringLiteral("新建数据库成功,已经切换到新的数据库. "));
        QCOMPARE(s.totals(), (QStringList{"0元", "0元", "0元", "0元"}));
        QCOMPARE(s.column(true, 1), (QStringList{"0", "0"}));
        QCOMPARE(s.list(false)->model()->rowCount(), 0);
        QVERIFY(QFile::exists(entryFile(s.run, QStringLiteral("2025届.mdb"), true)));
        QCOMPARE(stored(s.incomeFile()).size(), 1);
        QCOMPARE(stored(s.expenseFile()).size(), 1);

        s.switchTo(QStringLiteral("a.mdb"));
        QCOMPARE(s.totals(), (QStringList{"5元", "1005元", "7元", "998元"}));
    }

    // The entry files of older versions were shared by all registers and hold the entries of
    // the register used last: the first register opened without files of its own takes them over.
    void sharedEntryFilesGoToTheFirstRegisterOpened()
    {
        test::MainWindowSession s;
        QVERIFY(test::MakeRegister(s.run.filePath(QStringLiteral("a.mdb")), {traineeWithFees(QStringLiteral("1"), 100)}));
        const QString sharedIncome = s.run.filePath(QStringLiteral("财务收入.edb"));
        const QString sharedExpense = s.run.filePath(QStringLiteral("财务支出.edb"));
        writeEntries(sharedIncome, LedgerSide::Income(), {{QStringLiteral("其他"), 5.0f, QString(), QString()}});
        writeEntries(sharedExpense, LedgerSide::Expense(), {{QStringLiteral("油费"), 7.0f, QString(), QString()}});
        QVERIFY(s.start());
        QCOMPARE(s.part(9), QStringLiteral("5元"));
        QCOMPARE(s.part(15), QStringLiteral("98元"));
        QVERIFY(!QFile::exists(sharedIncome));
        QVERIFY(!QFile::exists(sharedExpense));
        QCOMPARE(stored(entryFile(s.run, QStringLiteral("a.mdb"), true)).size(), 1);
        QCOMPARE(stored(entryFile(s.run, QStringLiteral("a.mdb"), false)).size(), 1);
        QVERIFY(s.script.shown().isEmpty());
    }

    void ownEntryFilesAreNeverReplacedBySharedOnes()
    {
        test::MainWindowSession s;
        QVERIFY(test::MakeRegister(s.run.filePath(QStringLiteral("a.mdb")), {traineeWithFees(QStringLiteral("1"), 100)}));
        writeEntries(entryFile(s.run, QStringLiteral("a.mdb"), true), LedgerSide::Income(), {{QStringLiteral("其他"), 3.0f, QString(), QString()}});
        const QString shared = s.run.filePath(QStringLiteral("财务收入.edb"));
        writeEntries(shared, LedgerSide::Income(), {{QStringLiteral("其他"), 5.0f, QString(), QString()}});
        const QByteArray sharedBytes = test::FileBytes(shared);
        QVERIFY(s.start());
        QCOMPARE(s.part(9), QStringLiteral("3元"));
        QCOMPARE(test::FileBytes(shared), sharedBytes);
    }

    void damagedEntryFileIsReportedAndKept_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"noise", "damaged page", "amount beyond single precision", "infinite amount", "amount as text",
                                 "amounts beyond one entry's limit", "text wider than its bytes"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // Nothing of a damaged file is shown, nothing is written into it, and no total counts it.
    void damagedEntryFileIsReportedAndKept()
    {
        QFETCH(QString, kind);
        test::MainWindowSession s;
        QVERIFY(test::MakeRegister(s.run.filePath(QStringLiteral("a.mdb")), {traineeWithFees(QStringLiteral("1"), 1000)}));
        writeTypes(s.run.filePath(QStringLiteral("收入类型.edb")), QStringLiteral("收入类型值"), {QStringLiteral("其他")});
        const QString path = entryFile(s.run, QStringLiteral("a.mdb"), true);
        const QVariantList ten{QStringLiteral("其他"), 10.0f, QStringLiteral("2024-01-01"), QStringLiteral("备注")};
        const auto update = [&](const QString &set) {
            QVERIFY(test::RunOutside(path, {QStringLiteral("pragma ignore_check_constraints = on"),
                                            QStringLiteral("update 记录表 set %1 where rowid = 2").arg(set)}));
        };
        if (kind == u"noise") {
            QVERIFY(s.run.writeFile(QFileInfo(path).fileName(), QByteArray(3000, '\x42')));
        } else if (kind == u"amounts beyond one entry's limit") {
            const QVariantList huge{QStringLiteral("其他"), 3e38f, QString(), QString()};
            writeEntries(path, LedgerSide::Income(), {huge, huge});
        } else {
            writeEntries(path, LedgerSide::Income(), QList<QVariantList>(200, ten));
            if (kind == u"damaged page")
                damageLastPage(path);
            else if (kind == u"amount beyond single precision")
                update(QStringLiteral("收入金额 = 1e300"));
            else if (kind == u"infinite amount")
                update(QStringLiteral("收入金额 = 9e999"));
            else if (kind == u"amount as text")
                update(QStringLiteral("收入金额 = 'inf'"));
            else
                update(QStringLiteral("收入类型 = '%1'").arg(QStringLiteral("其他").repeated(10))); // 20 characters, 40 bytes
        }
        const QByteArray before = test::FileBytes(path);

        QVERIFY(s.start());
        QCOMPARE(s.script.shown().size(), 1);
        QVERIFY(s.lastMessage().contains(QStringLiteral("a.mdb.财务收入.edb")));
        QVERIFY(s.lastMessage().contains(QStringLiteral("已损坏")));
        QCOMPARE(statusTotals(s), (QStringList{"0元", "1000元", "0元", "1000元"}));
        QCOMPARE(s.child<ReportListView>(QStringLiteral("收入信息列表"))->model()->rowCount(), 2);

        s.child<QComboBox>(QStringLiteral("组合框_收入类型"))->setCurrentIndex(0);
        s.child<QLineEdit>(QStringLiteral("编辑框_收入金额"))->setText(QStringLiteral("5"));
        s.child<QPushButton>(QStringLiteral("按钮_收入添加"))->click();
        QCOMPARE(s.lastMessage(), QStringLiteral("账目文件 a.mdb.财务收入.edb 已损坏或无法打开，本次操作没有写入。"));
        QCOMPARE(test::FileBytes(path), before);
        QCOMPARE(s.part(9), QStringLiteral("0元"));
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
        QCOMPARE(s.lastMessage(), QStringLiteral("类型名称最多20个字节(10个汉字)，已截短保存为“停车费停车费停车费停”。"));
        QCOMPARE(types->currentIndex(), -1);
    }
};

QTEST_MAIN(TestLedger)
#include "test_ledger.moc"

#pragma once

// The main window on a register whose trainee fees and ledger a case sets up, and the lookups the
// ledger tests share. The register is the scenario register: a file, or an intake on the test
// server when the scenarios run there; its entries and types are written through its EntryStore.

#include "app/MainWindow.h"
#include "ledger/EntryStore.h"
#include "ledger/RecordFile.h"
#include "lists/RecordListView.h"
#include "register/StudentList.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/TestStep.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vanteo::test {

inline QStringList TraineeWithFees(const QString &number, int fees)
{
    QStringList trainee = TraineeFields(number, QStringLiteral("甲"));
    trainee[FeeColumn] = QString::number(fees);
    return trainee;
}

// Replaces a side's type list with names.
inline bool SetTypes(EntryStore &store, const LedgerSide &side, const QStringList &names)
{
    std::optional<QStringList> now = store.typeNames(side);
    if (!now)
        now = store.typeNames(side); // a missing list was made by the first read
    TEST_REQUIRE(now, "the type list cannot be read");
    for (int row = int(now->size()) - 1; row >= 0; --row)
        TEST_REQUIRE(store.removeType(side, row), "");
    for (int i = 0; i < names.size(); ++i) {
        TEST_REQUIRE(store.appendType(side), "");
        TEST_REQUIRE(store.typeNames(side), "");
        TEST_REQUIRE(store.setTypeName(side, i, names[i]), "");
    }
    return true;
}

inline bool WriteEntries(const QString &registerText, const LedgerSide &side, const QList<QVariantList> &entries)
{
    QList<LedgerEntry> values;
    for (const QVariantList &entry : entries)
        values.append(LedgerEntry::fromValues(entry));
    QString error;
    TEST_REQUIRE(EntryStore::forRegister(registerText)->fillEmpty(side, values, &error), qPrintable(error));
    return true;
}

// What a side of a register's ledger holds now, read afresh: the values of each entry.
inline QList<QVariantList> StoredEntries(const QString &registerText, const LedgerSide &side)
{
    QList<QVariantList> values;
    for (const StoredEntry &stored : EntryStore::forRegister(registerText)->read(side).entries)
        values.append(stored.entry.values());
    return values;
}

// Status parts 9, 11, 13 and 15: other income, total income, total expense, balance.
inline QStringList StatusTotals(MainWindowSession &s)
{
    return {s.part(9), s.part(11), s.part(13), s.part(15)};
}

// A logged-in main window whose trainee fees come to `fees`, with types "补考费" etc. set up.
struct LedgerSession : MainWindowSession
{
    explicit LedgerSession(int fees, const QList<QVariantList> &income = {}, const QList<QVariantList> &expense = {},
                           const QList<QStringList> &moreTrainees = {})
        : registerText(scenarioRegister(QStringLiteral("a.mdb")))
    {
        TEST_SETUP(MakeRegister(registerText, QList<QStringList>{TraineeWithFees(QStringLiteral("1"), fees)} + moreTrainees));
        const std::unique_ptr<EntryStore> store = EntryStore::forRegister(registerText);
        TEST_SETUP(SetTypes(*store, LedgerSide::Income(), {QStringLiteral("补考费"), QStringLiteral("其他")}));
        TEST_SETUP(SetTypes(*store, LedgerSide::Expense(), {QStringLiteral("油费"), QStringLiteral("维修")}));
        if (!income.isEmpty())
            TEST_SETUP(WriteEntries(registerText, LedgerSide::Income(), income));
        if (!expense.isEmpty())
            TEST_SETUP(WriteEntries(registerText, LedgerSide::Expense(), expense));
        TEST_SETUP(start());
    }

    const QString registerText;

    QList<QVariantList> stored(bool income) const
    {
        return StoredEntries(registerText, income ? LedgerSide::Income() : LedgerSide::Expense());
    }
    RecordListView *list(bool income) { return child<RecordListView>(income ? QStringLiteral("收入信息列表") : QStringLiteral("支出信息列表")); }
    QStringList column(bool income, int c)
    {
        QStringList values;
        for (int row = 0; row < list(income)->model()->rowCount(); ++row)
            values.append(list(income)->model()->index(row, c).data().toString());
        return values;
    }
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
    // "&3.切换数据库" to a register (a file of the run directory, or an intake), picked in the
    // switch window.
    void switchTo(const QString &target)
    {
        QTimer::singleShot(0, [target] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(window);
            auto *databases = window->findChild<QComboBox *>(QStringLiteral("组合框1"));
            int at = databases->findData(target);
            if (at < 0)
                at = databases->findText(QFileInfo(target).fileName());
            QVERIFY(at >= 0);
            databases->setCurrentIndex(at);
            window->findChild<QPushButton *>(QStringLiteral("按钮1"))->click();
        });
        QVERIFY(trigger(QStringLiteral("&3.切换数据库")));
        QCOMPARE(window.appState().databasePath, target);
    }
    QStringList totals() { return StatusTotals(*this); }
};

} // namespace vanteo::test

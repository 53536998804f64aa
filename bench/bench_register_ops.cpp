// The operator's actions on a register of N trainees (100,000 by default), on the real main
// window: a loose query with its list fill, view, add (with its duplicate check), modify, delete
// and a column sort. The list actions are printed beside sqlite3 reading what they show; the
// single-record actions beside a fresh sqlite3 running the same one-row statement (with its
// commit, for a change).
//
//   bench_register_ops [N]
#include "RegisterGenerator.h"
#include "app/MainWindow.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "register/StudentFormPage.h"
#include "register/StudentListPage.h"
#include "support/LoginDriver.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

constexpr int Rounds = 5;

double bestMs(const std::function<void()> &action, int rounds = Rounds)
{
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        action();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

double sqliteMs(const QString &file, const QString &statement)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty())
        return -1;
    return bestMs([&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(sqlite, {file, statement});
        process.waitForFinished(-1);
    }, 3);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.mdb"));
    if (!vanteo::bench::GenerateRegister(file, count))
        return 1;
    qputenv("VANTEO_RUN_DIR", QFile::encodeName(dir.path()));

    vanteo::MessageBox::Script script;
    vanteo::MainWindow window;
    vanteo::test::ScheduleLogin();
    if (!window.start())
        return 1;
    window.studentPage()->model()->readAllRows();
    auto *list = window.findChild<vanteo::RecordListView *>(QStringLiteral("超级列表框1"));
    vanteo::StudentListPage *page = window.studentPage();
    vanteo::StudentFormPage *form = window.formPage();
    auto trigger = [&](const char *name) { window.findChild<QAction *>(QString::fromUtf8(name))->trigger(); };

    const double wholeTable = sqliteMs(file, QStringLiteral("select * from 学员管理"));
    auto *fields = window.findChild<QComboBox *>(QStringLiteral("组合框1"));
    auto fuzzyQuery = [&](const QString &field, const QString &text, const QString &pattern) {
        fields->setCurrentIndex(fields->findText(field));
        window.findChild<QLineEdit *>(QStringLiteral("编辑框1"))->setText(text);
        const double ms = bestMs([&] {
            page->runQuery();
            page->model()->readAllRows();
        }, 3);
        const double reference =
            sqliteMs(file, QStringLiteral("select * from 学员管理 where %1 like '%2' order by 编号").arg(field, pattern));
        out << "fuzzy query " << field << " ~ \"" << text << "\" with list fill, " << list->model()->rowCount()
            << " rows: " << QString::number(ms, 'f', 2) << " ms; sqlite3 running the query "
            << QString::number(reference, 'f', 1) << " ms; ratio " << QString::number(ms / reference, 'f', 2)
            << " (budget 3)" << Qt::endl;
    };
    out << "trainees: " << count << "; sqlite3 reading the whole table: " << QString::number(wholeTable, 'f', 1) << " ms"
        << Qt::endl;
    fuzzyQuery(QStringLiteral("姓名"), QStringLiteral("张"), QStringLiteral("%张%%"));
    fuzzyQuery(QStringLiteral("车型"), QStringLiteral("c1"), QStringLiteral("%c%1%%"));
    fuzzyQuery(QStringLiteral("姓名"), QStringLiteral(" "), QStringLiteral("%%"));
    trigger("&X.刷新显示");

    const int middle = count / 2;
    const double view = bestMs([&] {
        list->selectRow(middle);
        form->viewSelected();
    });
    const double step = bestMs([&] { window.findChild<QPushButton *>(QStringLiteral("按钮后一条"))->click(); });

    int next = 0;
    const double add = bestMs([&] {
        trigger("&Z.新增信息");
        form->setText(0, QStringLiteral("B%1").arg(++next));
        form->setText(1, QStringLiteral("新学员"));
        form->setText(10, QStringLiteral("3000"));
        window.findChild<QPushButton *>(QStringLiteral("按钮新增"))->click();
    });

    int fee = 4000;
    const double modify = bestMs([&] {
        list->selectRow(middle);
        form->editSelected();
        form->setText(10, QString::number(++fee));
        window.findChild<QPushButton *>(QStringLiteral("按钮修改"))->click();
    });

    const double remove = bestMs([&] {
        list->selectRow(middle);
        script.answer(vanteo::MessageBox::Answer::Ok);
        trigger("&D.删除信息");
    });

    const double sort = bestMs([&] {
        page->setSelectedHeaderColumn(1);
        page->sortBySelectedColumn();
    }, 3);

    const QString one = QString::number(middle);
    const double viewReference = sqliteMs(file, QStringLiteral("select * from 学员管理 where 编号 = %1").arg(one));
    const double addReference =
        sqliteMs(file, QStringLiteral("insert into 学员管理 (学员编号, 姓名, 交费金额) values ('S1', '新学员', '3000')"));
    const double modifyReference = sqliteMs(file, QStringLiteral("update 学员管理 set 交费金额 = '4001' where 编号 = %1").arg(one));
    const double removeReference = sqliteMs(file, QStringLiteral("delete from 学员管理 where 编号 = %1").arg(count - 1));
    auto line = [&](const char *what, double ms, double reference, const char *budget) {
        out << what << ": " << QString::number(ms, 'f', 2) << " ms; reference " << QString::number(reference, 'f', 1)
            << " ms; ratio " << QString::number(reference > 0 ? ms / reference : 0, 'f', 3) << " (budget " << budget << ")"
            << Qt::endl;
    };
    line("view (reference: sqlite3 selecting the record)", view, viewReference, "2");
    line("next record (the same reference)", step, viewReference, "2");
    line("add with duplicate check (reference: sqlite3 inserting one row)", add, addReference, "2");
    line("modify (reference: sqlite3 updating one row)", modify, modifyReference, "2");
    line("delete (reference: sqlite3 deleting one row)", remove, removeReference, "2");
    line("sort by name (reference: sqlite3 reading the table)", sort, wholeTable, "3");
    return 0;
}

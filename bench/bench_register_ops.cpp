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

// Runs the action `rounds` times and returns the shortest wall time in milliseconds. Dividing
// nanoseconds by 1e6 keeps the fraction, so 1,234,567 ns gives 1.234567 ms. The action repeats its
// whole work each round, so it must leave the window in a state it can start from again.
double bestMs(const std::function<void()> &action, int rounds = Rounds)
{
    // Starting at the largest double means the first round always replaces it.
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        action();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// One fresh sqlite3 process running the statement; -1 without sqlite3.
double sqliteOnceMs(const QString &file, const QString &statement)
{
    // sqlite3 is looked up on PATH at each call, and an empty result means it is not there.
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty())
        return -1;
    // The timer starts before the launch, so the reference includes sqlite3 starting, opening the
    // file and exiting, not the statement alone.
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    // The rows sqlite3 prints are thrown away, so no time is spent reading them here.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(sqlite, {file, statement});
    // Passing -1 waits with no timeout. The exit code is not looked at, so a failing statement
    // still yields a time.
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

// Takes the best of three fresh runs. When sqlite3 is missing, every run gives -1, and so does the
// result.
double sqliteMs(const QString &file, const QString &statement)
{
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < 3; ++round)
        best = std::min(best, sqliteOnceMs(file, statement));
    return best;
}

// A change and its reference, a sqlite3 statement changing one row with its commit, taken in
// turns, so that both meet the same load on the disk (a commit waits for the disk); the best
// of each. statement(round) gives each round's statement, so that a delete deletes a row that
// is there.
struct Paired
{
    double ms = std::numeric_limits<double>::max();
    double reference = std::numeric_limits<double>::max();
};
// The action and one reference statement alternate inside each round, with statement called with
// the round index 0 to Rounds-1. The best of each is kept separately.
Paired pairedMs(const QString &file, const std::function<void()> &action, const std::function<QString(int)> &statement)
{
    Paired best;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        action();
        best.ms = std::min(best.ms, timer.nsecsElapsed() / 1e6);
        best.reference = std::min(best.reference, sqliteOnceMs(file, statement(round)));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // offscreen is set only when no platform is given, so a caller's choice stands.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument, if given, is the trainee count. Text that is not a number gives 0
    // through toInt.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTextStream out(stdout);

    // The directory, and the register written into it, are removed when dir goes out of scope at
    // the end of main.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.mdb"));
    if (!vanteo::bench::GenerateRegister(file, count))
        return 1;
    // The run directory is placed in the environment before the window is created.
    qputenv("VANTEO_RUN_DIR", QFile::encodeName(dir.path()));

    // Created before the window, so the boxes the actions show are recorded in script.
    // script.shown() is read later to see the box each action ended with.
    vanteo::MessageBox::Script script;
    vanteo::MainWindow window;
    vanteo::test::ScheduleLogin();
    if (!window.start())
        return 1;
    // The whole table is read into the list once before any timing, so the first measured action
    // does not pay for filling it.
    window.studentPage()->model()->readAllRows();
    // Widgets and actions are found by object name, so these names must match the window's own.
    auto *list = window.findChild<vanteo::RecordListView *>(QStringLiteral("超级列表框1"));
    vanteo::StudentListPage *page = window.studentPage();
    vanteo::StudentFormPage *form = window.formPage();
    auto trigger = [&](const char *name) { window.findChild<QAction *>(QString::fromUtf8(name))->trigger(); };

    // This is the yardstick for the list actions and for the sort: sqlite3 reading every row of
    // the table.
    const double wholeTable = sqliteMs(file, QStringLiteral("select * from 学员管理"));
    auto *fields = window.findChild<QComboBox *>(QStringLiteral("组合框1"));
    // Picks the field in the combo box by its text and types the search text. It then times
    // running the query plus reading every result row into the list. The reference is a LIKE
    // select with the given pattern, ordered by 编号.
    auto fuzzyQuery = [&](const QString &field, const QString &text, const QString &pattern) {
        fields->setCurrentIndex(fields->findText(field));
        window.findChild<QLineEdit *>(QStringLiteral("编辑框1"))->setText(text);
        const double ms = bestMs([&] {
            page->runQuery();
            page->model()->readAllRows();
        }, 3);
        const double reference =
            sqliteMs(file, QStringLiteral("select * from 学员管理 where %1 like '%2' order by 编号").arg(field, pattern));
        // rowCount is read after the last round, so it gives the rows the query left in the list.
        out << "fuzzy query " << field << " ~ \"" << text << "\" with list fill, " << list->model()->rowCount()
            << " rows: " << QString::number(ms, 'f', 2) << " ms; sqlite3 running the query "
            << QString::number(reference, 'f', 1) << " ms; ratio " << QString::number(ms / reference, 'f', 2)
            << " (budget 3)" << Qt::endl;
    };
    out << "trainees: " << count << "; sqlite3 reading the whole table: " << QString::number(wholeTable, 'f', 1) << " ms"
        << Qt::endl;
    fuzzyQuery(QStringLiteral("姓名"), QStringLiteral("张"), QStringLiteral("%张%%"));
    fuzzyQuery(QStringLiteral("车型"), QStringLiteral("c1"), QStringLiteral("%c%1%%"));
    // A single space as the search text, whose reference pattern %% matches any non-null value.
    fuzzyQuery(QStringLiteral("姓名"), QStringLiteral(" "), QStringLiteral("%%"));
    // Refreshes and reads all rows again after the queries, so the single-record actions below
    // work on the full table.
    trigger("&X.刷新显示");
    page->model()->readAllRows();

    // Each action must have done its work, or its time means nothing: the box it ends with is
    // the one it shows on success (none for view and next record), and a view shows the record.
    int failures = 0;
    auto ended = [&](const char *what, const QString &message) {
        // An empty text never equals a success message, so an action that showed no box counts as
        // a failure.
        const QString last = script.shown().isEmpty() ? QString() : script.shown().constLast().text;
        if (last != message) {
            ++failures;
            out << what << " did not do its work; last message: " << last << Qt::endl;
        }
    };
    auto shows = [&](const char *what, const QString &number) {
        if (form->text(0) != number) {
            ++failures;
            out << what << " shows " << form->text(0) << " instead of " << number << Qt::endl;
        }
    };

    // The row index in the middle of the list, for example 50,000 of 100,000. Its first cell is
    // read before any change.
    const int middle = count / 2;
    const QString middleNumber = page->model()->cellText(middle, 0);
    // The count is remembered here so that a box shown during view or next record shows up as a
    // larger count afterwards.
    const qsizetype boxesBefore = script.shown().size();
    const double view = bestMs([&] {
        list->selectRow(middle);
        form->viewSelected();
    });
    shows("view", middleNumber);
    // Each of the five clicks moves one record further, and only the end position is compared with
    // the middle number.
    const double step = bestMs([&] { window.findChild<QPushButton *>(QStringLiteral("按钮后一条"))->click(); });
    if (form->text(0) == middleNumber) {
        ++failures;
        out << "next record did not move on from " << middleNumber << Qt::endl;
    }
    if (script.shown().size() != boxesBefore) {
        ++failures;
        out << "view or next record showed a message: " << script.shown().constLast().text << Qt::endl;
    }

    // Incremented before use, so the numbers added are B1 to B5, a different one each round.
    int next = 0;
    const Paired add = pairedMs(file, [&] {
        trigger("&Z.新增信息");
        form->setText(0, QStringLiteral("B%1").arg(++next));
        form->setText(1, QStringLiteral("新学员"));
        form->setText(10, QStringLiteral("3000"));
        window.findChild<QPushButton *>(QStringLiteral("按钮新增"))->click();
        ended("add", QStringLiteral("恭喜您,新增数据成功！"));
    }, [](int) { return QStringLiteral("insert into 学员管理 (学员编号, 姓名, 交费金额) values ('S1', '新学员', '3000')"); });

    // Rises before use, so the form writes 4001 to 4005. The reference writes the same values,
    // 4001 + round.
    int fee = 4000;
    const QString one = QString::number(middle);
    const Paired modify = pairedMs(file, [&] {
        list->selectRow(middle);
        form->editSelected();
        form->setText(10, QString::number(++fee));
        window.findChild<QPushButton *>(QStringLiteral("按钮修改"))->click();
        ended("modify", QStringLiteral("恭喜您,数据修改成功！"));
    }, [&](int round) { return QStringLiteral("update 学员管理 set 交费金额 = '%1' where 编号 = %2").arg(4001 + round).arg(one); });

    const Paired remove = pairedMs(file, [&] {
        list->selectRow(middle);
        // The Ok answer is queued before each delete is triggered. The reference deletes 编号 count
        // - round, which is 100000 down to 99996 for 100,000 trainees.
        script.answer(vanteo::MessageBox::Answer::Ok);
        trigger("&D.删除信息");
        ended("delete", QStringLiteral("删除成功."));
    }, [&](int round) { return QStringLiteral("delete from 学员管理 where 编号 = %1").arg(count - round); });

    const double sort = bestMs([&] {
        page->setSelectedHeaderColumn(1);
        page->sortBySelectedColumn();
    }, 3);

    // Taken after the changes, selecting 编号 middle.
    const double viewReference = sqliteMs(file, QStringLiteral("select * from 学员管理 where 编号 = %1").arg(one));
    // A reference of 0 or less, as when sqlite3 is missing, prints a ratio of 0 instead of
    // dividing by it.
    auto line = [&](const char *what, double ms, double reference, const char *budget) {
        out << what << ": " << QString::number(ms, 'f', 2) << " ms; reference " << QString::number(reference, 'f', 1)
            << " ms; ratio " << QString::number(reference > 0 ? ms / reference : 0, 'f', 3) << " (budget " << budget << ")"
            << Qt::endl;
    };
    line("view (reference: sqlite3 selecting the record)", view, viewReference, "2");
    line("next record (the same reference)", step, viewReference, "2");
    line("add with duplicate check (reference: sqlite3 inserting one row)", add.ms, add.reference, "2");
    line("modify (reference: sqlite3 updating one row)", modify.ms, modify.reference, "2");
    line("delete (reference: sqlite3 deleting one row)", remove.ms, remove.reference, "2");
    line("sort by name (reference: sqlite3 reading the table)", sort, wholeTable, "3");
    // The exit code is 1 when any check above failed, whatever the times.
    return failures == 0 ? 0 : 1;
}

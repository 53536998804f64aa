// A report list shown straight from a register snapshot: no copy of the texts, rows coming in as
// they are read, whatever needs the whole list reading the rest first, and changed rows.

#include "data/SnapshotRows.h"
#include "lists/RecordListModel.h"
#include "lists/SortListByColumn.h"
#include "lists/RecordListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>

#include <functional>

using namespace vanteo;
using namespace Qt::StringLiterals;

// Registers the std::function type with Qt's meta-type system so that QTest::addColumn<Operation>
// and QFETCH can carry a lambda in each data row.
Q_DECLARE_METATYPE(std::function<void(RecordListModel &)>)

namespace {

using Operation = std::function<void(RecordListModel &)>;

// Fields 编号, 姓名, 费用; the list shows 姓名 and 费用 plus an empty last column.
void addRow(SnapshotRows &rows, int id, const QString &name, const QString &fee)
{
    // beginRow is given the combined length of the three texts before they are appended. For
    // example, id 12, name 学员12 and fee 120 give 2 + 4 + 3 = 9. The values go in field order 编号,
    // 姓名, 费用, so snapshot field 1 holds the name that the list shows in its column 0.
    const QString number = QString::number(id);
    rows.beginRow(number.size() + name.size() + fee.size());
    rows.appendValue(number);
    rows.appendValue(name);
    rows.appendValue(fee);
    rows.endRow();
}

// A snapshot with some rows already read and a count of rows that appear only when the model calls
// back for the whole list. restReads counts those callbacks so the tests can check that the rest
// is read exactly once.
struct SnapshotList
{
    // snapshot and model are built by their default member initializers before this body runs, so
    // rows can be added and the model pointed at the snapshot right away.
    SnapshotList(int readRows, int unreadRows) : unread(unreadRows)
    {
        // Ids start at 1, with name 学员i and fee i×10. Row 2 is therefore 学员2 and "20", which are
        // the texts the tests check.
        for (int i = 1; i <= readRows; ++i)
            addRow(*snapshot, i, u"学员%1"_s.arg(i), QString::number(i * 10));
        // The lambda is the model's way to get the unread rows. It captures this, and the model is
        // a member of this same object, so the model cannot outlive it.
        model.showSnapshot(snapshot, 1, 0, [this] { readRest(); });
    }
    void readRest()
    {
        // Counted before anything is added, so a call with nothing left to read still shows up in
        // restReads.
        ++restReads;
        for (int i = 0; i < unread; ++i) {
            // Ids go on from the rows already present. With 2 read and 3 unread, the new rows are
            // ids 3, 4 and 5 with fees 30, 40 and 50.
            const int id = snapshot->rowCount() + 1;
            addRow(*snapshot, id, u"学员%1"_s.arg(id), QString::number(id * 10));
        }
        // Zeroed so that a second call adds no rows.
        unread = 0;
        // Done is the state that makes the model report the snapshot as complete.
        snapshot->setState(SnapshotRows::State::Done);
    }

    std::shared_ptr<SnapshotRows> snapshot = std::make_shared<SnapshotRows>(QStringList{u"编号"_s, u"姓名"_s, u"费用"_s});
    // The third title has no field in the snapshot, so its cells read as an empty QString (checked
    // in showsTheSnapshotsOwnTexts).
    RecordListModel model{{u"姓名"_s, u"费用"_s, u"备注空"_s}};
    int unread = 0;
    int restReads = 0;
};

} // namespace

class TestListModel : public QObject
{
    Q_OBJECT

private slots:
    void showsTheSnapshotsOwnTexts()
    {
        SnapshotList list(3, 0);
        QCOMPARE(list.model.rowCount(), 3);
        QCOMPARE(list.model.cellText(1, 0), u"学员2"_s);
        QCOMPARE(list.model.cellText(1, 1), u"20"_s);
        // The column with no snapshot field gives a null text, not an error.
        QCOMPARE(list.model.cellText(1, 2), QString());
        // recordId comes from the 编号 field: row 2 holds id 3.
        QCOMPARE(list.model.row(2).recordId, 3);
        // The list's cell is the snapshot's text itself, not a copy.
        QCOMPARE(list.model.cell(1, 0).utf16(), list.snapshot->value(1, 1).utf16());
    }

    void rowsComeInAsTheyAreRead()
    {
        SnapshotList list(2, 0);
        QSignalSpy inserted(&list.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy finished(&list.model, &RecordListModel::snapshotFinished);
        // No rows beyond the first two yet: the call returns false and inserts nothing.
        QVERIFY(!list.model.showNewSnapshotRows());
        QCOMPARE(inserted.size(), 0);

        addRow(*list.snapshot, 3, u"丙"_s, u"5"_s);
        addRow(*list.snapshot, 4, u"丁"_s, u"6"_s);
        QVERIFY(!list.model.showNewSnapshotRows());
        QCOMPARE(list.model.rowCount(), 4);
        // One rowsInserted signal covers both new rows. Its arguments are parent, first and last,
        // so first is 2 and last is 3.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0][1].toInt(), 2);
        QCOMPARE(inserted[0][2].toInt(), 3);
        QCOMPARE(list.model.cellText(3, 0), u"丁"_s);
        // New rows alone do not complete the list; only the Done state does.
        QVERIFY(!list.model.isComplete());

        list.snapshot->setState(SnapshotRows::State::Done);
        QVERIFY(list.model.showNewSnapshotRows());
        // Asking again after completion still returns true, but snapshotFinished stays at one
        // emission.
        QVERIFY(list.model.showNewSnapshotRows());
        QCOMPARE(finished.size(), 1);
        QVERIFY(list.model.isComplete());
    }

    void wholeListNeedsReadTheRestFirst_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("rows");
        // Each operation needs the whole list. Two read rows plus three unread make 5, and record
        // 5 is found at row 4 even though it was unread when the call was made.
        QTest::newRow("record numbers") << Operation([](RecordListModel &m) { QCOMPARE(m.recordIds().size(), std::size_t(5)); }) << 5;
        QTest::newRow("finding a record not read yet")
            << Operation([](RecordListModel &m) { QCOMPARE(m.rowOfRecord(5), 4); }) << 5;
        QTest::newRow("appending comes after the unread rows") << Operation([](RecordListModel &m) {
            ListRow row;
            row.append(u"新"_s);
            row.recordId = 99;
            m.appendRow(row);
            // Once the unread rows are read, the appended row lands at 5, behind them, not at 2.
            QCOMPARE(m.rowOfRecord(99), 5);
        }) << 6;
        QTest::newRow("explicitly") << Operation([](RecordListModel &m) { m.readAllRows(); }) << 5;
    }

    void wholeListNeedsReadTheRestFirst()
    {
        QFETCH(Operation, operation);
        QFETCH(int, rows);
        SnapshotList list(2, 3);
        QSignalSpy finished(&list.model, &RecordListModel::snapshotFinished);
        operation(list.model);
        // Whatever the operation, the callback runs exactly once and finishes the snapshot once.
        // Cell (4, 1) is then record 5's fee, "50".
        QCOMPARE(list.restReads, 1);
        QCOMPARE(list.model.rowCount(), rows);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(list.model.cellText(4, 1), u"50"_s);
    }

    void sortReadsTheRestAndPermutesRows()
    {
        SnapshotList list(2, 3);
        RecordListView view(&list.model);
        // Sorts column 1 (fee) descending, which first needs the three unread rows.
        SortListByColumn(view, 1, false);
        QCOMPARE(list.restReads, 1);
        QCOMPARE(list.model.rowCount(), 5);
        QStringList fees;
        for (int r = 0; r < 5; ++r)
            fees << list.model.cellText(r, 1);
        // Keys compare as text.
        QCOMPARE(fees, (QStringList{u"50"_s, u"40"_s, u"30"_s, u"20"_s, u"10"_s}));
        // "50" sorts highest, so record 5 comes first.
        QCOMPARE(list.model.row(0).recordId, 5);
        // Still the snapshot's own texts after the sort.
        QCOMPARE(list.model.cell(0, 0).utf16(), list.snapshot->value(4, 1).utf16());
    }

    void changedRowsKeepTheirPlaceAndTheOthersTheirTexts()
    {
        SnapshotList list(3, 0);
        // Only this cell is replaced. The row's fee cell below still reads the snapshot's "20".
        list.model.setCell(1, 0, u"乙改"_s);
        list.model.setItemValue(2, 7);
        QCOMPARE(list.model.cellText(1, 0), u"乙改"_s);
        QCOMPARE(list.model.cellText(1, 1), u"20"_s);
        QCOMPARE(list.model.row(1).recordId, 2);
        QCOMPARE(list.model.row(2).itemValue, 7);
        QCOMPARE(list.model.cellText(2, 0), u"学员3"_s);
        // The snapshot itself keeps the old name; the change lives in the list only.
        QCOMPARE(list.snapshot->value(1, 1), u"学员2"_s);

        // Removing row 0 moves record 2 up to row 0 with its changed text.
        list.model.removeRow(0);
        QCOMPARE(list.model.rowCount(), 2);
        QCOMPARE(list.model.rowOfRecord(2), 0);
        QCOMPARE(list.model.cellText(0, 0), u"乙改"_s);
        QCOMPARE(list.model.cellText(1, 0), u"学员3"_s);
    }

    void ownRowsReplaceTheSnapshot()
    {
        SnapshotList list(3, 2);
        ListRow row;
        row.append(u"甲"_s);
        // setRows drops the snapshot: the list is complete at once with one row. The two unread
        // rows are never asked for, so restReads stays 0.
        list.model.setRows({row});
        QCOMPARE(list.model.rowCount(), 1);
        QVERIFY(list.model.isComplete());
        QCOMPARE(list.model.recordIds().size(), std::size_t(1));
        QCOMPARE(list.restReads, 0);
    }

    // Columns are fitted from estimated widths with only the widest few measured exactly: the
    // widest cell by its pixels must win, whatever its length in characters.
    void columnsFitTheirWidestCell_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("widest");
        QTest::newRow("wide letters among longer narrow ones")
            << QStringList(300, u"iiiiiiiiiiil"_s) << u"WWWWWWW"_s;
        QTest::newRow("chinese among digits") << QStringList(300, u"4401501970091"_s) << u"深圳市宝安区新港西路"_s;
        QTest::newRow("ascii of every tail length") << QStringList{u"a"_s, u"ab"_s, u"abc"_s, u"abcde"_s, u"abcdef"_s} << u"abcdefg"_s;
        QTest::newRow("emoji and mixed text") << QStringList(50, u"2019-01-02"_s) << u"张\U0001F600 Road 17号"_s;
    }

    void columnsFitTheirWidestCell()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, widest);
        // Put in the middle so the widest cell is neither the first nor the last row.
        names.insert(names.size() / 2, widest);
        // An empty snapshot. Rows are added directly, then Done lets showNewSnapshotRows take them
        // all in one pass.
        SnapshotList list(0, 0);
        for (int i = 0; i < names.size(); ++i)
            addRow(*list.snapshot, i + 1, names[i], u"1"_s);
        list.snapshot->setState(SnapshotRows::State::Done);
        list.model.showNewSnapshotRows();
        RecordListView view(&list.model);
        const QFontMetrics metrics = view.fontMetrics();
        // The column must fit its widest cell or its title, whichever is wider in pixels.
        const int needed = std::max(metrics.horizontalAdvance(widest), view.horizontalHeader()->fontMetrics().horizontalAdvance(u"姓名"_s));
        const int fitted = view.fittedColumnWidths().value(0);
        // Room for the margins on top of the text; an estimate may come out a few pixels wide
        // (each half of an emoji is counted as a character), never narrow.
        const int padding = fitted - needed;
        // Padding between 12 and 24 pixels is accepted above the exact need.
        QVERIFY2(padding >= 12 && padding <= 24, qPrintable(u"%1 for a text of %2"_s.arg(fitted).arg(needed)));
    }

    // The list paints its cells itself, for speed; on screen they must look as the style paints
    // them: text placed and elided alike, selection and focus frame drawn.
    void cellsLookAsTheStylePaintsThem_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("nameWidth");
        QTest::newRow("plain") << false << true << 120;
        QTest::newRow("selected with focus") << true << true << 120;
        QTest::newRow("names elided") << true << true << 40;
        QTest::newRow("disabled") << true << false << 40;
        // At 75 pixels, the emoji name is elided in the middle of its surrogate pairs' text.
        QTest::newRow("emoji elided") << false << true << 75;
    }

    void cellsLookAsTheStylePaintsThem()
    {
        QFETCH(bool, selected);
        QFETCH(bool, enabled);
        QFETCH(int, nameWidth);
        SnapshotList list(0, 0);
        // Names of every kind: Chinese, Latin, and characters outside the basic plane.
        const QStringList names{u"张三"_s, u"\U0001F600\U0001F600\U0001F600\U0001F600 Wu"_s, u"Wallace Wong"_s, u"欧阳建国"_s};
        // 20 rows cycle through the four names, so every kind appears five times.
        for (int i = 0; i < 20; ++i)
            addRow(*list.snapshot, i + 1, names[i % names.size()], QString::number(i * 10));
        list.snapshot->setState(SnapshotRows::State::Done);
        list.model.showNewSnapshotRows();
        RecordListView view(&list.model);
        view.resize(300, 200);
        // Narrows the name column to the case's width, which forces elision at 40 and 75.
        view.horizontalHeader()->resizeSection(0, nameWidth);
        view.setEnabled(enabled);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (selected) {
            // The view is made active and focused, so the selected row is painted with a focus
            // frame as well as the selection.
            QApplication::setActiveWindow(&view);
            view.setFocus();
            view.selectRow(2);
        }
        const QImage own = view.viewport()->grab().toImage();
        QStyledItemDelegate styled;
        view.setItemDelegate(&styled);
        // The same viewport is grabbed again with a QStyledItemDelegate painting it, and the two
        // images must match pixel for pixel.
        QCOMPARE(own, view.viewport()->grab().toImage());
    }
};

QTEST_MAIN(TestListModel)
#include "test_list_model.moc"

// ReportGrid's own operations: inserts, merges, range edges and rules.
#include "reports/ReportGrid.h"

#include "ReportGridChecks.h"

#include <QTest>

using namespace vanteo;
using namespace vanteo::test;

class TestReportGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- ReportGrid ----

    void startingTemplate()
    {
        // ReportTemplate() yields a ready-made 4 × 2 grid whose heights, widths and cell formats
        // differ from a plain ReportGrid(rows, columns); the other tests expect alignment 1 where
        // this one expects 5.
        const ReportGrid grid = ReportTemplate();
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(grid.columnCount(), 2);
        // Each comparison carries a label built with At(r, c), so a mismatch names its cell and
        // property, and VERIFY_CHECKS turns the gathered results into the test's outcome.
        Checks checks;
        // Rows and columns are numbered from 1, as in every grid call in these tests.
        for (int r = 1; r <= 4; ++r) {
            checks.equal(QStringLiteral("height of row %1").arg(r), grid.rowHeight(r), 59);
            for (int c = 1; c <= 2; ++c) {
                const ReportCell &cell = grid.cell(r, c);
                checks.equal(At(r, c) + " size", cell.fontSize, 40);
                checks.equal(At(r, c) + " alignment", cell.alignment, 5);
                checks.equal(At(r, c) + " colour", cell.textColour, 0);
                checks.equal(At(r, c) + " background", cell.background, NoBackground);
            }
        }
        for (int c = 1; c <= 2; ++c)
            checks.equal(QStringLiteral("width of column %1").arg(c), grid.columnWidth(c), 312);
        VERIFY_CHECKS(checks);
        // Row 3 ruled below, row 4 boxed (its top is row 3's bottom).
        QCOMPARE(RulePicture(grid), QStringLiteral("00/00/88/ff"));
    }

    void insertedColumnsCopyRules()
    {
        // The rules below put an outline on (1, 2), a bottom rule across columns 2..3 of row 2 and
        // a left rule on (3, 2), so column 2 has something for the insert to copy.
        ReportGrid grid(3, 3);
        // With no flags argument the single cell gets its outline, as in the 'add, no flags:
        // outline' case of rules().
        grid.addRules(1, 2, 1, 1);
        grid.addRules(2, 2, 1, 2, RuleBottom);
        grid.addRules(3, 2, 1, 1, RuleLeft);
        // The width and text mark the old column 2, so the test can see them move to column 4
        // after the insert.
        grid.setColumnWidth(2, 500);
        grid.cell(2, 2).text = QStringLiteral("moved");
        QCOMPARE(RulePicture(grid), QStringLiteral("4f1/0a8/432"));

        // Two columns go in before column 2: old columns 2 and 3 become 4 and 5 and keep their
        // width and text, while the new columns start empty at the default width.
        grid.insertColumns(2, 2);
        QCOMPARE(grid.columnCount(), 5);
        // Columns 2 and 3 are new and copy the rules of column 4, the old column 2. In row 3
        // each copied left rule is also its left neighbour's right rule.
        QCOMPARE(RulePicture(grid), QStringLiteral("4fff1/0aaa8/47732"));
        // An empty list means both cells on each shared edge hold the rule after the copy.
        QCOMPARE(OneSidedRules(grid), QStringList());
        QCOMPARE(grid.text(2, 4), QStringLiteral("moved"));
        QCOMPARE(grid.text(2, 2), QString());
        QCOMPARE(grid.columnWidth(4), 500);
        QCOMPARE(grid.columnWidth(2), ReportGrid::DefaultColumnWidth);

        // Appended columns have no column after them to copy: no rules.
        grid.insertColumns(6, 1);
        // With five columns, inserting before column 6 is one past the last and appends: 5 + 1 =
        // 6.
        QCOMPARE(grid.columnCount(), 6);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(grid.cell(r, 6).rules, 0);

        // Outside the grid: nothing.
        grid.insertColumns(0, 1);
        grid.insertColumns(8, 1);
        // Inserting before 0, or before 8 (two past the last of six columns), leaves the grid
        // unchanged.
        QCOMPARE(grid.columnCount(), 6);
    }

    // Each row gives whether columns or rows are inserted, the position inserted before, how many,
    // and the merge expected afterwards as {row, column, rows, columns}.
    void mergesFollowInserts_data()
    {
        QTest::addColumn<bool>("columns");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("count");
        QTest::addColumn<ReportRange>("expected");
        // The merge is rows 2..3, columns 2..4.
        QTest::newRow("column before the grid's first") << true << 1 << 1 << ReportRange{2, 3, 2, 3};
        QTest::newRow("column before the merge's first") << true << 2 << 1 << ReportRange{2, 3, 2, 3};
        // An insert after the merge's first column and up to its last widens it: two columns
        // before column 4 turn 3 columns into 5.
        QTest::newRow("column inside") << true << 3 << 1 << ReportRange{2, 2, 2, 4};
        QTest::newRow("two columns before its last") << true << 4 << 2 << ReportRange{2, 2, 2, 5};
        // Before column 5, one past the merge's last column 4, the merge is untouched. Rows follow
        // the same rule: two rows before row 3 make the merge 4 rows high.
        QTest::newRow("column just after it") << true << 5 << 1 << ReportRange{2, 2, 2, 3};
        QTest::newRow("row before it") << false << 2 << 1 << ReportRange{3, 2, 2, 3};
        QTest::newRow("row inside") << false << 3 << 2 << ReportRange{2, 2, 4, 3};
        QTest::newRow("row just after it") << false << 4 << 1 << ReportRange{2, 2, 2, 3};
    }

    void mergesFollowInserts()
    {
        QFETCH(bool, columns);
        QFETCH(int, before);
        QFETCH(int, count);
        QFETCH(ReportRange, expected);
        // A 5 × 6 grid leaves room for every insert position in the table, including one column
        // past the merge.
        ReportGrid grid(5, 6);
        // Starting at row 2, column 2, two rows by three columns: rows 2..3, columns 2..4.
        grid.merge(2, 2, 2, 3);
        if (columns)
            grid.insertColumns(before, count);
        else
            grid.insertRows(before, count);
        // The insert must adjust the one merge in place, neither dropping it nor adding another.
        QCOMPARE(grid.merges().size(), 1);
        QCOMPARE(grid.merges().first(), expected);
    }

    void insertedRowsTakeDefaults()
    {
        ReportGrid grid(2, 2);
        // Every edge of both rows is ruled and both rows get alignment 5, so any rule or format
        // the new row took from its neighbours would show.
        grid.addRules(1, 1, 2, 2, RulesOutline | RulesBetweenRows | RulesBetweenColumns);
        grid.setAlignment(1, 1, 2, 2, 5);
        grid.setRowHeight(2, 80);
        // One row goes in before row 2, so the old row 2 moves to row 3.
        grid.insertRows(2, 1);
        QCOMPARE(grid.rowCount(), 3);
        const ReportCell &fresh = grid.cell(2, 1);
        // The new row's only rules are the edges it shares with the ruled rows around it.
        QCOMPARE(RulePicture(grid), QStringLiteral("ff/aa/ff"));
        QCOMPARE(OneSidedRules(grid), QStringList());
        // Inserted columns copy the rules of the column after them, but the new row takes
        // plain-grid defaults: alignment 1, size 40, no background and DefaultRowHeight.
        QCOMPARE(fresh.alignment, 1);
        QCOMPARE(fresh.fontSize, 40);
        QCOMPARE(fresh.background, NoBackground);
        QCOMPARE(grid.rowHeight(2), ReportGrid::DefaultRowHeight);
        // The moved row keeps its height 80 and alignment 5, showing the old row 2 was shifted,
        // not overwritten.
        QCOMPARE(grid.rowHeight(3), 80);
        QCOMPARE(grid.cell(3, 1).alignment, 5);
    }

    // Each row gives a range as {row, column, rows, columns} and the part of a 3 × 3 grid it
    // reaches.
    void rangeEdges_data()
    {
        QTest::addColumn<ReportRange>("range");
        // The cells the range reaches in a 3 x 3 grid; an empty range when nothing.
        QTest::addColumn<ReportRange>("reached");
        QTest::newRow("inside") << ReportRange{2, 2, 1, 2} << ReportRange{2, 2, 1, 2};
        // Rows 2..6 and columns 2..10 are cut at the grid's last row and column 3, which leaves 2
        // rows and 2 columns from (2, 2).
        QTest::newRow("cut at the right and bottom edges") << ReportRange{2, 2, 5, 9} << ReportRange{2, 2, 2, 2};
        QTest::newRow("whole grid") << ReportRange{1, 1, 3, 3} << ReportRange{1, 1, 3, 3};
        // A range that starts at row or column 0, or past the last row or column, reaches nothing:
        // the call is dropped rather than moved into the grid.
        QTest::newRow("row 0") << ReportRange{0, 1, 2, 2} << ReportRange{0, 0, 0, 0};
        QTest::newRow("column 0") << ReportRange{1, 0, 2, 2} << ReportRange{0, 0, 0, 0};
        QTest::newRow("below the last row") << ReportRange{4, 1, 1, 1} << ReportRange{0, 0, 0, 0};
        QTest::newRow("right of the last column") << ReportRange{1, 4, 1, 1} << ReportRange{0, 0, 0, 0};
    }

    void rangeEdges()
    {
        QFETCH(ReportRange, range);
        QFETCH(ReportRange, reached);
        ReportGrid grid(3, 3);
        // The setters, addRules and merge all get the same range, so each must cut and reject
        // ranges in the same way.
        grid.setBackground(range.row, range.column, range.rows, range.columns, 7);
        grid.setBold(range.row, range.column, range.rows, range.columns, true);
        grid.setFontSize(range.row, range.column, range.rows, range.columns, 99);
        grid.setAlignment(range.row, range.column, range.rows, range.columns, 9);
        grid.addRules(range.row, range.column, range.rows, range.columns);
        grid.merge(range.row, range.column, range.rows, range.columns);

        Checks checks;
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) {
                const bool in = reached.contains(r, c);
                const ReportCell &cell = grid.cell(r, c);
                checks.equal(At(r, c) + " background", cell.background, in ? 7 : NoBackground);
                checks.equal(At(r, c) + " bold", cell.bold, in);
                checks.equal(At(r, c) + " size", cell.fontSize, in ? 99 : 40);
                // Cells outside the reached range keep the plain-grid defaults: no background, not
                // bold, size 40, alignment 1.
                checks.equal(At(r, c) + " alignment", cell.alignment, in ? 9 : 1);
            }
        }
        VERIFY_CHECKS(checks);
        // rows == 0 marks the cases where nothing is reached; then the grid must hold no rule and
        // no merge.
        if (reached.rows == 0) {
            QCOMPARE(RulePicture(grid), QStringLiteral("000/000/000"));
            QVERIFY(grid.merges().isEmpty());
        } else {
            // The merge is stored as the cut range, for example {2, 2, 2, 2} for the request {2,
            // 2, 5, 9}.
            QCOMPARE(grid.merges(), QList<ReportRange>{reached});
            // The outline lies on the cut range's edges.
            const int lastRow = reached.row + reached.rows - 1;
            const int lastColumn = reached.column + reached.columns - 1;
            // The top-left cell must carry the left and top sides, and the bottom-right cell the
            // right and bottom sides.
            QVERIFY(grid.cell(reached.row, reached.column).rules & RuleLeft);
            QVERIFY(grid.cell(reached.row, reached.column).rules & RuleTop);
            QVERIFY(grid.cell(lastRow, lastColumn).rules & RuleRight);
            QVERIFY(grid.cell(lastRow, lastColumn).rules & RuleBottom);
        }
    }

    // Each row says whether rules are removed, which flags are passed, and the RulePicture
    // expected for the 4 × 4 grid.
    void rules_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("picture");
        // On the 2 x 2 range at (2, 2) of a 4 x 4 grid; removing starts from a fully ruled grid.
        // Neighbours outside the range hold the shared rules too.
        QTest::newRow("add, no flags: outline") << false << 0 << "0880/4361/49c1/0220";
        QTest::newRow("add left") << false << int(RuleLeft) << "0000/4100/4100/0000";
        QTest::newRow("add top") << false << int(RuleTop) << "0880/0220/0000/0000";
        QTest::newRow("add right") << false << int(RuleRight) << "0000/0041/0041/0000";
        QTest::newRow("add bottom") << false << int(RuleBottom) << "0000/0000/0880/0220";
        QTest::newRow("add between rows") << false << int(RulesBetweenRows) << "0000/0880/0220/0000";
        QTest::newRow("add between columns") << false << int(RulesBetweenColumns) << "0000/0410/0410/0000";
        // Flags 0 also means the outline when removing.
        QTest::newRow("remove, no flags: outline") << true << 0 << "f77f/bc9e/b63e/fddf";
        QTest::newRow("remove between rows") << true << int(RulesBetweenRows) << "ffff/f77f/fddf/ffff";
        QTest::newRow("remove between columns") << true << int(RulesBetweenColumns) << "ffff/fbef/fbef/ffff";
    }

    void rules()
    {
        QFETCH(bool, remove);
        QFETCH(int, flags);
        QFETCH(QString, picture);
        ReportGrid grid(4, 4);
        if (remove) {
            // Every edge of every cell is ruled first, so removeRules has something on each side
            // to take away.
            grid.addRules(1, 1, 4, 4, RulesOutline | RulesBetweenRows | RulesBetweenColumns);
            grid.removeRules(2, 2, 2, 2, flags);
        } else {
            grid.addRules(2, 2, 2, 2, flags);
        }
        QCOMPARE(RulePicture(grid), picture);
    }

};

QTEST_GUILESS_MAIN(TestReportGrid)
#include "test_report_grid.moc"

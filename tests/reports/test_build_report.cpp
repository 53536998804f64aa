// The grid BuildReport makes of a list, checked cell by cell in its final layout.
//
// Final layout: column 1 is the left bar, data column j sits at column j + s + 1 (s = 1 with a
// sequence column), computed columns follow, the last column is the right bar. Row 1 title,
// row 2 date line, row 3 top bar, row 4 header, list row i at row i + 4, then the totals or
// statistics row when there is one, then the bottom bar, then the remark's three rows.
#include "lists/RecordListModel.h"
#include "reports/BuildReport.h"
#include "reports/ReportGrid.h"
#include "reports/ReportRequest.h"

#include "ReportGridChecks.h"

#include <QTest>

#include <memory>
#include <vector>

using namespace vanteo;

namespace {

// Background the tests expect on the left, right, top and bottom bars. The bars keep it whatever
// colours the request chooses, as palette and coloursByRows check.
constexpr int Black = 0;
// The report receives this as the header colour. It is checked in the header row and the totals
// row.
constexpr int HeaderColour = 0x11AA00;
// The report receives this as the odd colour. It is distinct from the others, so each cell's
// colour can be traced back to the slot it came from.
constexpr int OddColour = 0x332211;
// The report receives this as the even colour. coloursByRows and coloursByColumns expect it to
// alternate with the odd colour.
constexpr int EvenColour = 0x665544;

// A report list built by hand, with the widths and alignments the list view would report.
struct ListFixture
{
    // Model columns come from titles. Widths and alignments may be left empty; source() then fills
    // in per-column defaults instead of storing them here.
    ListFixture(const QStringList &titles, const QList<QStringList> &rows, QList<int> widths = {},
                QList<int> alignments = {})
        : model(titles)
        , widths(std::move(widths))
        , alignments(std::move(alignments))
    {
        // Each row's texts are copied cell by cell into a ListRow, and the whole set goes to the
        // model at once. An empty rows list leaves the model with only its titles, which
        // listWithoutRows uses.
        std::vector<ListRow> listRows;
        for (const QStringList &cells : rows) {
            ListRow row;
            for (const QString &text : cells)
                row.append(text);
            listRows.push_back(std::move(row));
        }
        model.setRows(std::move(listRows));
    }

    // Builds the input BuildReport reads. reportView is not touched here, so its default is what
    // lets every other test's list through; refusesAListNotInReportView sets it to false.
    ReportSource source() const
    {
        ReportSource source;
        // The source points at the fixture's model, so the fixture must outlive every use of the
        // source. The helpers hand fixtures out through unique_ptr, so the model stays at one
        // address.
        source.model = &model;
        // With no widths given, each column gets 80: a four-column list yields {80, 80, 80, 80}.
        // Given widths are used as they stand, one per list column.
        source.columnWidths = widths.isEmpty() ? QList<int>(model.columnCount(), 80) : widths;
        // Alignment 0 for every column by default. layout shows that the report adds 4 to a list
        // alignment, so 0 becomes 4.
        source.columnAlignments = alignments.isEmpty() ? QList<int>(model.columnCount(), 0) : alignments;
        return source;
    }

    RecordListModel model;
    QList<int> widths;
    QList<int> alignments;
};

// Three trainees; the fee column holds a whole number, a fraction and a text.
std::unique_ptr<ListFixture> TraineeList()
{
    // Widths and alignments follow list order: 姓名 100/0, 学时 40/1, 交费金额 85/2, 电话 123/1. The fee
    // texts 300, 1.5 and abc drive the whole-number, fraction and non-number cases in
    // computedColumns.
    return std::make_unique<ListFixture>(
        QStringList{"姓名", "学时", "交费金额", "电话"},
        QList<QStringList>{{"张三", "12", "300", "13800000001"},
                           {"李四", "8", "1.5", "13800000002"},
                           {"王五", "20", "abc", "13800000003"}},
        QList<int>{100, 40, 85, 123}, QList<int>{0, 1, 2, 1});
}

// Row i holds name 学员i, hours i and fee 100 × i, with default widths and alignments. The row count
// is free, for the progress, totals and palette tests.
std::unique_ptr<ListFixture> NumberedList(int rows)
{
    QList<QStringList> cells;
    for (int i = 1; i <= rows; ++i)
        cells.append({QStringLiteral("学员%1").arg(i), QString::number(i), QString::number(100 * i)});
    return std::make_unique<ListFixture>(QStringList{"姓名", "学时", "交费金额"}, cells);
}

// Fee, name and phone, in that order: not the list's own order.
ReportRequest TraineeRequest()
{
    // The common request every test starts from and then adjusts.
    ReportRequest request;
    request.title = QStringLiteral("春季学员名册");
    request.dateLine = QStringLiteral("打印日期：2024年5月1日");
    // Zero-based list column indexes in printing order: 2 is 交费金额, 0 is 姓名, 3 is 电话. 学时 (index 1)
    // is left out, which computedColumns relies on.
    request.columns = {2, 0, 3};
    // Style 1 draws every rule. Tests that look only at placement, backgrounds or bars set style 0
    // instead.
    request.lineStyle = 1;
    // Body size 30. bodyFontSize shows that row heights do not follow it.
    request.bodyFontSize = 30;
    return request;
}

// Builds the report into `grid`, failing the test when BuildReport refuses the list.
#define BUILD(grid, request, list)                                                      \
    const std::optional<ReportGrid> grid##Built = BuildReport((request), (list).source()); \
    QVERIFY2(grid##Built.has_value(), "BuildReport refused the list");                   \
    const ReportGrid &grid = *grid##Built

} // namespace

using namespace vanteo::test;

// Each slot builds one report and checks the grid against the layout described above. Most slots
// use Checks, so a failure lists every wrong cell at once.
class TestBuildReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    // BuildReport returns no grid when the source is not flagged as a report view or has no model.
    void refusesAListNotInReportView()
    {
        auto list = TraineeList();
        ReportSource source = list->source();
        source.reportView = false;
        QVERIFY(!BuildReport(TraineeRequest(), source).has_value());
        // The source is rebuilt so that only the model differs from an accepted source.
        source = list->source();
        source.model = nullptr;
        QVERIFY(!BuildReport(TraineeRequest(), source).has_value());
    }

    // Runs the progress test once without and once with a computed column.
    void progressCoversTheRowsAndCanStop_data()
    {
        QTest::addColumn<bool>("formulas");
        QTest::newRow("rows only") << false;
        QTest::newRow("rows and a computed column") << true;
    }

    // Progress counts one step per row per pass. With a computed column the 1000 rows are walked
    // twice, so the expected total becomes 2000.
    void progressCoversTheRowsAndCanStop()
    {
        QFETCH(bool, formulas);
        auto list = NumberedList(1000);
        ReportRequest request = TraineeRequest();
        request.columns = {0, 2};
        if (formulas)
            request.customColumns = {{QStringLiteral("双倍"), QStringLiteral("[交费金额]*2")}};
        const qint64 total = formulas ? 2000 : 1000;
        qint64 last = 0;
        // Returning false stops the build. Returning all == total therefore also makes the build
        // fail if any call reports a different total.
        const auto reached = BuildReport(request, list->source(), [&](qint64 done, qint64 all) {
            last = done;
            return all == total;
        });
        QVERIFY(reached.has_value());
        // The last report must have done equal to the total, so progress ends exactly at its end
        // and not short of it.
        QCOMPARE(last, total);

        int calls = 0;
        // The first call returns true (1 < 2) and the second false. The build must then give up,
        // return no grid and make no further calls, so calls stays 2.
        const auto stopped = BuildReport(request, list->source(), [&](qint64, qint64) { return ++calls < 2; });
        QVERIFY(!stopped.has_value());
        QCOMPARE(calls, 2);
    }

    void layout_data()
    {
        QTest::addColumn<bool>("sequence");
        QTest::newRow("without sequence column") << false;
        QTest::newRow("with sequence column") << true;
    }

    // Checks placement, widths, alignments and heights of the plain layout, once with and once
    // without a sequence column. s shifts every data column right by one.
    void layout()
    {
        QFETCH(bool, sequence);
        auto list = TraineeList();
        ReportRequest request = TraineeRequest();
        request.sequenceColumn = sequence;
        // Style 0, so rules play no part here.
        request.lineStyle = 0;
        BUILD(grid, request, *list);
        const int s = sequence ? 1 : 0;

        // Left bar, sequence column, three data columns, right bar; title, date, top bar,
        // header, three rows, bottom bar.
        QCOMPARE(grid.columnCount(), s + 5);
        // Eight rows: title, date, top bar, header, three list rows and bottom bar. No totals or
        // remark are requested.
        QCOMPARE(grid.rowCount(), 8);
        const int last = grid.columnCount();

        Checks checks;
        const QStringList headers{"交费金额", "姓名", "电话"};
        const QList<QStringList> cells{{"300", "张三", "13800000001"},
                                       {"1.5", "李四", "13800000002"},
                                       {"abc", "王五", "13800000003"}};
        // List alignment + 4: right 6, left 4, centre 5. Widths: 85, 100, 123 pixels x 3.3.
        const QList<int> alignments{6, 4, 5};
        // Report width is the list width × 3.3, truncated: 85 gives 280.5 → 280, 100 gives 330,
        // and 123 gives 405.9 → 405.
        const QList<int> widths{280, 330, 405};
        for (int j = 1; j <= 3; ++j) {
            // Data column j lands at j + s + 1. The fee (j = 1) sits at column 3 with a sequence
            // column and at column 2 without one.
            const int c = j + s + 1;
            checks.equal(At(4, c), grid.text(4, c), headers[j - 1]);
            checks.equal(QStringLiteral("width of column %1").arg(c), grid.columnWidth(c), widths[j - 1]);
            for (int i = 1; i <= 3; ++i) {
                checks.equal(At(i + 4, c), grid.text(i + 4, c), cells[i - 1][j - 1]);
                checks.equal(At(i + 4, c) + " alignment", grid.cell(i + 4, c).alignment, alignments[j - 1]);
            }
        }
        if (sequence) {
            checks.equal(At(4, 2), grid.text(4, 2), "序号");
            // The sequence column has a fixed width of 130, numbers its rows from 1 and centres
            // them (alignment 5), whatever the list's alignments are.
            checks.equal(QStringLiteral("width of the sequence column"), grid.columnWidth(2), 130);
            for (int i = 1; i <= 3; ++i) {
                checks.equal(At(i + 4, 2), grid.text(i + 4, 2), QString::number(i));
                checks.equal(At(i + 4, 2) + " alignment", grid.cell(i + 4, 2).alignment, 5);
            }
        }
        // The header row is centred and bold right across, bars included.
        for (int c = 1; c <= last; ++c) {
            checks.equal(At(4, c) + " alignment", grid.cell(4, c).alignment, 5);
            checks.equal(At(4, c) + " bold", grid.cell(4, c).bold, true);
        }
        // No text and no colour outside the cells written.
        for (int r = 4; r <= 7; ++r) {
            // Bars carry no text in the header and body rows. With no colours requested, no table
            // cell gets a background.
            checks.equal(At(r, 1), grid.text(r, 1), QString());
            checks.equal(At(r, last), grid.text(r, last), QString());
            for (int c = 2; c < last; ++c)
                checks.equal(At(r, c) + " background", grid.cell(r, c).background, NoBackground);
        }

        // Title and date line span every column after the left bar.
        checks.mergeIs(grid, 1, 2, {1, 2, 1, last - 1});
        // The title is anchored at column 2 and spans last − 1 columns, so it reaches the right
        // bar's column but not the left bar.
        checks.equal(At(1, 2), grid.text(1, 2), "春季学员名册");
        checks.mergeIs(grid, 2, 2, {2, 2, 1, last - 1});
        const ReportCell &date = grid.cell(2, 2);
        checks.equal(At(2, 2), date.text, "打印日期：2024年5月1日");
        // The date line is bold, size 40 and aligned 9, unlike the title's centred 5.
        checks.equal(QStringLiteral("date alignment"), date.alignment, 9);
        checks.equal(QStringLiteral("date bold"), date.bold, true);
        checks.equal(QStringLiteral("date size"), date.fontSize, 40);

        // Row heights: the title is three times its size (3 × 52 = 156), then date 59, top bar 1,
        // header 64, each list row 60 and bottom bar 1.
        const QList<int> heights{156, 59, 1, 64, 60, 60, 60, 1};
        for (int r = 1; r <= 8; ++r)
            checks.equal(QStringLiteral("height of row %1").arg(r), grid.rowHeight(r), heights[r - 1]);
        // Four header rows: everything down to and including the column header.
        checks.equal(QStringLiteral("header rows"), grid.headerRows(), 4);
        VERIFY_CHECKS(checks);
    }

    // The title font fields are texts: name, colour, bold flag and size, as the expected columns
    // pair them.
    void title_data()
    {
        QTest::addColumn<TitleFont>("font");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("bold");
        // Size 52.8 becomes 52, because the fraction is dropped. Colour 255 and bold flag 1 are
        // read as numbers.
        QTest::newRow("bold, 16 points") << TitleFont{"黑体", "255", "1", "52.8"} << 52 << 255 << true;
        // Colour 16711680 equals 0xFF0000, and bold flag 0 means not bold.
        QTest::newRow("regular, 20 points") << TitleFont{"楷体", "16711680", "0", "66"} << 66 << 0xFF0000 << false;
        // Texts that do not read as numbers give size 0 and colour 0. The bold flag 1 still
        // applies.
        QTest::newRow("texts that are not numbers") << TitleFont{"宋体", "红色", "1", "大"} << 0 << 0 << true;
    }

    // Only the title cell takes the font's name, size and colour. Boldness is checked on every
    // cell from column 2 to the right bar, and the row height follows the size.
    void title()
    {
        QFETCH(TitleFont, font);
        QFETCH(int, size);
        QFETCH(int, colour);
        QFETCH(bool, bold);
        auto list = TraineeList();
        ReportRequest request = TraineeRequest();
        request.titleFont = font;
        BUILD(grid, request, *list);
        const ReportCell &title = grid.cell(1, 2);
        QCOMPARE(title.text, request.title);
        QCOMPARE(title.fontName, font.name);
        QCOMPARE(title.fontSize, size);
        QCOMPARE(title.textColour, colour);
        QCOMPARE(title.alignment, 5);
        // 3 × 52 = 156, 3 × 66 = 198, and 3 × 0 = 0 for the non-number size.
        QCOMPARE(grid.rowHeight(1), 3 * size);
        for (int c = 2; c <= grid.columnCount(); ++c)
            QCOMPARE(grid.cell(1, c).bold, bold);
    }

    // A list with no rows still yields a header row and the bars.
    void listWithoutRows()
    {
        ListFixture list({"姓名", "交费金额"}, {});
        ReportRequest request = TraineeRequest();
        request.columns = {1, 0};
        // With a sequence column: left bar, sequence, fee, name and right bar, which makes five
        // columns.
        request.sequenceColumn = true;
        BUILD(grid, request, list);
        // Title, date, top bar, header, bottom bar.
        QCOMPARE(grid.rowCount(), 5);
        QCOMPARE(grid.columnCount(), 5);
        QCOMPARE(grid.text(4, 2), QStringLiteral("序号"));
        QCOMPARE(grid.text(4, 3), QStringLiteral("交费金额"));
        QCOMPARE(grid.text(4, 4), QStringLiteral("姓名"));
        QCOMPARE(grid.rowHeight(4), 64);
        // Row 5 is the bottom bar straight under the header: black and 1 high.
        QCOMPARE(grid.cell(5, 3).background, Black);
        QCOMPARE(grid.rowHeight(5), 1);
    }

    // The totals text counts the list rows with a leading space, whether or not a sequence column
    // is shown.
    void totalsRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("sequence");
        QTest::addColumn<QString>("text");
        QTest::newRow("no rows") << 0 << false << QStringLiteral(" 合计共 0 条记录");
        QTest::newRow("three rows, sequence column") << 3 << true << QStringLiteral(" 合计共 3 条记录");
    }

    void totalsRow()
    {
        QFETCH(int, rows);
        QFETCH(bool, sequence);
        QFETCH(QString, text);
        auto list = NumberedList(rows);
        ReportRequest request = TraineeRequest();
        request.columns = {0, 2};
        request.sequenceColumn = sequence;
        request.totals = {TotalsCount};
        BUILD(grid, request, *list);
        // The header at row 4 and list rows 5 to rows + 4 put the totals row at rows + 5: row 5
        // with no rows and row 8 with three. The bottom bar follows as the last row.
        const int r = rows + 5;
        QCOMPARE(grid.rowCount(), r + 1);
        const int last = grid.columnCount();
        const ReportCell &totals = grid.cell(r, 2);
        QCOMPARE(totals.text, text);
        QVERIFY(totals.bold);
        // Left-aligned (1), bold, and as tall as the header (64).
        QCOMPARE(totals.alignment, 1);
        QCOMPARE(grid.rowHeight(r), 64);
        // Merged across the table, not over the bars.
        Checks checks;
        // Merged over last − 2 table columns from column 2, stopping short of the right bar, which
        // stays black.
        checks.mergeIs(grid, r, 2, {r, 2, 1, last - 2});
        VERIFY_CHECKS(checks);
        QCOMPARE(grid.cell(r, 1).background, Black);
        QCOMPARE(grid.cell(r, last).background, Black);
        // The bottom bar under the totals row is black.
        QCOMPARE(grid.cell(r + 1, 2).background, Black);
    }

    // Computed columns follow the data columns. Their formulas read printed columns by header
    // text.
    void computedColumns()
    {
        auto list = TraineeList();
        ReportRequest request = TraineeRequest();
        request.sequenceColumn = true;
        // 学时 is in the list but not printed, so its formula has nothing to read.
        request.customColumns = {{"双倍金额", "[交费金额]*2"}, {"十倍序号", "[序号]*10"}, {"加一学时", "[学时]+1"}};
        BUILD(grid, request, *list);
        // Left bar, sequence, three data columns, three computed columns, right bar.
        QCOMPARE(grid.columnCount(), 9);
        const int last = grid.columnCount();

        Checks checks;
        const QStringList headers{"序号", "交费金额", "姓名", "电话", "双倍金额", "十倍序号", "加一学时"};
        for (int c = 2; c < last; ++c)
            checks.equal(At(4, c), grid.text(4, c), headers[c - 2]);
        // A fee that is not a number leaves its computed cell empty; the other rows are filled.
        const QList<QStringList> computed{{"600", "10", ""}, {"3", "20", ""}, {"", "30", ""}};
        // Expected values: fee 300 × 2 = 600 and 1.5 × 2 = 3, while abc leaves the cell empty.
        // Sequence 1, 2, 3 × 10 gives 10, 20, 30. The hours column stays empty.
        for (int i = 1; i <= 3; ++i) {
            for (int k = 1; k <= 3; ++k) {
                // Computed column k sits at 5 + k, just after the phone column.
                const int c = 5 + k;
                checks.equal(At(i + 4, c), grid.text(i + 4, c), computed[i - 1][k - 1]);
                checks.equal(At(i + 4, c) + " alignment", grid.cell(i + 4, c).alignment, 5);
            }
        }
        checks.equal(At(4, last) + " header of the right bar", grid.text(4, last), QString());
        // The right bar keeps width 1 and no header, even with computed columns before it.
        checks.equal(QStringLiteral("right bar width"), grid.columnWidth(last), 1);
        checks.mergeIs(grid, 1, 2, {1, 2, 1, last - 1});
        checks.mergeIs(grid, 2, 2, {2, 2, 1, last - 1});
        // The top bar spans one column fewer than the title and date lines: it stops before the
        // right bar.
        checks.mergeIs(grid, 3, 2, {3, 2, 1, last - 2});
        VERIFY_CHECKS(checks);
    }

    // Each case gives the list, the printed columns, the sequence flag, computed columns, the
    // names to sum and the expected row from column 2 to the last table column.
    void statistics_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<bool>("sequence");
        QTest::addColumn<QStringList>("computedNames");
        QTest::addColumn<QStringList>("formulas");
        QTest::addColumn<QStringList>("names");
        // The statistics row over the table columns.
        QTest::addColumn<QStringList>("expected");

        const QStringList feeTitles{"姓名", "交费金额"};
        const QList<QStringList> fractions{{"甲", "1.5"}, {"乙", "1.5"}, {"丙", "abc"}};
        // 1.5, 1.5 and abc give 2, not 3. Each value loses its fraction before summing (1 + 1),
        // and a text adds nothing.
        QTest::newRow("fractions dropped step by step")
            << feeTitles << fractions << QList<int>{0, 1} << true << QStringList() << QStringList()
            << QStringList{"交费金额"} << QStringList{"统 计", "", "2"};
        // Fractions drop toward zero: −1.5 → −1, −1.5 → −1 and −0.5 → 0, which sums to −2.
        QTest::newRow("negative fractions toward zero")
            << feeTitles << QList<QStringList>{{"甲", "-1.5"}, {"乙", "-1.5"}, {"丙", "-0.5"}} << QList<int>{0, 1}
            << true << QStringList() << QStringList() << QStringList{"交费金额"} << QStringList{"统 计", "", "-2"};
        // The computed column doubles 1.5 to 3 twice and gets nothing for abc, so it sums to 6
        // while its source sums to 2. The 统 计 label sits in the sequence column.
        QTest::newRow("computed column and its source")
            << feeTitles << fractions << QList<int>{0, 1} << true << QStringList{"双倍金额"}
            << QStringList{"[交费金额]*2"} << QStringList{"双倍金额", "交费金额"} << QStringList{"统 计", "", "2", "6"};
        // A name matches every column with that header. Both 金额 columns are summed: 1 + 2 = 3 and
        // 10 + 20 = 30.
        QTest::newRow("a title shared by two columns")
            << QStringList{"姓名", "金额", "金额"} << QList<QStringList>{{"甲", "1", "10"}, {"乙", "2", "20"}}
            << QList<int>{0, 1, 2} << true << QStringList() << QStringList() << QStringList{"金额"}
            << QStringList{"统 计", "", "3", "30"};
        // 交费 is only part of 交费金额. A name must match a whole header, so no column is summed.
        QTest::newRow("a name matching no header")
            << feeTitles << fractions << QList<int>{0, 1} << true << QStringList() << QStringList()
            << QStringList{"交费"} << QStringList{"统 计", "", ""};
        // Without a sequence column the fee prints first, and its sum 15 takes column 2. No label
        // appears anywhere in the row.
        QTest::newRow("first column summed, no sequence column")
            << feeTitles << QList<QStringList>{{"甲", "7"}, {"乙", "8"}} << QList<int>{1, 0} << false
            << QStringList() << QStringList() << QStringList{"交费金额"} << QStringList{"15", ""};
        // With no rows, each named column shows 0, the text column 姓名 included.
        QTest::newRow("no rows")
            << feeTitles << QList<QStringList>() << QList<int>{1, 0} << false << QStringList() << QStringList()
            << QStringList{"姓名", "交费金额"} << QStringList{"0", "0"};
    }

    void statistics()
    {
        QFETCH(QStringList, titles);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<int>, columns);
        QFETCH(bool, sequence);
        QFETCH(QStringList, computedNames);
        QFETCH(QStringList, formulas);
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        ListFixture list(titles, rows);
        ReportRequest request = TraineeRequest();
        request.columns = columns;
        request.sequenceColumn = sequence;
        for (int k = 0; k < computedNames.size(); ++k)
            request.customColumns.append({computedNames[k], formulas[k]});
        // The totals list is the statistics code followed by the header names to sum.
        request.totals = QStringList{TotalsStatistics} + names;
        BUILD(grid, request, list);

        // The statistics row sits at rows + 5, with the bottom bar after it as the last row.
        const int r = int(rows.size()) + 5;
        const int last = grid.columnCount();
        // The expected list covers exactly the table columns, with the bars excluded.
        QCOMPARE(last - 2, int(expected.size()));
        QCOMPARE(grid.rowCount(), r + 1);
        Checks checks;
        for (int c = 2; c < last; ++c)
            checks.equal(At(r, c), grid.text(r, c), expected[c - 2]);
        // Bold and centred across the whole row, the right bar's cell included.
        for (int c = 2; c <= last; ++c) {
            checks.equal(At(r, c) + " bold", grid.cell(r, c).bold, true);
            checks.equal(At(r, c) + " alignment", grid.cell(r, c).alignment, 5);
        }
        // Unlike the totals row, the statistics row keeps its cells separate.
        checks.equal(QStringLiteral("statistics row not merged"), grid.mergeAt(r, 2) == nullptr, true);
        VERIFY_CHECKS(checks);
    }

    // For each line style, the data says whether rules separate header cells, separate body cells
    // side by side, and separate body rows.
    void lineStyles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("headerVertical");
        QTest::addColumn<bool>("bodyVertical");
        QTest::addColumn<bool>("bodyHorizontal");
        QTest::newRow("0 none: the template's boxed header only") << 0 << true << false << false;
        QTest::newRow("1 all rules") << 1 << true << true << true;
        // Style 2 keeps only the frame and the rules above and below the header.
        QTest::newRow("2 frame and header rule") << 2 << false << false << false;
        // Style 3 rules between body rows but gives the header no vertical rules.
        QTest::newRow("3 horizontal, unbroken header") << 3 << false << false << true;
        QTest::newRow("4 vertical") << 4 << true << true << false;
    }

    // Checks rules from the header through the totals row. The remark's rows lie past the bottom
    // bar and are covered only by the final one-sided rule check.
    void lineStyles()
    {
        QFETCH(int, style);
        QFETCH(bool, headerVertical);
        QFETCH(bool, bodyVertical);
        QFETCH(bool, bodyHorizontal);
        auto list = TraineeList();
        ReportRequest request = TraineeRequest();
        request.lineStyle = style;
        request.totals = {TotalsCount};
        request.remark = QStringLiteral("备注");
        BUILD(grid, request, *list);
        const int last = grid.columnCount();
        // Three list rows at 5 to 7 put the totals row at 8.
        const int lastRow = 8; // the totals row
        QCOMPARE(grid.text(lastRow, 2), QStringLiteral(" 合计共 3 条记录"));

        Checks checks;
        // Vertical rules between neighbouring table columns; the totals row counts as body. The
        // edge from column last − 1 to the right bar is part of the frame and is checked
        // separately below.
        for (int r = 4; r <= lastRow; ++r) {
            for (int c = 2; c < last - 1; ++c) {
                checks.equal(QStringLiteral("rule right of %1").arg(At(r, c)), checks.ruleRightOf(grid, r, c),
                             r == 4 ? headerVertical : bodyVertical);
            }
        }
        for (int c = 2; c < last; ++c) {
            // Every style keeps the header's top and bottom rules.
            checks.equal(QStringLiteral("rule above the header at column %1").arg(c), checks.ruleBelow(grid, 3, c), true);
            checks.equal(QStringLiteral("rule below the header at column %1").arg(c), checks.ruleBelow(grid, 4, c), true);
            // Rules below rows 5 to 7 follow the style, including the rule between the last list
            // row and the totals row.
            for (int r = 5; r < lastRow; ++r)
                checks.equal(QStringLiteral("rule below %1").arg(At(r, c)), checks.ruleBelow(grid, r, c), bodyHorizontal);
            // Whatever the style, the rule above the bottom bar remains.
            checks.equal(QStringLiteral("rule above the bottom bar at column %1").arg(c),
                         checks.ruleBelow(grid, lastRow, c), true);
        }
        // The bars close the frame at the left and the right.
        for (int r = 4; r <= lastRow; ++r) {
            // Each ruleRightOf call also records a failure if only one of the two cells holds the
            // rule.
            checks.equal(QStringLiteral("left frame at row %1").arg(r), checks.ruleRightOf(grid, r, 1), true);
            checks.equal(QStringLiteral("right frame at row %1").arg(r), checks.ruleRightOf(grid, r, last - 1), true);
        }
        VERIFY_CHECKS(checks);
        // Over the whole grid, title and remark rows included, every rule must be held by both of
        // its cells.
        QCOMPARE(OneSidedRules(grid), QStringList());
    }

    // 0 leaves rows per page empty, and 40 is more than the 30 list rows.
    void palette_data()
    {
        QTest::addColumn<int>("rowsPerPage");
        QTest::newRow("20 rows per page") << 20;
        QTest::newRow("rows per page empty") << 0;
        QTest::newRow("more rows per page than rows") << 40;
    }

    // Colour mode 1 uses the palette: the header and totals rows take the header colour, and every
    // list row takes the row colour.
    void palette()
    {
        QFETCH(int, rowsPerPage);
        auto list = NumberedList(30);
        ReportRequest request = TraineeRequest();
        request.columns = {0, 1, 2};
        request.lineStyle = 0;
        request.rowsPerPage = rowsPerPage;
        request.totals = {TotalsCount};
        request.colours = {1, PaletteHeaderColour, PaletteRowColour, 0};
        BUILD(grid, request, *list);
        const int last = grid.columnCount();
        // 30 list rows at 5 to 34 put the totals row at 35.
        const int totalsRow = 35;

        Checks checks;
        // The page rule falls below grid row rowsPerPage, counted from the title. With 20 that is
        // row 20, the 16th list row. 0 and 40 match no list row, and style 0 draws no other body
        // rule.
        for (int c = 2; c < last; ++c) {
            checks.equal(At(4, c) + " background", grid.cell(4, c).background, PaletteHeaderColour);
            for (int r = 5; r < totalsRow; ++r)
                checks.equal(At(r, c) + " background", grid.cell(r, c).background, PaletteRowColour);
            checks.equal(At(totalsRow, c) + " background", grid.cell(totalsRow, c).background, PaletteHeaderColour);
            // Only the page's last row is ruled below, across the table.
            for (int r = 5; r < totalsRow; ++r)
                checks.equal(QStringLiteral("rule below %1").arg(At(r, c)), checks.ruleBelow(grid, r, c), r == rowsPerPage);
        }
        // The bars stay black.
        for (int r = 4; r <= totalsRow; ++r) {
            checks.equal(At(r, 1) + " background", grid.cell(r, 1).background, Black);
            checks.equal(At(r, last) + " background", grid.cell(r, last).background, Black);
        }
        // The page rule stays inside the table: the right bar has no rule below row 20.
        checks.equal(QStringLiteral("rule below the right bar at row 20"), bool(grid.cell(20, last).rules & RuleBottom), false);
        // rowsPerPage is passed to the page settings unchanged.
        checks.equal(QStringLiteral("page rows"), grid.page().rowsPerPage, rowsPerPage);
        VERIFY_CHECKS(checks);
        QCOMPARE(OneSidedRules(grid), QStringList());
    }

    // Row colours, with and without a totals row after the list.
    void coloursByRows_data()
    {
        QTest::addColumn<QString>("totalsCode");
        QTest::newRow("with totals row") << TotalsCount;
        QTest::newRow("without totals row") << TotalsNone;
    }

    void coloursByRows()
    {
        QFETCH(QString, totalsCode);
        auto list = TraineeList();
        ReportRequest request = TraineeRequest();
        request.totals = {totalsCode};
        // Mode 2 colours by rows: the header colour first, then odd and even colours alternating
        // from the first list row.
        request.colours = {2, HeaderColour, OddColour, EvenColour};
        BUILD(grid, request, *list);
        const int last = grid.columnCount();
        QList<int> expected{HeaderColour, OddColour, EvenColour, OddColour};
        // When there is a totals row, it takes the header colour again.
        if (totalsCode == TotalsCount)
            expected.append(HeaderColour);
        Checks checks;
        for (int k = 0; k < expected.size(); ++k) {
            const int r = 4 + k;
            for (int c = 2; c < last; ++c)
                checks.equal(At(r, c) + " background", grid.cell(r, c).background, expected[k]);
            // The right bar stays black in every coloured row.
            checks.equal(At(r, last) + " background", grid.cell(r, last).background, Black);
        }
        // Title and date rows get no background, bars included.
        for (int c = 1; c <= last; ++c) {
            checks.equal(At(1, c) + " background", grid.cell(1, c).background, NoBackground);
            checks.equal(At(2, c) + " background", grid.cell(2, c).background, NoBackground);
        }
        VERIFY_CHECKS(checks);
    }

    // Mode 3 colours body cells by column instead of by row.
    void coloursByColumns()
    {
        auto list = TraineeList();
        ReportRequest request = TraineeRequest();
        request.sequenceColumn = true;
        request.customColumns = {{"双倍金额", "[交费金额]*2"}};
        request.totals = {TotalsCount};
        request.colours = {3, HeaderColour, OddColour, EvenColour};
        BUILD(grid, request, *list);
        // Seven columns: bar, sequence, fee, name, phone, computed, bar.
        QCOMPARE(grid.columnCount(), 7);
        // Sequence column first (odd), then fee, name, phone, the computed column.
        const QList<int> byColumn{OddColour, EvenColour, OddColour, EvenColour, OddColour};
        Checks checks;
        // Column 2, the sequence column, counts as the first, odd column. Header row 4 and totals
        // row 8 keep the header colour.
        for (int c = 2; c <= 6; ++c) {
            checks.equal(At(4, c) + " background", grid.cell(4, c).background, HeaderColour);
            for (int r = 5; r <= 7; ++r)
                checks.equal(At(r, c) + " background", grid.cell(r, c).background, byColumn[c - 2]);
            checks.equal(At(8, c) + " background", grid.cell(8, c).background, HeaderColour);
        }
        VERIFY_CHECKS(checks);
    }

    // Two body sizes; the larger one comes with a remark that adds three rows.
    void bodyFontSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("withRemark");
        QTest::newRow("9 points") << 29 << false;
        QTest::newRow("large, with remark") << 100 << true;
    }

    void bodyFontSize()
    {
        QFETCH(int, size);
        QFETCH(bool, withRemark);
        auto list = TraineeList();
        ReportRequest request = TraineeRequest();
        request.bodyFontSize = size;
        request.totals = {TotalsCount};
        if (withRemark)
            request.remark = QStringLiteral("本表仅供内部核对。");
        BUILD(grid, request, *list);
        const int rows = grid.rowCount();
        // Nine rows without a remark (bottom bar at 9), and twelve with one (remark at 10 to 12).
        QCOMPARE(rows, withRemark ? 12 : 9);
        Checks checks;
        // From the header to the row before last, every cell takes the body size, bars included.
        for (int r = 4; r < rows; ++r) {
            for (int c = 1; c <= grid.columnCount(); ++c)
                checks.equal(At(r, c) + " size", grid.cell(r, c).fontSize, size);
        }
        // Column 2 of the last row stays at 40, whether that row is the bottom bar or the remark's
        // last row.
        checks.equal(QStringLiteral("last row size"), grid.cell(rows, 2).fontSize, 40);
        checks.equal(QStringLiteral("date size"), grid.cell(2, 2).fontSize, 40);
        checks.equal(QStringLiteral("title size"), grid.cell(1, 2).fontSize, 52);
        // Heights come from the template's size, not the body size.
        checks.equal(QStringLiteral("header height"), grid.rowHeight(4), 64);
        for (int r = 5; r <= 7; ++r)
            checks.equal(QStringLiteral("height of row %1").arg(r), grid.rowHeight(r), 60);
        checks.equal(QStringLiteral("totals height"), grid.rowHeight(8), 64);
        VERIFY_CHECKS(checks);
    }

    // The remark goes under the bottom bar.
    void remark()
    {
        auto list = TraineeList();
        ReportRequest request = TraineeRequest();
        request.bodyFontSize = 33;
        request.remark = QStringLiteral("备注：费用以收据为准。");
        BUILD(grid, request, *list);
        // Three rows under the bottom bar (row 8).
        QCOMPARE(grid.rowCount(), 11);
        QCOMPARE(grid.cell(8, 2).background, Black);
        // The remark is anchored in column 1, the left bar's column. It is left-aligned, at the
        // body size and without background.
        const ReportCell &remark = grid.cell(9, 1);
        QCOMPARE(remark.text, request.remark);
        QCOMPARE(remark.alignment, 1);
        QCOMPARE(remark.fontSize, 33);
        QCOMPARE(remark.background, NoBackground);
        Checks checks;
        // It spans three rows and every column except the right bar.
        checks.mergeIs(grid, 9, 1, {9, 1, 3, grid.columnCount() - 1});
        VERIFY_CHECKS(checks);
        // The last remark row is 150 high.
        QCOMPARE(grid.rowHeight(11), 150);
    }

    // Page choices and the settings expected from them.
    void pageSettings_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("pageNumbers");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<ReportPageSettings>("expected");
        // With nothing chosen, paper −1 and page-number position −1 both become 0. Margins are 180
        // on each side, and shrink-to-width is on in each case.
        QTest::newRow("nothing chosen") << -1 << 1 << -1 << 0 << ReportPageSettings{0, 1, 180, 180, 180, 180, 0, 0, true};
        QTest::newRow("A4 portrait, bottom centre, 20 rows")
            << 2 << 0 << 5 << 20 << ReportPageSettings{2, 0, 180, 180, 180, 180, 5, 20, true};
        QTest::newRow("thirty-twomo, bottom right") << 8 << 1 << 6 << 0 << ReportPageSettings{8, 1, 180, 180, 180, 180, 6, 0, true};
        // Paper 9 falls back to 0, while page-number position 7 is held at 6.
        QTest::newRow("past the lists") << 9 << 1 << 7 << 0 << ReportPageSettings{0, 1, 180, 180, 180, 180, 6, 0, true};
    }

    void pageSettings()
    {
        QFETCH(int, paper);
        QFETCH(int, orientation);
        QFETCH(int, pageNumbers);
        QFETCH(int, rowsPerPage);
        QFETCH(ReportPageSettings, expected);
        auto list = TraineeList();
        ReportRequest request = TraineeRequest();
        request.paper = paper;
        request.orientation = orientation;
        request.pageNumberPosition = pageNumbers;
        request.rowsPerPage = rowsPerPage;
        BUILD(grid, request, *list);
        const ReportPageSettings &page = grid.page();
        QCOMPARE(page.paper, expected.paper);
        QCOMPARE(page.orientation, expected.orientation);
        QCOMPARE(page.marginTop, expected.marginTop);
        QCOMPARE(page.marginBottom, expected.marginBottom);
        QCOMPARE(page.marginLeft, expected.marginLeft);
        QCOMPARE(page.marginRight, expected.marginRight);
        QCOMPARE(page.pageNumberPosition, expected.pageNumberPosition);
        QCOMPARE(page.rowsPerPage, expected.rowsPerPage);
        QCOMPARE(page.shrinkToWidth, expected.shrinkToWidth);
        // Page settings leave the four header rows unchanged.
        QCOMPARE(grid.headerRows(), 4);
    }

    void frameBars_data()
    {
        QTest::addColumn<QString>("totalsCode");
        QTest::addColumn<bool>("sequence");
        QTest::newRow("no totals") << TotalsNone << false;
        QTest::newRow("totals row, sequence column") << TotalsCount << true;
    }

    // Checks the four bars that frame the table, once plain and once with a totals row and a
    // sequence column.
    void frameBars()
    {
        QFETCH(QString, totalsCode);
        QFETCH(bool, sequence);
        auto list = TraineeList();
        ReportRequest request = TraineeRequest();
        request.totals = {totalsCode};
        request.sequenceColumn = sequence;
        request.lineStyle = 0;
        BUILD(grid, request, *list);
        // The last table row is 7 without totals and 8 with them; the bottom bar follows it.
        const int lastRow = totalsCode == TotalsNone ? 7 : 8;
        const int bottomBar = lastRow + 1;
        const int last = grid.columnCount();
        QCOMPARE(grid.rowCount(), bottomBar);

        Checks checks;
        // Top bar: row 3 over the table's columns.
        checks.mergeIs(grid, 3, 2, {3, 2, 1, last - 2});
        // The top bar is merged over columns 2 to last − 1, 1 high, black, and ruled above and
        // below. Its right rule is shared with the right bar's column, whose own row-3 cell has no
        // background.
        checks.equal(QStringLiteral("top bar height"), grid.rowHeight(3), 1);
        for (int c = 2; c < last; ++c) {
            checks.equal(At(3, c) + " background", grid.cell(3, c).background, Black);
            checks.equal(At(3, c) + " top rule", bool(grid.cell(3, c).rules & RuleTop), true);
            checks.equal(At(3, c) + " bottom rule", checks.ruleBelow(grid, 3, c), true);
        }
        checks.equal(At(3, 2) + " left rule", bool(grid.cell(3, 2).rules & RuleLeft), true);
        checks.equal(At(3, last - 1) + " right rule", checks.ruleRightOf(grid, 3, last - 1), true);
        checks.equal(At(3, last) + " background", grid.cell(3, last).background, NoBackground);

        // Bottom bar: under the table's columns and the right bar.
        checks.equal(QStringLiteral("bottom bar height"), grid.rowHeight(bottomBar), 1);
        // The bottom bar runs from column 2 and passes under the right bar too, but not under the
        // left bar.
        for (int c = 2; c <= last; ++c) {
            checks.equal(At(bottomBar, c) + " background", grid.cell(bottomBar, c).background, Black);
            checks.equal(At(bottomBar, c) + " top rule", checks.ruleBelow(grid, lastRow, c), true);
            checks.equal(At(bottomBar, c) + " bottom rule", bool(grid.cell(bottomBar, c).rules & RuleBottom), true);
        }
        checks.equal(At(bottomBar, 2) + " left rule", bool(grid.cell(bottomBar, 2).rules & RuleLeft), true);
        checks.equal(At(bottomBar, last) + " right rule", bool(grid.cell(bottomBar, last).rules & RuleRight), true);
        checks.equal(At(bottomBar, 1) + " background", grid.cell(bottomBar, 1).background, NoBackground);

        // Left and right bars: from the header to the last table row.
        for (int bar : {1, last}) {
            // Both side bars are 1 wide, black and ruled on both sides from the header to the last
            // table row. They are closed at top and bottom and have no background in the title and
            // date rows.
            checks.equal(QStringLiteral("width of bar column %1").arg(bar), grid.columnWidth(bar), 1);
            for (int r = 4; r <= lastRow; ++r) {
                checks.equal(At(r, bar) + " background", grid.cell(r, bar).background, Black);
                checks.equal(At(r, bar) + " left rule", bool(grid.cell(r, bar).rules & RuleLeft), true);
                checks.equal(At(r, bar) + " right rule", bool(grid.cell(r, bar).rules & RuleRight), true);
            }
            checks.equal(At(4, bar) + " top rule", bool(grid.cell(4, bar).rules & RuleTop), true);
            checks.equal(At(lastRow, bar) + " bottom rule", bool(grid.cell(lastRow, bar).rules & RuleBottom), true);
            for (int r : {1, 2})
                checks.equal(At(r, bar) + " background", grid.cell(r, bar).background, NoBackground);
        }
        VERIFY_CHECKS(checks);
    }
};

// Runs the slots with a non-GUI application object.
QTEST_GUILESS_MAIN(TestBuildReport)

#include "test_build_report.moc"

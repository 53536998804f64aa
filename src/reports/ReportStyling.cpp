/*
 * Styles a filled report grid: an optional count or statistics row below the data, rules in one of
 * four line styles, and background colours for the header, data and totals rows. Every function
 * works through ReportGrid range calls given as first row, first column, row count and column
 * count. The grid's last column is left out of summing, merging and colouring. ApplyColours treats
 * the grid's last row as the totals row.
 */
#include "reports/ReportStyling.h"

#include "data/Conversions.h"

#include <cmath>

namespace vanteo {

namespace {

constexpr int HeaderRow = ReportHeaderRow;
constexpr int FirstDataRow = ReportFirstDataRow;

// The running total of a statistic: truncated toward zero after every addition and held in
// 32 bits, saturating at the limits instead of overflowing.
int AddTruncated(int sum, double value)
{
    // Non-finite values add nothing. Truncating after each step loses fractions: adding 1.7 and
    // then 2.6 gives 1 and then 3, not 4.
    return TruncatedInt(double(sum) + (std::isfinite(value) ? value : 0.0));
}

void ApplyStatistics(ReportGrid &grid, const QStringList &names, int n, int r)
{
    // The last column is the right column, so neither header matching nor summing reaches it.
    const int tableColumns = grid.columnCount() - 1;
    QList<int> summed;
    // Columns are collected in the order of names, and every header that matches is taken. A name
    // matching no header is skipped, and a column named twice is summed again with the same
    // result.
    for (const QString &name : names) {
        for (int c = 1; c <= tableColumns; ++c) {
            if (grid.text(HeaderRow, c) == name)
                summed.append(c);
        }
    }
    grid.cell(r, 1).text = QStringLiteral("统 计");
    for (int c : summed) {
        int sum = 0;
        // Row HeaderRow + i holds list row i, so i from 1 to n covers every data row and nothing
        // below it.
        for (int i = 1; i <= n; ++i)
            sum = AddTruncated(sum, TextToNumber(grid.text(i + HeaderRow, c)));
        grid.cell(r, c).text = QString::number(sum);
    }
    // Bold and centring cover the whole row, right column included.
    grid.setBold(r, 1, 1, grid.columnCount(), true);
    grid.setAlignment(r, 1, 1, grid.columnCount(), AlignCentre);
}

} // namespace

void ApplyTotals(ReportGrid &grid, const QStringList &totals, int n)
{
    // An empty list reads as TotalsNone and leaves the grid untouched; codes other than the two
    // handled do the same.
    const QString code = totals.value(0, TotalsNone);
    // With n = 3 list rows the totals row is row 8.
    const int r = n + 5;
    if (code == TotalsCount) {
        grid.cell(r, 1).text = QStringLiteral(" 合计共 ") + QString::number(n) + QStringLiteral(" 条记录");
        grid.setBold(r, 1, 1, 2, true);
        grid.setRowHeight(r, int(1.6 * grid.cell(n + 3, 1).fontSize));
        // The count text spans every column but the right one.
        grid.merge(r, 1, 1, grid.columnCount() - 1);
    } else if (code == TotalsStatistics) {
        ApplyStatistics(grid, totals.mid(1), n, r);
    }
}

void ApplyLineStyle(ReportGrid &grid, int style)
{
    // Counts the rows from the header down to the grid's last row: with the header at row 4 and 10
    // rows in the grid, 7 rows.
    const int rows = grid.rowCount() - HeaderRow + 1;
    const int columns = grid.columnCount();
    switch (style) {
    case 1:
        grid.addRules(HeaderRow, 1, rows, columns, RulesBetweenRows | RulesBetweenColumns);
        break;
    case 2:
        grid.removeRules(HeaderRow, 1, rows, columns, RulesBetweenColumns);
        break;
    case 3:
        grid.addRules(HeaderRow, 1, rows, columns, RulesBetweenRows);
        // Style 3 takes column rules out of the header row only.
        grid.removeRules(HeaderRow, 1, 1, columns, RulesBetweenColumns);
        break;
    case 4:
        grid.addRules(HeaderRow, 1, rows, columns, RulesBetweenColumns);
        break;
    default:
        break;
    }
}

void ApplyColours(ReportGrid &grid, const ColourScheme &colours, const QString &totalsCode,
                  int rowsPerPage, int n)
{
    // Modes outside 1 to 3 colour nothing, not even the header.
    if (colours.mode < 1 || colours.mode > 3)
        return;
    const int tableColumns = grid.columnCount() - 1;
    grid.setBackground(HeaderRow, 1, 1, tableColumns, colours.c1);
    switch (colours.mode) {
    case 1:
        grid.setBackground(FirstDataRow, 1, n, tableColumns, colours.c2);
        // The palette marks the end of the first page when the operator fixed rows per page.
        if (rowsPerPage >= 1 && rowsPerPage <= grid.rowCount())
            grid.addRules(rowsPerPage, 1, 1, tableColumns, RuleBottom);
        break;
    case 2:
        grid.setBackground(FirstDataRow, 1, n, tableColumns, colours.c2);
        // Rows alternate by list position: the first data row (i = 1) gets c2, the second c3, and
        // so on.
        for (int i = 1; i <= n; ++i)
            grid.setBackground(i + HeaderRow, 1, 1, tableColumns, i % 2 == 1 ? colours.c2 : colours.c3);
        break;
    case 3:
        grid.setBackground(FirstDataRow, 1, n, 1, colours.c2);
        // Columns alternate the same way, with column 1 taking c2 and column 2 taking c3.
        for (int c = 1; c <= tableColumns; ++c)
            grid.setBackground(FirstDataRow, c, n, 1, c % 2 == 1 ? colours.c2 : colours.c3);
        break;
    }
    // Whenever any totals code is set, the grid's last row is coloured as the totals row.
    if (totalsCode != TotalsNone)
        grid.setBackground(grid.rowCount(), 1, 1, tableColumns, colours.c1);
}

} // namespace vanteo

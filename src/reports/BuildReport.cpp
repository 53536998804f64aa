#include "reports/BuildReport.h"

#include "data/Conversions.h"
#include "lists/ReportListModel.h"
#include "lists/ReportListView.h"
#include "reports/Formula.h"
#include "reports/ReportStyling.h"

#include <QHeaderView>

#include <algorithm>


namespace vanteo {

namespace {

constexpr int HeaderRow = 4;
constexpr int FirstDataRow = 5;
constexpr int Black = 0;

// False when progress asked to stop; done counts on from the rows copied before.
bool FillComputedColumns(ReportGrid &grid, const ReportRequest &request, int n, const WorkProgress &progress, qint64 total)
{
    const int k = int(request.customColumns.size());
    const int v = grid.columnCount() - 1;
    grid.insertColumns(v + 1, k);
    // Formulas refer to the printed columns: the sequence column and the chosen data columns.
    QStringList titles;
    for (int c = 1; c <= v; ++c)
        titles.append(grid.text(HeaderRow, c));
    QStringList cells;
    for (int i = 1; i <= n; ++i) {
        if (i % RowsPerProgressReport == 0 && !ContinueWork(progress, n + i, total))
            return false;
        cells.clear();
        for (int c = 1; c <= v; ++c)
            cells.append(grid.text(i + HeaderRow, c));
        for (int column = 0; column < k; ++column) {
            grid.cell(i + HeaderRow, v + 1 + column).text
                = EvaluateExpression(SubstituteRow(request.customColumns[column].formula, titles, cells));
        }
    }
    for (int column = 0; column < k; ++column)
        grid.cell(HeaderRow, v + 1 + column).text = request.customColumns[column].name;
    grid.setAlignment(FirstDataRow, v + 1, n, k, 5);
    return true;
}

} // namespace

ReportSource SourceOf(const ReportListView &list)
{
    ReportSource source;
    source.model = list.listModel();
    const int columns = source.model->columnCount();
    for (int c = 0; c < columns; ++c) {
        source.columnWidths.append(list.isColumnHidden(c) ? 0 : list.columnWidth(c));
        const Qt::Alignment alignment
            = Qt::Alignment(source.model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        source.columnAlignments.append(alignment & Qt::AlignHCenter ? 1 : alignment & Qt::AlignRight ? 2 : 0);
    }
    source.fontPointSize = list.font().pointSizeF();
    return source;
}

std::optional<ReportGrid> BuildReport(const ReportRequest &request, const ReportSource &source, const WorkProgress &progress)
{
    if (!source.reportView || source.model == nullptr)
        return std::nullopt;
    const ReportListModel &list = *source.model;
    const int n = int(request.columns.size());
    const int rows = list.rowCount();
    const int s = request.sequenceColumn ? 1 : 0;
    const QString &totalsCode = request.totals.value(0, TotalsNone);
    // Copying the rows, then computing the formula columns, are the steps that grow with the list.
    const qint64 total = qint64(rows) * (request.customColumns.isEmpty() ? 1 : 2);

    ReportGrid grid = ReportTemplate();
    grid.insertColumns(2, n - 1 + s);
    grid.appendRows(totalsCode != TotalsNone ? rows + 1 : rows);

    // Widths and data alignment.
    if (s == 1) {
        grid.setColumnWidth(1, 130);
        grid.setAlignment(HeaderRow, 1, rows + 1, 1, 5);
    }
    for (int j = 1; j <= n; ++j) {
        const int column = request.columns[j - 1];
        grid.setColumnWidth(j + s, TruncatedInt(source.columnWidths.value(column) * 3.3));
        grid.setAlignment(FirstDataRow, j + s, rows, 1, 4 + source.columnAlignments.value(column));
    }
    const int columns = grid.columnCount();

    // Title.
    const TitleFont &font = request.titleFont;
    grid.merge(1, 1, 1, columns);
    ReportCell &title = grid.cell(1, 1);
    title.text = request.title;
    title.fontName = font.name;
    title.textColour = TruncatedInt(TextToNumber(font.colour));
    title.fontSize = TruncatedInt(TextToNumber(font.size));
    title.alignment = 5;
    if (font.bold == u"1")
        grid.setBold(1, 1, 1, columns, true);
    grid.setRowHeight(1, TruncatedInt(3.0 * title.fontSize));

    // Header and data rows.
    if (s == 1)
        grid.cell(HeaderRow, 1).text = QStringLiteral("序号");
    for (int j = 1; j <= n; ++j) {
        grid.cell(HeaderRow, j + s).text = list.titles().value(request.columns[j - 1]);
        grid.cell(HeaderRow, j + s).alignment = 5;
    }
    for (int i = 1; i <= rows; ++i) {
        if (i % RowsPerProgressReport == 0 && !ContinueWork(progress, i, total))
            return std::nullopt;
        const ListRowView row = list.row(i - 1);
        if (s == 1)
            grid.cell(i + HeaderRow, 1).text = QString::number(i);
        for (int j = 1; j <= n; ++j)
            grid.cell(i + HeaderRow, j + s).text = row.cell(request.columns[j - 1]).toString();
    }
    const int headerSize = grid.cell(HeaderRow, 1).fontSize;
    grid.setRowHeight(HeaderRow, TruncatedInt(1.6 * headerSize));
    for (int i = 1; i <= rows; ++i)
        grid.setRowHeight(i + HeaderRow, TruncatedInt(1.5 * headerSize));

    if (!request.customColumns.isEmpty() && !FillComputedColumns(grid, request, rows, progress, total))
        return std::nullopt;
    ContinueWork(progress, total, total);
    ApplyTotals(grid, request.totals, rows);

    // Date line.
    grid.merge(2, 1, 1, grid.columnCount());
    ReportCell &date = grid.cell(2, 1);
    date.text = request.dateLine;
    date.alignment = 9;
    date.bold = true;
    date.fontSize = grid.cell(HeaderRow, 1).fontSize;

    ApplyLineStyle(grid, request.lineStyle);
    ApplyColours(grid, request.colours, totalsCode, request.rowsPerPage, rows);
    const int last = totalsCode != TotalsNone ? rows + 5 : rows + 4;

    // Black bars one unit thick frame the table: above the header, under the last row, at the
    // left and at the right.
    const int right = grid.columnCount();
    grid.merge(3, 1, 1, right - 1);
    grid.addRules(3, 1, 1, right - 1);
    grid.setBackground(3, 1, 1, right - 1, Black);
    grid.setRowHeight(3, 1);
    grid.insertRows(last + 1, 1);
    grid.addRules(last + 1, 1, 1, right);
    grid.setBackground(last + 1, 1, 1, right, Black);
    grid.setRowHeight(last + 1, 1);
    grid.insertColumns(1, 1);
    const int barColumns[] = {1, grid.columnCount()};
    for (int bar : barColumns) {
        grid.addRules(HeaderRow, bar, last - HeaderRow + 1, 1);
        grid.setBackground(HeaderRow, bar, last - HeaderRow + 1, 1, Black);
        grid.setColumnWidth(bar, 1);
    }

    if (!request.remark.isEmpty()) {
        grid.appendRows(3);
        const int r = grid.rowCount();
        ReportCell &remark = grid.cell(r - 2, 1);
        remark.text = request.remark;
        remark.fontSize = 30;
        remark.alignment = 1;
        grid.merge(r - 2, 1, 3, grid.columnCount() - 1);
        grid.setRowHeight(r, 150);
    }

    grid.setFontSize(HeaderRow, 1, grid.rowCount() - HeaderRow, grid.columnCount(), request.bodyFontSize);
    grid.setAlignment(HeaderRow, 1, 1, grid.columnCount(), 5);
    grid.setBold(HeaderRow, 1, 1, grid.columnCount(), true);
    grid.setHeaderRows(4);

    ReportPageSettings &page = grid.page();
    page.paper = request.paper < 0 || request.paper > 8 ? 0 : request.paper;
    page.orientation = request.orientation;
    page.marginTop = page.marginBottom = page.marginLeft = page.marginRight = 180;
    page.pageNumberPosition = std::clamp(request.pageNumberPosition, 0, 6);
    page.rowsPerPage = std::max(request.rowsPerPage, 0);
    page.shrinkToWidth = true; // only takes effect when the table is wider than the paper
    return grid;
}

} // namespace vanteo

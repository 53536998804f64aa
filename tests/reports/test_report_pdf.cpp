// Reports painted onto paged devices: pagination of the body rows and a PDF file read back with
// poppler's pdftotext.
#include "lists/RecordListModel.h"
#include "reports/BuildReport.h"
#include "reports/CellTextPainter.h"
#include "reports/PrintChoices.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRenderer.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintPreviewDialog>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

using namespace vanteo;

namespace {

// A grid of `header` header rows and body rows of the given heights.
ReportGrid GridWithRows(int header, const QList<int> &bodyHeights)
{
    // Two columns. The header rows 1..header get height 50 and the body rows follow from header +
    // 1 in the given order, so GridWithRows(4, {60, 60}) has body rows 5 and 6.
    ReportGrid grid(header + int(bodyHeights.size()), 2);
    grid.setHeaderRows(header);
    for (int r = 1; r <= header; ++r)
        grid.setRowHeight(r, 50);
    for (qsizetype k = 0; k < bodyHeights.size(); ++k)
        grid.setRowHeight(header + 1 + int(k), bodyHeights[k]);
    return grid;
}

// Text of one page, passed as both the first and the last page, in layout mode, read from
// pdftotext's standard output ("-"). It is an empty string if the tool does not finish within 60
// seconds or exits with an error.
QString PageText(const QString &pdf, int page)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Page count from pdfinfo's "Pages:" line, or -1 when that line is missing from the output, as
// when the tool could not run.
int PdfPageCount(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(60000);
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                           .match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The first page of a PDF as a picture of `dpi` dots per inch; a null image when it cannot be made.
QImage FirstPage(const QString &pdf, int dpi)
{
    // -singlefile makes pdftoppm write stem.png instead of a numbered file for each page, and that
    // is the name loaded below.
    const QString stem = pdf + QStringLiteral("-page");
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                              QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, stem});
    if (!raster.waitForFinished(60000) || raster.exitCode() != 0)
        return QImage();
    // A QImage built from a path that does not exist is null, which is the failure value callers
    // check.
    return QImage(stem + QStringLiteral(".png"));
}

// A PDF painted by `paint` into memory, without its creation time.
template <typename Paint>
QByteArray PdfOf(Paint paint)
{
    // The PDF is written to memory, so comparing two paintings needs no files.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in this inner scope: when they go out of scope the painter
        // ends and the document is finished, and only then does the buffer hold the whole PDF.
        QPdfWriter writer(&buffer);
        // A fixed 600 dots per inch; callers give their painting coordinates in these device
        // units.
        writer.setResolution(600);
        QPainter painter(&writer);
        paint(painter);
    }
    QByteArray pdf = buffer.data();
    // The creation time changes on every run. Cutting from "/CreationDate (" through its closing
    // ")" lets two PDFs of the same painting compare equal byte for byte.
    if (const qsizetype date = pdf.indexOf("/CreationDate ("); date >= 0)
        pdf.remove(date, pdf.indexOf(')', date) - date + 1);
    return pdf;
}

} // namespace

// Several of these tests skip themselves when the poppler tools they use to read PDFs back are not
// installed.
class TestReportPdf : public QObject
{
    Q_OBJECT

private slots:
    void paginates_data();
    void paginates();
    void cellTextIsDrawnAsQPainterDrawsIt_data();
    void cellTextIsDrawnAsQPainterDrawsIt();
    void writesEveryRowOnceWithHeadersOnEveryPage();
    void otherPdfsKeepTheirCompression();
    void refusesUnwritablePath();
    void failedPdfSaysWhatFailedInChinese();
    void titleIsPaintedInItsColour_data();
    void titleIsPaintedInItsColour();
    void dateLineShowsWholeOverANarrowTable();
    void pdfProgressReachesItsEndAndStopWritesNothing();
    void previewSavesPdfAndGoesWhenClosed();
    void previewsKeepTheirOwnReports();
};

// Every case has four header rows of height 50. bodyHeight is the room for body rows on a page,
// and `pages` lists each page's first and last body row.
void TestReportPdf::paginates_data()
{
    QTest::addColumn<int>("rowsPerPage");
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<double>("bodyHeight");
    QTest::addColumn<QString>("pages");

    const QList<int> tenRows(10, 60);
    // Ten rows of 60 in 250: four rows take 240 and a fifth would make 300, giving pages 5-8, 9-12
    // and 13-14. The header rows' 200 does not count against the 250.
    QTest::newRow("by height") << 0 << tenRows << 250.0 << "5-8 9-12 13-14";
    // rowsPerPage 7 includes the 4 header rows, which leaves 3 body rows a page. The large
    // bodyHeight keeps height from being the limit.
    QTest::newRow("rows per page count the header rows") << 7 << tenRows << 10000.0 << "5-7 8-10 11-13 14-14";
    // With 130, height allows 2 rows (120) where rowsPerPage would allow 3, and the smaller limit
    // wins.
    QTest::newRow("height limits fixed rows too") << 7 << tenRows << 130.0 << "5-6 7-8 9-10 11-12 13-14";
    // rowsPerPage 3 leaves no body rows after 4 header rows, yet each page still takes one.
    QTest::newRow("rows per page within the header: one row a page") << 3 << QList<int>(3, 60) << 10000.0 << "5-5 6-6 7-7";
    // The 500 row cannot fit in 200 but still gets a page of its own. Row 5 also stands alone
    // because 60 + 500 exceeds 200.
    QTest::newRow("a row taller than the page gets a page") << 0 << QList<int>{60, 500, 60} << 200.0 << "5-5 6-6 7-7";
    // Without body rows there is still one page, reported with first row 5 and last row 4.
    QTest::newRow("no body rows: one page") << 0 << QList<int>{} << 200.0 << "5-4";
}

void TestReportPdf::paginates()
{
    QFETCH(int, rowsPerPage);
    QFETCH(QList<int>, heights);
    QFETCH(double, bodyHeight);
    QFETCH(QString, pages);

    ReportGrid grid = GridWithRows(4, heights);
    grid.page().rowsPerPage = rowsPerPage;
    QStringList found;
    for (const ReportPage &page : PaginateReport(grid, bodyHeight))
        found.append(QStringLiteral("%1-%2").arg(page.firstRow).arg(page.lastRow));
    QCOMPARE(found.join(u' '), pages);
}

void TestReportPdf::cellTextIsDrawnAsQPainterDrawsIt_data()
{
    // The strings cover Chinese with Latin, leading and trailing spaces, an ampersand, line
    // breaks, tabs and returns, and right-to-left script.
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << QStringLiteral("3000");
    QTest::newRow("Chinese and Latin") << QStringLiteral("王小明 C1");
    QTest::newRow("spaces around") << QStringLiteral("  交费 ");
    QTest::newRow("wider than narrow cells") << QStringLiteral("440106199001011234 广州市天河区");
    QTest::newRow("ampersand") << QStringLiteral("R&D");
    QTest::newRow("line break") << QStringLiteral("第一行\n第二行");
    QTest::newRow("tab and return") << QStringLiteral("a\tb\rc");
    QTest::newRow("right to left") << QStringLiteral("שלום 12 ");
}

// The same text in both fonts, every alignment, wrapped or not, in a wide, a narrow and a low
// rectangle: a layout kept for one of them and used for another shows in the file.
void TestReportPdf::cellTextIsDrawnAsQPainterDrawsIt()
{
    QFETCH(QString, text);
    QFont regular;
    // setFamilies lists families in order of preference, so the test also runs on machines that
    // lack the first.
    regular.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    regular.setPixelSize(90);
    QFont bold = regular;
    bold.setBold(true);
    // A wide, a narrow and a low rectangle. Text 90 pixels high overflows the 40-high one, and the
    // long string wraps in the narrow one or runs past its edge.
    const QList<QRectF> rects{{100, 100, 3000, 150}, {100, 400, 300, 150}, {100, 700, 3000, 40}};
    // paintAll takes the way to set the font and to draw, so the same 216 calls (2 rounds × 2
    // fonts × 2 wrap modes × 3 rectangles × 9 alignments) go both to QPainter and to
    // CellTextPainter.
    const auto paintAll = [&](QPainter &painter, auto setFont, auto drawText) {
        for (int round = 0; round < 2; ++round) {
            for (const QFont &font : {regular, bold}) {
                setFont(font);
                for (int wrap : {0, int(Qt::TextWordWrap)}) {
                    for (const QRectF &rect : rects) {
                        for (Qt::Alignment vertical : {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom}) {
                            for (Qt::Alignment horizontal : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight})
                                drawText(rect, int(vertical | horizontal) | wrap, text);
                        }
                    }
                }
            }
            // The second round repeats the first 1000 units lower, so anything CellTextPainter
            // keeps from the first round is reused and would show as a difference.
            painter.translate(0, 1000);
        }
    };
    const QByteArray expected = PdfOf([&](QPainter &painter) {
        paintAll(
            painter, [&](const QFont &font) { painter.setFont(font); },
            [&](const QRectF &rect, int flags, const QString &t) { painter.drawText(rect, flags, t); });
    });
    const QByteArray drawn = PdfOf([&](QPainter &painter) {
        // CellTextPainter draws through the same painter, and fonts are set on it rather than on
        // the painter.
        CellTextPainter cells(painter);
        paintAll(
            painter, [&](const QFont &font) { cells.setFont(font); },
            [&](const QRectF &rect, int flags, const QString &t) { cells.drawText(rect, flags, t); });
    });
    // The size floor stops two empty or nearly empty PDFs from passing the byte comparison.
    QVERIFY(expected.size() > 1000);
    QVERIFY(drawn == expected);
}

void TestReportPdf::writesEveryRowOnceWithHeadersOnEveryPage()
{
    // QSKIP ends the test early and marks it skipped when pdftotext is not found on the search
    // path.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    RecordListModel list({QStringLiteral("学员编号"), QStringLiteral("姓名"), QStringLiteral("交费金额")});
    std::vector<ListRow> rows;
    for (int i = 1; i <= 45; ++i) {
        ListRow row;
        // Numbers are padded to three digits and framed by NO and X, as in NO007X, so the pattern
        // below picks each one out of the extracted text.
        row.append(QStringLiteral("NO%1X").arg(i, 3, 10, QLatin1Char('0')));
        row.append(QStringLiteral("学员%1").arg(i));
        row.append(QString::number(i * 100));
        rows.push_back(std::move(row));
    }
    list.setRows(std::move(rows));
    ReportSource source{&list, {80, 80, 80}, {0, 0, 2}, true, 9.0};
    ReportRequest request;
    request.title = QStringLiteral("学员名册");
    request.dateLine = QStringLiteral("打印日期:2026年12月13日");
    request.columns = {0, 1, 2};
    request.sequenceColumn = true;
    // rowsPerPage counts the header rows, as in paginates(), which leaves the 16 body rows a page
    // assumed below.
    request.rowsPerPage = 20;
    request.pageNumberPosition = 5;
    request.orientation = 0;
    request.paper = 2;
    // TotalsCount adds the totals row with the record count, which the check at the end looks for
    // on page 3.
    request.totals = {TotalsCount};
    request.remark = QStringLiteral("备注文字");
    const std::optional<ReportGrid> grid = BuildReport(request, source);
    // BuildReport returns an empty optional when it cannot build a grid.
    QVERIFY(grid);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QString error;
    // On failure, the error string becomes the test's message.
    QVERIFY2(WriteReportPdf(*grid, pdf, &error), qPrintable(error));
    // 45 rows, a totals row, the bottom bar and the remark's three rows under 16 body rows a page.
    QCOMPARE(PdfPageCount(pdf), 4);

    QStringList numbers;
    for (int page = 1; page <= 4; ++page) {
        // The extractor drops the blanks between Chinese characters.
        const QString text = PageText(pdf, page).remove(u' ');
        // The title, date line, sequence heading, the three list headings and "第N页/共4页" must
        // appear on every page.
        for (const QString &expected : {QStringLiteral("学员名册"), QStringLiteral("打印日期:2026年12月13日"),
                                        QStringLiteral("序号"), QStringLiteral("学员编号"), QStringLiteral("姓名"),
                                        QStringLiteral("交费金额"), QStringLiteral("第%1页/共4页").arg(page)}) {
            QVERIFY2(text.contains(expected), qPrintable(QStringLiteral("page %1 lacks %2").arg(page).arg(expected)));
        }
        // The numbers are gathered across all four pages in reading order. Matching the list
        // against 001..045 shows that every row appears exactly once and in order.
        const auto matches = QRegularExpression(QStringLiteral("NO(\\d{3})X")).globalMatch(text);
        for (auto it = matches; it.hasNext();)
            numbers.append(it.next().captured(1));
    }
    QStringList expected;
    for (int i = 1; i <= 45; ++i)
        expected.append(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
    QCOMPARE(numbers, expected);
    // Spaces are removed on both sides because the extractor drops them. The totals row falls on
    // page 3 and the remark on page 4.
    QVERIFY(PageText(pdf, 3).remove(u' ').contains(QStringLiteral("合计共 45 条记录").remove(u' ')));
    QVERIFY(PageText(pdf, 4).contains(QStringLiteral("备注文字")));
}

void TestReportPdf::titleIsPaintedInItsColour_data()
{
    QTest::addColumn<QColor>("colour");
    // The two colours are far apart, and each is far from black and white.
    QTest::newRow("red") << QColor(220, 0, 0);
    QTest::newRow("blue") << QColor(0, 0, 200);
}

void TestReportPdf::titleIsPaintedInItsColour()
{
    QFETCH(QColor, colour);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");

    RecordListModel list({QStringLiteral("姓名")});
    std::vector<ListRow> rows(1);
    rows[0].append(QStringLiteral("张三"));
    list.setRows(std::move(rows));
    ReportRequest request;
    request.title = QStringLiteral("学员名册标题");
    request.columns = {0};
    QFont font(QStringLiteral("宋体"), 28);
    font.setBold(true);
    // BgrFromColour gives the value the grid stores, and the title cell must hold exactly that
    // value.
    request.titleFont = TitleFontOf(font, BgrFromColour(colour));
    const std::optional<ReportGrid> grid = BuildReport(request, ReportSource{&list, {200}, {0}, true, 9.0});
    QVERIFY(grid);
    QCOMPARE(grid->cell(1, 2).textColour, BgrFromColour(colour)); // after the left bar

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("title.pdf"));
    QVERIFY(WriteReportPdf(*grid, pdf));
    // Rendering at 50 dots per inch keeps the scan over every pixel small.
    const QImage page = FirstPage(pdf, 50);
    QVERIFY(!page.isNull());

    // Pixels of the title's colour (edges blend into the white paper), and where they lie.
    int inColour = 0;
    int lowest = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            // A pixel counts when each channel is within 40 of the title colour. Black fails on
            // the red channel for (220, 0, 0) and on the blue channel for (0, 0, 200), and white
            // paper fails as well.
            if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40
                && std::abs(pixel.blue() - colour.blue()) < 40) {
                ++inColour;
                lowest = std::max(lowest, y);
            }
        }
    }
    // More than 50 matching pixels shows that the glyphs were filled with the colour, not just
    // touched at their edges.
    QVERIFY2(inColour > 50, qPrintable(QString::number(inColour)));
    // Only the title, the top of the page, is in colour: the body stays black.
    QVERIFY2(lowest < page.height() / 3, qPrintable(QStringLiteral("%1 of %2").arg(lowest).arg(page.height())));
}

// The date line is right-aligned over the table; over a table narrower than the line it runs on
// to the right of the table instead of being cut at the table's left.
void TestReportPdf::dateLineShowsWholeOverANarrowTable()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    RecordListModel list({QStringLiteral("编号"), QStringLiteral("性别")});
    std::vector<ListRow> rows(1);
    rows[0].append(QStringLiteral("1"));
    rows[0].append(QStringLiteral("男"));
    list.setRows(std::move(rows));
    ReportRequest request;
    request.dateLine = QStringLiteral("打印日期:2026年12月14日");
    request.columns = {0, 1};
    // The same request is built twice below, with different column widths.
    request.paper = 2;

    // Where the date's ink and the bar over the table lie across the page, in pixels.
    struct Spans
    {
        // INT_MAX and -1 mean nothing has been seen yet; the min and max below replace them at the
        // first dark pixel.
        int dateLeft = INT_MAX, dateRight = -1, tableLeft = INT_MAX, tableRight = -1;
    };
    QTemporaryDir dir;
    // Builds the report with both columns at the given width, writes it and measures its first
    // page. On any failure it returns the unset spans, which the check after the two calls
    // rejects.
    const auto paint = [&](int columnWidth) {
        Spans spans;
        const std::optional<ReportGrid> grid = BuildReport(request, ReportSource{&list, {columnWidth, columnWidth}, {0, 0}, true, 9.0});
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(columnWidth));
        if (!grid || !WriteReportPdf(*grid, pdf))
            return spans;
        // Rendered at 100 dots per inch in grayscale, where a pixel below 128 counts as ink.
        const QImage page = FirstPage(pdf, 100).convertToFormat(QImage::Format_Grayscale8);
        const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
        // Without a title the date is the only ink above the bar, the first row dark for most of its length.
        for (int y = 0; y < page.height() && spans.tableRight < 0; ++y) {
            int first = -1, last = -1, count = 0;
            for (int x = 0; x < page.width(); ++x) {
                if (dark(x, y)) {
                    first = first < 0 ? x : first;
                    last = x;
                    ++count;
                }
            }
            // A row is the bar when dark pixels fill more than nine tenths of its span and the
            // span exceeds 20 pixels. From x 100 to 600 that needs more than 450 dark pixels,
            // which gaps between glyphs keep a text row from reaching.
            if (count > 0 && count > (last - first) * 9 / 10 && last - first > 20) {
                spans.tableLeft = first;
                spans.tableRight = last;
            } else if (count > 0) {
                spans.dateLeft = std::min(spans.dateLeft, first);
                spans.dateRight = std::max(spans.dateRight, last);
            }
        }
        return spans;
    };
    // A width of 300 gives a table wider than the date line, and 20 gives one narrower.
    const Spans wide = paint(300);
    const Spans narrow = paint(20);
    QVERIFY(wide.tableRight > 0 && narrow.tableRight > 0 && wide.dateRight > 0 && narrow.dateRight > 0);
    // The date's width over the wide table is taken as its whole width.
    const int dateWidth = wide.dateRight - wide.dateLeft;
    // Over the wide table the line stays at its right, as before.
    QVERIFY2(wide.dateLeft > wide.tableLeft && wide.tableRight - wide.dateRight < 10,
             qPrintable(QStringLiteral("date %1-%2, table %3-%4").arg(wide.dateLeft).arg(wide.dateRight).arg(wide.tableLeft).arg(wide.tableRight)));
    // The narrow table must really be narrower than the date, or the remaining checks prove
    // nothing.
    QVERIFY2(narrow.tableRight - narrow.tableLeft < dateWidth, "the narrow table is not narrower than the date line");
    // Staying within 2 pixels of the whole width means the date was not cut.
    QVERIFY2(std::abs((narrow.dateRight - narrow.dateLeft) - dateWidth) <= 2,
             qPrintable(QStringLiteral("date %1 pixels wide, whole %2").arg(narrow.dateRight - narrow.dateLeft).arg(dateWidth)));
    // The date starts no further left than the table and runs on past the table's right.
    QVERIFY(narrow.dateLeft >= narrow.tableLeft);
}

// Reports compress their pages their own way; a PDF painted after one is written as before.
void TestReportPdf::otherPdfsKeepTheirCompression()
{
    // Sixty lines of Chinese, Latin and digits give the page enough content for any change in
    // compression to change the bytes.
    const auto paint = [](QPainter &painter) {
        for (int line = 0; line < 60; ++line)
            painter.drawText(QPointF(100, 100 + 80 * line), QStringLiteral("第 %1 行 lorem ipsum 1234567890").arg(line));
    };
    const QByteArray before = PdfOf(paint);
    // 81 rows (one header and 80 body rows of 60) make a report of several pages.
    ReportGrid grid = GridWithRows(1, QList<int>(80, 60));
    for (int r = 1; r <= grid.rowCount(); ++r)
        grid.cell(r, 1).text = QStringLiteral("行 %1").arg(r);
    QTemporaryDir dir;
    QVERIFY(WriteReportPdf(grid, dir.filePath(QStringLiteral("report.pdf"))));
    // Painting the same thing after a report has been written must give identical bytes.
    QVERIFY(PdfOf(paint) == before);
}

void TestReportPdf::refusesUnwritablePath()
{
    QTemporaryDir dir;
    QString error;
    // No "missing" directory exists inside the new temporary directory, so the file cannot be
    // created.
    QVERIFY(!WriteReportPdf(ReportTemplate(), dir.filePath(QStringLiteral("missing/report.pdf")), &error));
    QVERIFY(!error.isEmpty());
}

void TestReportPdf::failedPdfSaysWhatFailedInChinese()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/report.pdf"));
    QString error;
    QVERIFY(!WriteReportPdf(ReportTemplate(), path, &error));
    const QString shown = QDir::toNativeSeparators(path);
    QVERIFY2(error.contains(QStringLiteral("无法创建文件")) && error.contains(shown), qPrintable(error));
    // The path is removed first because it may contain Latin letters; what remains must contain
    // none, so the message is wholly in Chinese.
    QVERIFY2(!QString(error).remove(shown).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(error));
}

// Progress counts pages up to the last; a stop leaves an earlier file as it was and nothing beside it.
void TestReportPdf::pdfProgressReachesItsEndAndStopWritesNothing()
{
    // 400 body rows of 50 span many pages, so progress is reported several times.
    const ReportGrid grid = GridWithRows(1, QList<int>(400, 50));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QList<std::pair<qint64, qint64>> reports;
    // The callback receives pages done and pages in all, and returns true to go on; here it
    // records each call.
    QVERIFY(WriteReportPdf(grid, path, nullptr, [&](qint64 done, qint64 total) {
        reports.append({done, total});
        return true;
    }));
    QVERIFY(reports.size() > 2);
    QCOMPARE(reports.last().first, reports.last().second);
    // pdfinfo is optional. When present, it shows that the progress total equals the page count,
    // so progress counts pages.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QCOMPARE(PdfPageCount(path), int(reports.last().second));

    // These placeholder bytes stand for an earlier file at the same path.
    const QByteArray earlier = "%PDF- last month's report";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    // Stopping once done reaches 2 makes the write fail, and the earlier file's bytes must be
    // unchanged afterwards.
    QVERIFY(!WriteReportPdf(grid, path, nullptr, [](qint64 done, qint64) { return done < 2; }));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    // Hidden files are listed too, so a leftover partial file beside report.pdf would be caught.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.pdf")});
    // A stop at the first call on a new path must leave no file behind.
    QVERIFY(!WriteReportPdf(grid, dir.filePath(QStringLiteral("new.pdf")), nullptr, [](qint64, qint64) { return false; }));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("new.pdf"))));
}

void TestReportPdf::previewSavesPdfAndGoesWhenClosed()
{
    ReportGrid grid = ReportTemplate();
    grid.cell(1, 1).text = QStringLiteral("预览标题");
    grid.setHeaderRows(4);
    // ShowReportPreview returns at once with a shown, non-modal dialog. The QPointer becomes null
    // when the dialog is deleted, which the end of the test waits for.
    QPointer<QPrintPreviewDialog> preview = ShowReportPreview(grid);
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(!preview->isModal());
    QCOMPARE(preview->windowTitle(), QStringLiteral("打印预览"));

    QTemporaryDir dir;
    // dialogs supplies the answer set with answerSaveFileName, and messages records the message
    // boxes that the checks below read.
    Dialogs::Script dialogs;
    MessageBox::Script messages;
    // The answer has no extension, yet the file appears as saved.pdf, so ".pdf" is added.
    dialogs.answerSaveFileName(dir.filePath(QStringLiteral("saved")));
    // The save action is found by its object name.
    auto *save = preview->findChild<QAction *>(QStringLiteral("保存为PDF"));
    QVERIFY(save);
    save->trigger();
    QFile pdf(dir.filePath(QStringLiteral("saved.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // The operator is told where the file went.
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().last().text,
             QStringLiteral("PDF文件已保存：%1").arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("saved.pdf")))));
    QCOMPARE(messages.shown().last().title, QStringLiteral("操作提示"));
    QCOMPARE(messages.shown().last().icon, MessageBox::Icon::Information);

    preview->close();
    // QTRY_VERIFY keeps processing events until the pointer is null, so a deletion that happens
    // later in the event loop is still seen.
    QTRY_VERIFY(preview.isNull());
}

// A second report made while a preview is open gets a preview of its own; the first keeps
// showing and printing its own report.
void TestReportPdf::previewsKeepTheirOwnReports()
{
    ReportGrid first = ReportTemplate();
    first.cell(1, 1).text = QStringLiteral("第一份");
    ReportGrid second = ReportTemplate();
    second.cell(1, 1).text = QStringLiteral("第二份");
    QPointer<QPrintPreviewDialog> one = ShowReportPreview(first);
    // Each call returns a dialog of its own, even while another preview is open.
    QPointer<QPrintPreviewDialog> two = ShowReportPreview(second);
    QVERIFY(one && two && one != two);

    QTemporaryDir dir;
    Dialogs::Script dialogs;
    MessageBox::Script messages;
    // This answer already ends in ".pdf" and is read back under that same name.
    dialogs.answerSaveFileName(dir.filePath(QStringLiteral("one.pdf")));
    one->findChild<QAction *>(QStringLiteral("保存为PDF"))->trigger();
    // Closing the second preview must leave the first open and showing its own report.
    two->close();
    QTRY_VERIFY(two.isNull());
    QVERIFY(one && one->isVisible());
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QVERIFY(PageText(dir.filePath(QStringLiteral("one.pdf")), 1).contains(QStringLiteral("第一份")));
    one->close();
    QTRY_VERIFY(one.isNull());
}

QTEST_MAIN(TestReportPdf)
#include "test_report_pdf.moc"

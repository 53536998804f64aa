// Prints a trainee list of N rows (the 30 columns of the trainee list, built in memory) as a
// report: 10 chosen columns, title, date line, two formula columns and a statistics row, line
// style 1, landscape. Times BuildReport and WriteReportPdf separately and together (the first
// round and the best of three, with the best CPU time of each) and prints the page count and
// the file size. When LibreOffice's soffice is on the PATH, it also times `soffice --headless
// --convert-to pdf` on a CSV of the same rows and printed columns with a private profile, less
// its start-up (the time for a one-line file): the yardstick the report has to beat at least 3
// times over.
//
//   bench_report [N] [--keep FILE]   (--keep: also keep the PDF written, as FILE)
#include "RegisterGenerator.h"
#include "lists/RecordListModel.h"
#include "register/StudentList.h"
#include "reports/BuildReport.h"
#include "reports/ReportRenderer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

#include <time.h>

using namespace vanteo;

namespace {

constexpr int Rounds = 3;
constexpr int SofficeRounds = 3;
constexpr double Budget = 3.0;

// The trainee list's rows: the 29 stored fields of realistic trainees (fee texts include the
// odd ones offices type, so the formula columns meet texts they cannot evaluate too) and the
// list's empty last column.
std::vector<ListRow> TraineeRows(int count)
{
    std::vector<ListRow> rows;
    rows.reserve(std::size_t(count));
    bench::GenerateTrainees(count, 2019, [&rows](const QVariantList &fields) {
        ListRow row;
        for (const QVariant &field : fields)
            row.append(field.toString());
        row.append(QString());
        rows.push_back(std::move(row));
    });
    return rows;
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The printed table of the grid as CSV: from the header row (the row that carries the first
// printed title) to the last row with text, leaving out the frame bars and other columns
// without a header.
bool writeCsv(const ReportGrid &grid, const QString &firstTitle, const QString &path)
{
    int header = 0;
    for (int r = 1; r <= grid.rowCount() && header == 0; ++r) {
        for (int c = 1; c <= grid.columnCount(); ++c) {
            if (grid.text(r, c) == firstTitle) {
                header = r;
                break;
            }
        }
    }
    if (header == 0)
        return false;
    QList<int> columns;
    for (int c = 1; c <= grid.columnCount(); ++c) {
        if (!grid.text(header, c).isEmpty())
            columns.append(c);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream stream(&file); // UTF-8
    QStringList line;
    for (int r = header; r <= grid.rowCount(); ++r) {
        line.clear();
        bool any = false;
        for (int c : columns) {
            line << csvField(grid.text(r, c));
            any = any || !line.back().isEmpty();
        }
        if (any)
            stream << line.join(QLatin1Char(',')) << '\n';
    }
    stream.flush();
    return file.commit();
}

// Pages of a PDF written by Qt: its page objects ("/Type /Page", not "/Type /Pages").
int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const QByteArray key("/Type /Page");
    int pages = 0;
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + key.size())) {
        const qsizetype next = at + key.size();
        if (next >= bytes.size() || bytes.at(next) != 's')
            ++pages;
    }
    return pages;
}

// CPU time of the process so far: beside a loaded machine's wall times it shows what changed.
qint64 cpuNow()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QString ms(qint64 nanoseconds)
{
    return QString::number(double(nanoseconds) / 1e6, 'f', 1) + QStringLiteral(" ms");
}

// One conversion with a private profile, so that it neither waits for nor disturbs a running
// office instance. -1 when it fails.
qint64 timeSoffice(const QString &soffice, const QString &profile, const QString &csv, const QString &outDir)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"),
                            QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                            outDir, csv});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    const qint64 elapsed = timer.nsecsElapsed();
    if (!QFileInfo::exists(QDir(outDir).filePath(QFileInfo(csv).completeBaseName() + QStringLiteral(".pdf"))))
        return -1;
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int rows = argc > 1 ? std::max(0, arguments[1].toInt()) : 10000;
    const qsizetype keepAt = arguments.indexOf(QStringLiteral("--keep"));
    const QString keep = keepAt > 0 ? arguments.value(keepAt + 1) : QString();
    QTextStream out(stdout);
    QTemporaryDir dir;

    RecordListModel list(StudentColumnTitles());
    list.setRows(TraineeRows(rows));

    const QStringList titles = list.titles();
    const QList<int> widths = StudentColumnWidths();
    const auto columnOf = [&titles](const char16_t *title) { return int(titles.indexOf(QString::fromUtf16(title))); };

    ReportSource source;
    source.model = &list;
    for (qsizetype c = 0; c < titles.size(); ++c) {
        source.columnWidths.append(widths.value(c, 60));
        source.columnAlignments.append(0);
    }
    source.columnAlignments[FeeColumn] = 2;
    source.columnAlignments[MiscFeeColumn] = 2;

    ReportRequest request;
    request.title = QStringLiteral("2019年度学员登记表");
    request.dateLine = QStringLiteral("打印日期：2019-12-31");
    request.columns = {columnOf(u"学员编号"), columnOf(u"姓名"),     columnOf(u"性别"),   columnOf(u"车型"),
                       columnOf(u"身份证号码"), columnOf(u"联系电话"), columnOf(u"登记日期"), columnOf(u"交费金额"),
                       columnOf(u"教练员"),   columnOf(u"学杂费")};
    if (request.columns.contains(-1)) {
        out << "the trainee list lacks a column this benchmark prints" << Qt::endl;
        return 1;
    }
    request.customColumns = {{QStringLiteral("双倍交费"), QStringLiteral("[交费金额]*2")},
                             {QStringLiteral("平均费用"), QStringLiteral("([交费金额]+[学杂费])/2")}};
    request.totals = {TotalsStatistics, QStringLiteral("交费金额"), QStringLiteral("双倍交费")};
    request.lineStyle = 1;
    request.orientation = 1;
    request.pageNumberPosition = 5;

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    qint64 firstBuild = 0, firstWrite = 0, bestBuild = 0, bestWrite = 0, bestTotal = 0;
    qint64 bestBuildCpu = 0, bestWriteCpu = 0;
    std::optional<ReportGrid> grid;
    for (int round = 0; round < Rounds; ++round) {
        QFile::remove(pdf);
        grid.reset();
        QElapsedTimer timer;
        timer.start();
        const qint64 buildCpuStart = cpuNow();
        grid = BuildReport(request, source);
        const qint64 build = timer.nsecsElapsed();
        const qint64 buildCpu = cpuNow() - buildCpuStart;
        if (!grid) {
            out << "BuildReport refused the list" << Qt::endl;
            return 1;
        }
        timer.restart();
        const qint64 writeCpuStart = cpuNow();
        QString error;
        if (!WriteReportPdf(*grid, pdf, &error)) {
            out << "WriteReportPdf failed: " << error << Qt::endl;
            return 1;
        }
        const qint64 write = timer.nsecsElapsed();
        const qint64 writeCpu = cpuNow() - writeCpuStart;
        if (round == 0) {
            bestBuildCpu = buildCpu;
            bestWriteCpu = writeCpu;
            firstBuild = bestBuild = build;
            firstWrite = bestWrite = write;
            bestTotal = build + write;
        }
        bestBuild = std::min(bestBuild, build);
        bestWrite = std::min(bestWrite, write);
        bestTotal = std::min(bestTotal, build + write);
        bestBuildCpu = std::min(bestBuildCpu, buildCpu);
        bestWriteCpu = std::min(bestWriteCpu, writeCpu);
    }
    const int printedColumns = int(request.columns.size() + request.customColumns.size());
    out << rows << " rows x " << printedColumns << " printed columns (" << request.columns.size() << " + "
        << request.customColumns.size() << " formula), statistics row, line style 1, landscape" << Qt::endl;
    out << "BuildReport:    " << ms(bestBuild) << " best of " << Rounds << ", first " << ms(firstBuild) << " (CPU "
        << ms(bestBuildCpu) << ")" << Qt::endl;
    out << "WriteReportPdf: " << ms(bestWrite) << " best of " << Rounds << ", first " << ms(firstWrite) << " (CPU "
        << ms(bestWriteCpu) << ")" << Qt::endl;
    out << "together:       " << ms(bestTotal) << " best of " << Rounds << ", first " << ms(firstBuild + firstWrite)
        << Qt::endl;
    out << "PDF: " << pdfPageCount(pdf) << " pages, " << QFileInfo(pdf).size() / 1024 << " KiB" << Qt::endl;
    if (!keep.isEmpty() && !(QFile::remove(keep), QFile::copy(pdf, keep)))
        out << "could not keep the PDF as " << keep << Qt::endl;

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        out << "soffice not found: no comparison with LibreOffice's conversion" << Qt::endl;
        return 0;
    }
    const QString csv = dir.filePath(QStringLiteral("report.csv"));
    if (!writeCsv(*grid, list.titles().at(request.columns.first()), csv)) {
        out << "could not write the CSV for soffice" << Qt::endl;
        return 1;
    }
    // Its start-up is not the report's work: the time it takes for a one-line CSV comes off. The
    // one-line and the full conversion are taken in turns, so that both meet the same load; the
    // first run, which also sets up the private profile, is left out of both.
    const QString converted = dir.filePath(QStringLiteral("soffice"));
    const QString profile = dir.filePath(QStringLiteral("profile"));
    const QString trivial = dir.filePath(QStringLiteral("one.csv"));
    QFile trivialFile(trivial);
    if (!trivialFile.open(QIODevice::WriteOnly) || trivialFile.write("1\n") != 2)
        return 1;
    trivialFile.close();
    if (timeSoffice(soffice, profile, trivial, converted) < 0) {
        out << "soffice --convert-to pdf failed on a one-line file" << Qt::endl;
        return 0;
    }
    qint64 theirs = -1, startUp = -1;
    for (int round = 0; round < SofficeRounds; ++round) {
        QDir(converted).removeRecursively();
        const qint64 time = timeSoffice(soffice, profile, csv, converted);
        const qint64 trivialTime = timeSoffice(soffice, profile, trivial, converted);
        if (time < 0 || trivialTime < 0) {
            out << "soffice --convert-to pdf failed" << Qt::endl;
            return 0;
        }
        theirs = theirs < 0 ? time : std::min(theirs, time);
        startUp = startUp < 0 ? trivialTime : std::min(startUp, trivialTime);
    }
    const QString theirPdf = QDir(converted).filePath(QStringLiteral("report.pdf"));
    out << "soffice --convert-to pdf (CSV, " << QFileInfo(csv).size() / 1024 << " KiB): " << ms(theirs) << " best of "
        << SofficeRounds << ", " << QFileInfo(theirPdf).size() / 1024 << " KiB" << Qt::endl;
    out << "soffice start-up (a one-line CSV, in turns with the above): " << ms(startUp) << " best of " << SofficeRounds
        << Qt::endl;
    const double ratio = double(std::max<qint64>(theirs - startUp, 0)) / double(std::max<qint64>(bestTotal, 1));
    out << "soffice without its start-up / ours: " << QString::number(ratio, 'f', 1) << "x (budget: at least "
        << QString::number(Budget, 'f', 0) << "x) " << (ratio >= Budget ? "within budget" : "OVER BUDGET") << Qt::endl;
    return 0;
}

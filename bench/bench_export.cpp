// Exports a list of N rows x 30 columns of register-like text (built in memory) to .xls and
// to .xlsx and prints the time of each. When LibreOffice's soffice is on the PATH, it also
// times `soffice --headless --convert-to xls|xlsx` on a CSV of the same rows, the yardstick
// the export has to beat by a wide margin.
//
//   bench_export [N]
#include "exchange/XlsWriter.h"
#include "exchange/XlsxWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <random>
#include <vector>

using namespace vanteo;

namespace {

constexpr int Columns = 30;

// Texts shaped like a trainee list: a few columns with many repeats (sex, class, coach),
// most columns distinct per row (numbers, names, ID and phone numbers, dates, remarks).
std::vector<QString> makeCells(int rows)
{
    static const QStringList surnames = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
    static const QStringList given = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳"};
    static const QStringList classes = {"C1", "C2", "B2", "A2", "D"};
    std::mt19937 random(2019);
    const auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto pick = [&](const QStringList &list) { return list.at(uniform(0, int(list.size()) - 1)); };
    const auto date = [&](int from, int to) {
        return QStringLiteral("%1-%2-%3").arg(uniform(from, to)).arg(uniform(1, 12), 2, 10, QLatin1Char('0'))
            .arg(uniform(1, 28), 2, 10, QLatin1Char('0'));
    };

    std::vector<QString> cells;
    cells.reserve(std::size_t(rows) * Columns);
    for (int r = 0; r < rows; ++r) {
        cells.push_back(QString::number(r + 1));
        cells.push_back(pick(surnames) + pick(given) + pick(given));
        cells.push_back(uniform(0, 1) ? QStringLiteral("男") : QStringLiteral("女"));
        cells.push_back(QStringLiteral("3201%1%2").arg(uniform(10000000, 99999999)).arg(uniform(100000, 999999)));
        cells.push_back(QStringLiteral("13%1").arg(uniform(100000000, 999999999)));
        cells.push_back(pick(classes));
        cells.push_back(pick(surnames) + QStringLiteral("教练"));
        const int fee = 3000 + 500 * uniform(0, 6);
        cells.push_back(QString::number(fee));
        cells.push_back(uniform(0, 9) ? QString::number(fee) : QStringLiteral("1,500"));
        for (int c = int(cells.size() % Columns); c < Columns - 1; ++c)
            cells.push_back(uniform(0, 3) ? date(2015, 2024) : QString());
        cells.push_back(uniform(0, 4) ? QString() : QStringLiteral("第%1期学员，已交材料").arg(uniform(1, 400)));
    }
    return cells;
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

qint64 timeSoffice(const QString &soffice, const QString &csv, const QString &format, const QString &outDir)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                            QStringLiteral("--outdir"), outDir, csv});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return timer.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTextStream out(stdout);
    QTemporaryDir dir;

    QStringList titles;
    for (int c = 0; c < Columns; ++c)
        titles << QStringLiteral("列%1").arg(c + 1);
    const std::vector<QString> cells = makeCells(rows);
    const SheetTable table{titles, rows, [&cells](int r, int c) { return cells[std::size_t(r) * Columns + std::size_t(c)]; }};

    QElapsedTimer timer;
    const QString xls = dir.filePath(QStringLiteral("export.xls"));
    timer.start();
    QSaveFile file(xls);
    QString error;
    if (!file.open(QIODevice::WriteOnly) || !WriteXls(table, file, &error) || !file.commit()) {
        out << "xls export failed: " << error << Qt::endl;
        return 1;
    }
    const qint64 xlsTime = timer.elapsed();
    out << rows << " rows x " << Columns << " columns -> .xls:  " << xlsTime << " ms, "
        << QFileInfo(xls).size() / 1024 << " KiB" << Qt::endl;

    const QString xlsx = dir.filePath(QStringLiteral("export.xlsx"));
    timer.restart();
    if (!WriteXlsx(table, xlsx, &error)) {
        out << "xlsx export failed: " << error << Qt::endl;
        return 1;
    }
    const qint64 xlsxTime = timer.elapsed();
    out << rows << " rows x " << Columns << " columns -> .xlsx: " << xlsxTime << " ms, "
        << QFileInfo(xlsx).size() / 1024 << " KiB" << Qt::endl;

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        out << "soffice not found: no comparison with LibreOffice's conversion" << Qt::endl;
        return 0;
    }
    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    {
        QSaveFile csvFile(csv);
        csvFile.open(QIODevice::WriteOnly);
        QTextStream stream(&csvFile);
        QStringList line;
        for (const QString &title : titles)
            line << csvField(title);
        stream << line.join(QLatin1Char(',')) << '\n';
        for (int r = 0; r < rows; ++r) {
            line.clear();
            for (int c = 0; c < Columns; ++c)
                line << csvField(table.cell(r, c));
            stream << line.join(QLatin1Char(',')) << '\n';
        }
        stream.flush();
        csvFile.commit();
    }
    const QString converted = dir.filePath(QStringLiteral("soffice"));
    for (const auto &[format, ours] : {std::pair{QStringLiteral("xls"), xlsTime}, std::pair{QStringLiteral("xlsx"), xlsxTime}}) {
        const qint64 theirs = timeSoffice(soffice, csv, format, converted);
        if (theirs < 0)
            out << "soffice --convert-to " << format << " failed" << Qt::endl;
        else
            out << "soffice --convert-to " << format << ": " << theirs << " ms, "
                << QString::number(double(theirs) / double(std::max<qint64>(ours, 1)), 'f', 1) << "x our time" << Qt::endl;
    }
    return 0;
}

// Any list written as .xls reads back cell for cell through an independent reader (libfreexl).
// The input is the list: lines are rows (the first holds the titles), tabs part the cells.
// libfreexl itself breaks on texts that span many records, so cells are kept short here; the
// long texts are checked against xlrd in the workbook tests.
#include "FuzzSupport.h"

#include "exchange/XlsReader.h"
#include "exchange/XlsWriter.h"

#include <QSaveFile>

using namespace vanteo;

namespace {

constexpr int MaxColumns = 16;
constexpr int MaxRows = 200;
constexpr qsizetype MaxCellLength = 255;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    text.remove(QChar(0)); // the reader gives texts as C strings
    QList<QStringList> lines;
    for (const QString &line : text.split(u'\n').mid(0, MaxRows + 1)) {
        QStringList cells = line.split(u'\t').mid(0, MaxColumns);
        for (QString &cell : cells) {
            // Cut whole characters: half a surrogate pair is no text a list could hold, and
            // libfreexl refuses the whole workbook over one.
            qsizetype length = qMin(cell.size(), MaxCellLength);
            if (length < cell.size() && cell.at(length).isLowSurrogate())
                --length;
            cell.truncate(length);
        }
        lines << cells;
    }
    const QStringList titles = lines.takeFirst();
    const SheetTable table{titles, int(lines.size()), [&lines](int row, int column) { return lines.at(row).value(column); }};

    const QString path = fuzz::ScratchDirectory().filePath(QStringLiteral("list.xls"));
    QSaveFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
    QString error;
    FUZZ_CHECK(WriteXls(table, file, &error));
    FUZZ_CHECK(file.commit());

    const QList<test::Sheet> sheets = test::readXls(path);
    FUZZ_CHECK(sheets.size() == 1 && sheets[0].name == QLatin1String("Sheet1") && sheets[0].nonText.isEmpty());
    const QList<QStringList> &rows = sheets[0].rows;
    for (int c = 0; c < titles.size(); ++c)
        FUZZ_CHECK(rows.value(0).value(c) == titles.at(c));
    for (int r = 0; r < table.rowCount; ++r) {
        for (int c = 0; c < titles.size(); ++c)
            FUZZ_CHECK(rows.value(r + 1).value(c) == table.cell(r, c).text());
    }
    return 0;
}

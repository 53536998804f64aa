// vanteo-xls-reader FILE: reads the sheets of an Excel 97-2003 workbook with libfreexl and
// answers with their names and rows of cell texts on stdout, as the program expects them
// (exchange/XlsReadProtocol.h): texts as they stand, numbers as their shortest text, date cells
// as yyyy-MM-dd, and number cells that lost digits beyond the 15th marked. The program starts it for every .xls file it imports, with limits on its memory,
// its time and its output: libfreexl trusts the file it parses (a crafted one makes it write past
// a buffer), so whatever a file makes it do ends this process and never the program.
#include "exchange/CellText.h"
#include "exchange/XlsReadProtocol.h"

#include <QFile>

#include <freexl.h>

#include <cstdio>
#include <unistd.h>

using namespace vanteo;

namespace {

class Workbook
{
public:
    ~Workbook()
    {
        if (handle)
            freexl_close(handle);
    }
    const void *handle = nullptr;
};

QString cellText(const FreeXL_CellValue &value)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return NumberCellText(value.value.double_value);
    case FREEXL_CELL_DATETIME: {
        // Written like a date cell of an .xlsx: the time only when the day has one.
        const QString text = QString::fromUtf8(value.value.text_value);
        return text.endsWith(QStringLiteral(" 00:00:00")) ? text.left(10) : text;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(value.value.text_value);
    default:
        return {};
    }
}

XlsRefusal readSheets(const char *path, XlsAnswerWriter &writer)
{
    Workbook workbook;
    const int opened = freexl_open(path, &workbook.handle);
    if (opened == FREEXL_FILE_NOT_FOUND)
        return XlsRefusal::CannotOpen;
    if (opened == FREEXL_INSUFFICIENT_MEMORY)
        return XlsRefusal::TooLarge;
    if (opened != FREEXL_OK)
        return XlsRefusal::Damaged;
    unsigned int password = 0;
    if (freexl_get_info(workbook.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        return XlsRefusal::Password;
    unsigned int sheetCount = 0;
    if (freexl_get_info(workbook.handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
        return XlsRefusal::Damaged;
    QList<XlsCell> cells;
    for (unsigned short sheet = 0; sheet < sheetCount; ++sheet) {
        const char *name = nullptr;
        unsigned int rowCount = 0;
        unsigned short columnCount = 0;
        if (freexl_get_worksheet_name(workbook.handle, sheet, &name) != FREEXL_OK
            || freexl_select_active_worksheet(workbook.handle, sheet) != FREEXL_OK
            || freexl_worksheet_dimensions(workbook.handle, &rowCount, &columnCount) != FREEXL_OK
            || rowCount > XlsMaxRows || columnCount > XlsMaxColumns)
            return XlsRefusal::Damaged;
        writer.sheet(QString::fromUtf8(name));
        for (unsigned int r = 0; r < rowCount; ++r) {
            cells.clear();
            for (unsigned short c = 0; c < columnCount; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(workbook.handle, r, c, &value) != FREEXL_OK)
                    continue;
                QString text = cellText(value);
                if (!text.isEmpty())
                    cells.append({int(c), std::move(text),
                                  value.type == FREEXL_CELL_DOUBLE && NumberCellLostDigits(value.value.double_value)});
            }
            if (!cells.isEmpty())
                writer.row(r + 1, cells);
        }
    }
    return XlsRefusal::None;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: vanteo-xls-reader FILE (started by vanteo: the sheets' rows on stdout)\n", stderr);
        return 2;
    }
    // Whatever a library prints goes where stderr goes; the answer alone gets stdout's descriptor.
    const int answer = ::dup(STDOUT_FILENO);
    if (answer < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    QFile out;
    if (!out.open(answer, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return 1;
    XlsAnswerWriter writer(&out);
    const XlsRefusal refusal = readSheets(argv[1], writer);
    return writer.finish(refusal) && out.flush() ? 0 : 1;
}

#include "exchange/XlsFileReader.h"

#include "exchange/CellText.h"
#include "exchange/SheetRows.h"

#include <QFile>

#include <freexl.h>

namespace vanteo {

namespace {

// An .xls sheet holds at most 65,536 rows of 256 columns.
constexpr unsigned MaxRows = 65536;
constexpr unsigned MaxColumns = 256;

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

} // namespace

bool ReadXls(const QString &path, SheetRows &rows, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    Workbook workbook;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &workbook.handle);
    if (opened == FREEXL_FILE_NOT_FOUND)
        return fail(QStringLiteral("无法打开这个文件，请检查文件是否存在、能否读取。"));
    if (opened == FREEXL_INSUFFICIENT_MEMORY)
        return fail(QStringLiteral("文件中的工作表太大，无法导入，请分成几个较小的文件。"));
    if (opened != FREEXL_OK)
        return fail(QStringLiteral("文件已损坏，无法读取（不是完整的Excel 97-2003工作簿）。"));
    unsigned int password = 0;
    if (freexl_get_info(workbook.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("这个工作簿设有密码，请先在表格软件中取消密码再导入。"));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_select_active_worksheet(workbook.handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(workbook.handle, &rowCount, &columnCount) != FREEXL_OK
        || rowCount > MaxRows || columnCount > MaxColumns)
        return fail(QStringLiteral("文件已损坏，无法读取（不是完整的Excel 97-2003工作簿）。"));
    for (unsigned int r = 0; r < rowCount; ++r) {
        rows.startRow(qint64(r) + 1);
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(workbook.handle, r, c, &value) == FREEXL_OK)
                rows.setCell(c, cellText(value));
        }
    }
    rows.finish();
    return true;
}

} // namespace vanteo

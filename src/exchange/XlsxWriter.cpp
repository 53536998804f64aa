#include "exchange/XlsxWriter.h"

#include "data/PartialFile.h"

#include <QFile>

#include <xlsxwriter.h>

#include <memory>

namespace vanteo {

namespace {

constexpr int DataRowsPerSheet = XlsxMaxRowsPerSheet - 1;  // below the title row

bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The library's error in the operator's words (its own texts are English).
QString describe(lxw_error code)
{
    switch (code) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足。");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("文字超过 %1 个字符，表格的一个单元格放不下。").arg(MaxCellTextLength);
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("超出了表格的行数或列数。");
    default:
        return WorkbookWriteFailedText();
    }
}

struct WorkbookCloser
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

// Fills the workbook's sheets; returns the first error of libxlsxwriter, with *where naming the
// cell. *stopped tells that the progress callback asked to stop (no error code then).
lxw_error fillSheets(lxw_workbook *workbook, const SheetTable &table, QString *where, bool *stopped)
{
    const int columns = int(table.titles.size());
    const int rowCount = std::max(0, table.rowCount);
    const int sheetCount = std::max(1, (rowCount + DataRowsPerSheet - 1) / DataRowsPerSheet);
    for (int s = 0; s < sheetCount; ++s) {
        lxw_worksheet *sheet =
            workbook_add_worksheet(workbook, QStringLiteral("Sheet%1").arg(s + 1).toUtf8().constData());
        if (!sheet)
            return LXW_ERROR_MEMORY_MALLOC_FAILED;
        const auto put = [&](int row, int column, QStringView text) {
            const lxw_error code = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                                                          text.toUtf8().constData(), nullptr);
            if (code != LXW_NO_ERROR)
                *where = QStringLiteral("第 %1 行第 %2 列").arg(row + 1).arg(column + 1);
            return code;
        };
        // In constant-memory mode cells must come row by row, left to right.
        for (int c = 0; c < columns; ++c)
            if (const lxw_error code = put(0, c, table.titles.at(c)))
                return code;
        const int firstRow = s * DataRowsPerSheet;
        const int rows = std::min(DataRowsPerSheet, rowCount - firstRow);
        for (int r = 0; r < rows; ++r) {
            if ((firstRow + r) % RowsPerProgressReport == 0 && !ContinueWork(table.progress, firstRow + r, rowCount)) {
                *stopped = true;
                return LXW_NO_ERROR;
            }
            for (int c = 0; c < columns; ++c)
                if (const lxw_error code = put(r + 1, c, table.cell(firstRow + r, c).text()))
                    return code;
        }
    }
    return LXW_NO_ERROR;
}

} // namespace

bool WriteXlsx(const SheetTable &table, const QString &path, QString *error)
{
    if (table.titles.size() > XlsxMaxColumns)
        return failWith(error, TooManyColumnsText(XlsxMaxColumns, int(table.titles.size())));

    // The library writes to a file name: the file beside the target, placed when complete.
    PartialFile file(path);
    if (!file.create())
        return failWith(error, CannotCreateFileText(path));
    file.file().close();
    const QString temporaryPath = file.path();

    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written: flat memory for any size
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(QFile::encodeName(temporaryPath).constData(), &options));
    if (!workbook)
        return failWith(error, WorkbookWriteFailedText());

    QString where;
    const QString stopped = ExportStoppedText();
    bool stoppedByOperator = false;
    if (const lxw_error code = fillSheets(workbook.get(), table, &where, &stoppedByOperator))
        return failWith(error, QStringLiteral("%1写入失败：%2").arg(where, describe(code)));
    if (stoppedByOperator)
        return failWith(error, stopped);
    // workbook_close() frees the workbook whatever it returns.
    if (const lxw_error code = workbook_close(workbook.release()))
        return failWith(error, describe(code));
    const qint64 rows = std::max(0, table.rowCount);
    if (!ContinueWork(table.progress, rows, rows))
        return failWith(error, stopped);

    if (!file.replace())
        return failWith(error, CannotReplaceFileText(path));
    return true;
}

} // namespace vanteo

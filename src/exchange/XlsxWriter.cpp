#include "exchange/XlsxWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <filesystem>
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

QString describe(lxw_error code) { return QString::fromUtf8(lxw_strerror(code)); }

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
        const auto put = [&](int row, int column, const QString &text) {
            const lxw_error code = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                                                          text.toUtf8().constData(), nullptr);
            if (code != LXW_NO_ERROR)
                *where = QStringLiteral("row %1, column %2").arg(row + 1).arg(column + 1);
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
                if (const lxw_error code = put(r + 1, c, table.cell(firstRow + r, c)))
                    return code;
        }
    }
    return LXW_NO_ERROR;
}

} // namespace

bool WriteXlsx(const SheetTable &table, const QString &path, QString *error)
{
    if (table.titles.size() > XlsxMaxColumns)
        return failWith(error, QStringLiteral("An .xlsx sheet holds at most %1 columns.").arg(XlsxMaxColumns));

    // The library writes to a file name, so it gets a fresh name beside the target (same file
    // system, so the final rename is atomic).
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                             + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return failWith(error, QStringLiteral("Cannot create a file in %1: %2")
                                   .arg(target.absolutePath(), temporary.errorString()));
    temporary.close();
    const QString temporaryPath = temporary.fileName();

    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written: flat memory for any size
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(QFile::encodeName(temporaryPath).constData(), &options));
    if (!workbook)
        return failWith(error, QStringLiteral("Cannot start the workbook."));

    QString where;
    const QString stopped = QStringLiteral("The export was stopped.");
    bool stoppedByOperator = false;
    if (const lxw_error code = fillSheets(workbook.get(), table, &where, &stoppedByOperator))
        return failWith(error, QStringLiteral("Cannot write %1: %2").arg(where, describe(code)));
    if (stoppedByOperator)
        return failWith(error, stopped);
    // workbook_close() frees the workbook whatever it returns.
    if (const lxw_error code = workbook_close(workbook.release()))
        return failWith(error, QStringLiteral("Cannot write the workbook: %1").arg(describe(code)));
    const qint64 rows = std::max(0, table.rowCount);
    if (!ContinueWork(table.progress, rows, rows))
        return failWith(error, stopped);

    // The temporary file was made private (0600); give the result the permissions a replaced
    // file had, or those of a newly created file.
    const QFileDevice::Permissions permissions = target.exists()
        ? QFile::permissions(path)
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
              | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(temporaryPath, permissions);

    std::error_code renameError;
    std::filesystem::rename(QFile::encodeName(temporaryPath).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), renameError);
    if (renameError)
        return failWith(error, QStringLiteral("Cannot replace %1: %2")
                                   .arg(path, QString::fromStdString(renameError.message())));
    temporary.setAutoRemove(false);  // it is the target now
    return true;
}

} // namespace vanteo

/*
 * Exports the whole trainee register by first copying every row of the query into one in-memory
 * SheetRows table and closing the query, then handing that table to the writer chosen by the
 * path's ending. The SheetTable's cell source hands out views into those rows, so no cell text is
 * copied a second time. writeCsv builds the file through a PartialFile and replaces the target
 * only after every byte is written.
 */
#include "exchange/RegisterExport.h"

#include "data/CsvText.h"
#include "data/DatabaseConnection.h"
#include "data/PartialFile.h"
#include "data/RecordSet.h"
#include "data/TraineeColumns.h"
#include "exchange/SheetRows.h"
#include "exchange/SheetTable.h"
#include "exchange/XlsWriter.h"
#include "exchange/XlsxModule.h"

#include <QFileInfo>

namespace vanteo {

namespace {

// Always returns false, so callers can end with "return failWith(...)" or "ok || failWith(...)"; a
// null error pointer only drops the message.
bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// An earlier file at path stays until the new one is complete; an unfinished one is removed. Cells
// that a spreadsheet program would run as formulas are written so that it shows them as text.
bool writeCsv(const SheetTable &table, const QString &path, QString *error)
{
    PartialFile file(path);
    if (!file.create())
        return failWith(error, CannotCreateFileText(path));
    // fields starts as the titles, so the title record is written first, and the same list is then
    // refilled for each row, one cell per title.
    QStringList fields = table.titles;
    QByteArray chunk = CsvRecord(fields).toUtf8();
    for (int row = 0; row < table.rowCount; ++row) {
        // Progress is asked at row 0 too, so a refusal at the start fails before any row is
        // written.
        if (row % RowsPerProgressReport == 0 && !ContinueWork(table.progress, row, table.rowCount))
            return failWith(error, ExportStoppedText());
        for (int column = 0; column < fields.size(); ++column)
            fields[column] = WithFormulaGuard(table.cell(row, column).text().toString());
        chunk += CsvRecord(fields).toUtf8();
        // The buffer is flushed once it passes 1 MiB (1 << 20 bytes), which bounds memory for any
        // row count; a short write counts as failure.
        if (chunk.size() > (1 << 20)) {
            if (file.file().write(chunk) != chunk.size())
                return failWith(error, WorkbookWriteFailedText());
            chunk.clear();
        }
    }
    // Writes what is left, which is just the title record when the register is empty.
    if (file.file().write(chunk) != chunk.size())
        return failWith(error, WorkbookWriteFailedText());
    return file.replace() || failWith(error, CannotReplaceFileText(path));
}

} // namespace

bool ExportRegister(DatabaseConnection &connection, const QString &path, QString *error, const WorkProgress &progress)
{
    // Compared in lower case, so "List.XLSX" is accepted too.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"xls" && suffix != u"xlsx" && suffix != u"csv")
        return failWith(error, QStringLiteral("只能导出为 .xls、.xlsx 或 .csv 文件。"));

    QStringList names;
    QStringList titles;
    for (const TraineeColumn &column : TraineeColumns()) {
        // Both lists follow TraineeColumns' order, so field c of each record lines up with title
        // c.
        names.append(DatabaseConnection::quoteName(column.name));
        titles.append(column.listTitle);
    }
    RecordSet records(connection);
    if (!records.open(QStringLiteral("select %1 from 学员管理 order by 编号").arg(names.join(u", ")), RecordSet::Source::Statement))
        return failWith(error, QStringLiteral("无法读取登记册中的学员。"));
    // The writers may pass over the rows twice, so the rows are kept in one packed copy.
    SheetRows rows(true);
    for (qint64 n = 0; !records.atEnd(); records.moveNext(), ++n) {
        rows.startRow(n);
        for (int c = 0; c < TraineeColumnCount; ++c)
            rows.setCell(c, records.fieldView(c));
    }
    rows.finish();
    // Closed before writing: the rows hold their own copy of every text.
    records.close();

    const SheetTable table{titles, rows.rowCount(),
                           [&rows](int row, int column) { return SheetCell(rows.cell(row, column)); }, progress};
    if (suffix == u"csv")
        return writeCsv(table, path, error);
    if (suffix == u"xlsx")
        return WriteXlsxByModule(table, path, error);
    // Any other ending was refused above, so only .xls reaches here.
    return WriteXlsFile(table, path, error);
}

} // namespace vanteo

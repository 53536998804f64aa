/*
 * Chooses the workbook format from the path's suffix and feeds the list's titles and cells to the
 * matching writer through one SheetTable.
 */
#include "exchange/ListExport.h"

#include "exchange/SheetTable.h"
#include "exchange/XlsWriter.h"
#include "exchange/XlsxModule.h"
#include "lists/RecordListModel.h"

namespace vanteo {

QString ExportFileFilter()
{
    return QStringLiteral("电子表格(*.xls);;电子表格(*.xlsx)");
}

bool ExportList(const RecordListModel &list, const QString &path, QString *error, const WorkProgress &progress)
{
    // Cells are read lazily through a reference to list, so the list must outlive the write.
    const SheetTable table{list.titles(), list.rowCount(),
                           [&list](int row, int column) { return SheetCell(list.cell(row, column)); }, progress};
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return WriteXlsxByModule(table, path, error);
    return WriteXlsFile(table, path, error);
}

} // namespace vanteo

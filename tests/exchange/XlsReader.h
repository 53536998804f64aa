/*
 * Reads each worksheet of an .xls file through the freexl library into rows of cell texts, for
 * tests to compare with what a writer produced. An empty cell becomes an empty string. So does any
 * other cell that is not a shared-string or inline text cell, or that fails to read; the place of
 * the first such cell is kept in Sheet::nonText. A file that fails to open gives no sheets and a
 * warning.
 */
#pragma once

// Reads an .xls file with libfreexl, a reader that shares no code with our writer.

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <freexl.h>

namespace vanteo::test {

struct Sheet
{
    QString name;
    QList<QStringList> rows;
    QString nonText;  // the first cell that is not a text cell, if any
};

inline QList<Sheet> readXls(const QString &path)
{
    QList<Sheet> sheets;
    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (opened != FREEXL_OK) {
        freexl_close(handle);
        qWarning("freexl_open failed: %d", opened);
        return sheets;
    }
    unsigned int sheetCount = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    for (unsigned short s = 0; s < sheetCount; ++s) {
        Sheet sheet;
        const char *name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        sheet.name = QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short columns = 0;
        // The sheet is selected first because freexl_worksheet_dimensions and
        // freexl_get_cell_value both work on the active worksheet.
        freexl_select_active_worksheet(handle, s);
        freexl_worksheet_dimensions(handle, &rows, &columns);
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                const int got = freexl_get_cell_value(handle, r, c, &value);
                if (got == FREEXL_OK && value.type == FREEXL_CELL_NULL) {
                    row << QString();  // an empty text: no cell
                    continue;
                }
                if (got != FREEXL_OK || (value.type != FREEXL_CELL_SST_TEXT && value.type != FREEXL_CELL_TEXT)) {
                    if (sheet.nonText.isEmpty())
                        sheet.nonText = QStringLiteral("%1!R%2C%3").arg(sheet.name).arg(r + 1).arg(c + 1);
                    row << QString();
                    continue;
                }
                row << QString::fromUtf8(value.value.text_value);
            }
            sheet.rows << row;
        }
        sheets << sheet;
    }
    freexl_close(handle);
    return sheets;
}

} // namespace vanteo::test

#pragma once

#include "exchange/SheetTable.h"

class QIODevice;

namespace vanteo {

// Rows of one .xls sheet, the title row included.
inline constexpr int XlsMaxRowsPerSheet = 65536;
inline constexpr int XlsMaxColumns = 256;

// Writes the table as an Excel 97-2003 workbook (.xls: BIFF8 records in a Compound File) to
// an open device. "Sheet1" holds the titles in its first row and one row per table row,
// every cell a text cell exactly as given (an empty text leaves its cell empty). A sheet holds
// 65,536 rows, so a longer table goes on in "Sheet2", "Sheet3", ..., each starting with the
// title row again.
// Returns false with a reason in *error when the table does not fit the format (more than 256
// columns, a text over 32,767 characters) or the device refuses a write; the device may then
// hold a partial file, which is why callers write through PartialFile. rowsPerSheet (at least 2)
// is lower only where a test wants a small workbook of several sheets.
bool WriteXls(const SheetTable &table, QIODevice &out, QString *error = nullptr, int rowsPerSheet = XlsMaxRowsPerSheet);

// Writes the workbook to a file through PartialFile: an earlier file at path stays until the
// new one is complete; false with a reason in *error.
bool WriteXlsFile(const SheetTable &table, const QString &path, QString *error = nullptr,
                  int rowsPerSheet = XlsMaxRowsPerSheet);


} // namespace vanteo

#pragma once

#include "exchange/SheetTable.h"

namespace vanteo {

// Writes the table as an Excel workbook (.xlsx) at path: "Sheet1" with the titles in its first
// row and one row per table row, every non-empty cell a text cell exactly as given (an empty
// text leaves its cell empty). A table beyond a sheet's 1,048,576 rows goes on in "Sheet2", ...
// The workbook is written to a temporary file beside path and renamed over it only when
// complete, so a failed export leaves an existing file as it was. Returns false with a reason
// in *error on failure.
bool WriteXlsx(const SheetTable &table, const QString &path, QString *error = nullptr);

// Rows of one .xlsx sheet, the title row included.
inline constexpr int XlsxMaxRowsPerSheet = 1048576;
inline constexpr int XlsxMaxColumns = 16384;

} // namespace vanteo

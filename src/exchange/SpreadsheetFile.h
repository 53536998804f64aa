#pragma once

#include <QString>

namespace vanteo {

class SheetRows;

// Reads the first sheet of a spreadsheet file into rows (with the sheets that continue it in an
// .xls workbook, see ReadXls): an .xlsx or .xls workbook, told apart
// by its first bytes whatever its name, or else a CSV text file. False with a message for the
// operator when the file is missing, empty, damaged or of no kind it knows.
bool ReadSpreadsheet(const QString &path, SheetRows &rows, QString *error);

// The open dialog's choices for an import.
QString ImportFileFilter();

} // namespace vanteo

#pragma once

#include <QString>

namespace vanteo {

class SheetRows;

// Reads the first sheet of an Excel 97-2003 workbook (.xls) into rows, with libfreexl: texts as
// they stand, numbers as their shortest text, date cells as yyyy-MM-dd. False with a message for
// the operator when the file cannot be read.
bool ReadXls(const QString &path, SheetRows &rows, QString *error);

} // namespace vanteo

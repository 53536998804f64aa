#pragma once

#include <QString>

namespace vanteo {

class SheetRows;

// Reads the first sheet of an Excel workbook (.xlsx) into rows: shared and inline texts as they
// stand, numbers as their shortest text, cells with a date format as yyyy-MM-dd. The archive's
// parts are read as streams, each refused beyond a fixed size whatever its header claims, and
// the texts they unpack to beyond UnpackedBytesLimit of the file's size, so a damaged or crafted
// file gives a message rather than exhausting memory. False with a message for the operator
// when the file cannot be read.
bool ReadXlsx(const QString &path, SheetRows &rows, QString *error);

} // namespace vanteo

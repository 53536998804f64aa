#pragma once

#include <QByteArrayView>
#include <QString>

namespace vanteo {

class SheetRows;

// Reads CSV bytes (RFC 4180: comma-separated, fields in double quotes may hold commas, doubled
// quotes and line breaks; records end with CRLF or LF) into rows, the first record being row 1.
// A cell our export guarded against formulas (WithFormulaGuard) is read as it was before.
// The text is UTF-8, with or without a byte order mark, or GBK when the bytes are not UTF-8.
// False with a message for the operator when the bytes are no text (NUL or other control bytes,
// or neither UTF-8 nor GBK).
bool ReadCsv(QByteArrayView bytes, SheetRows &rows, QString *error);

} // namespace vanteo

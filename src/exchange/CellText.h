#pragma once

#include <QByteArrayView>
#include <QString>

namespace vanteo {

// How the readers write a spreadsheet's number and date cells as text, the way the register
// stores them.

// The shortest text of a number cell: 3200 (not 3200.0), 4500.5.
QString NumberCellText(double value);
// Whether a number cell holds more digits than a spreadsheet keeps (15): an identity number typed
// as a number was stored without its last digits, and its text would look right but is not.
bool NumberCellLostDigits(double value);
// The day of a date cell as yyyy-MM-dd, followed by " HH:mm:ss" when the cell holds a time of
// day as well. serial counts days as spreadsheets do: from 1899-12-30 (with the 1900 leap day
// that never was), or from 1904-01-01 in workbooks of the 1904 date system. Empty for a serial
// outside the years 1900 to 9999.
QString DateCellText(double serial, bool from1904);
// The time of day of a time-only cell as HH:mm:ss.
QString TimeCellText(double serial);

// Appends UTF-8 bytes already known to be well formed to text as UTF-16: the readers' cells
// go from the file's bytes into their row buffer without a string of their own.
void AppendUtf8(QString &text, QByteArrayView utf8);

} // namespace vanteo

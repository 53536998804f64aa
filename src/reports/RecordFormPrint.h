#pragma once

class QPrinter;
class QWidget;

namespace vanteo {

// Prints a picture of the page on one sheet: the print dialog first (A3 portrait proposed),
// nothing when it is cancelled. A hidden or minimised window gives a sheet without a picture.
// Returns true when a sheet was printed.
bool PrintRecordForm(QWidget *page, QPrinter &printer, QWidget *dialogParent);

} // namespace vanteo

#pragma once

class QPixmap;
class QPrinter;
class QWidget;

namespace vanteo {

// Prints a picture of the page on one sheet: the print dialog first (A3 portrait proposed),
// nothing when it is cancelled. A hidden or minimised window gives a sheet without a picture.
// Returns true when a sheet was printed.
bool PrintRecordForm(QWidget *page, QPrinter &printer, QWidget *dialogParent);

// The page as it renders itself, without the text selected in its fields: a selection is the
// operator's, not the record's. The selections are back as they were afterwards.
QPixmap RecordFormPicture(QWidget *page);

} // namespace vanteo

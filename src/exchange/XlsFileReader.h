#pragma once

#include "exchange/SheetRows.h"

#include <QString>

namespace vanteo {

struct XlsReadOptions
{
    // A sheet of 65,536 rows takes about a second; a reader that takes far longer is given up.
    int timeoutMs = 30 * 1000;
    // libfreexl keeps a cell value for every row and column of the sheet's used range (256 MiB
    // for a full sheet) besides its texts; Qt and the libraries take some 60 MiB.
    qint64 memoryLimit = qint64(1) << 30;
    // The answer may be this much larger than the file (a text stored once may stand in many
    // cells; texts travel as UTF-16) plus this much.
    qint64 outputBase = UnpackedBytesBase;
    qint64 outputPerFileByte = UnpackedBytesPerFileByte;

    qint64 outputLimit(qint64 fileSize) const { return outputBase + outputPerFileByte * fileSize; }
};

// The reader program: vanteo-xls-reader beside the running program (or where an installed
// program keeps its helpers), or the one that VANTEO_XLS_READER names.
QString XlsReaderProgram();

// Reads the first sheet of an Excel 97-2003 workbook (.xls) into rows, and the later sheets that
// continue its list (XlsAnswerParser): texts as they stand,
// numbers as their shortest text, date cells as yyyy-MM-dd. libfreexl reads the file, in a
// process of its own started from XlsReaderProgram() with limits on its memory, time and output:
// a file that makes it crash, hang or say too much ends that process and comes back as an error.
// False with a message for the operator when the file cannot be read; rows are then untouched.
bool ReadXls(const QString &path, SheetRows &rows, QString *error, const XlsReadOptions &options = {});

} // namespace vanteo

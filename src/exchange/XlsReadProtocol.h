#pragma once

#include "data/HelperAnswer.h"

#include <QList>
#include <QString>

class QIODevice;

namespace vanteo {

class SheetRows;

// What the .xls reader (vanteo-xls-reader) answers the program on its stdout: one frame per row
// of the first sheet that holds text, with its number in the sheet and its non-empty cells, then
// a last frame that says whether the sheet was read or why the file is refused.

// An .xls sheet holds at most 65,536 rows of 256 columns.
inline constexpr quint32 XlsMaxRows = 65536;
inline constexpr int XlsMaxColumns = 256;

// Why a workbook is refused; the program words each for the operator.
enum class XlsRefusal : quint8 { None, CannotOpen, TooLarge, Damaged, Password };
QString XlsRefusalText(XlsRefusal refusal);

// A cell of a row: its column (from 0), its text, and whether it is a number cell that lost
// digits beyond a spreadsheet's 15 (NumberCellLostDigits).
struct XlsCell
{
    int column = 0;
    QString text;
    bool lostDigits = false;
};

// The reader's side: frames onto a device (its stdout).
class XlsAnswerWriter
{
public:
    explicit XlsAnswerWriter(QIODevice *device);

    // sheetRowNumber counts from 1; cells are non-empty, in column order.
    void row(quint32 sheetRowNumber, const QList<XlsCell> &cells);
    // The last frame; true when everything was written.
    bool finish(XlsRefusal refusal);

private:
    QDataStream m_out;
};

// The program's side: checks each frame (rows upwards within the sheet, columns upwards within
// the row, texts no longer than what has arrived) and keeps the rows in the SheetRows given.
class XlsAnswerParser : public HelperAnswerParser
{
public:
    explicit XlsAnswerParser(SheetRows &rows);

    // After Finished: None when the sheet was read whole.
    XlsRefusal refusal() const { return m_refusal; }

private:
    Step readFrame(QDataStream &in) override;
    Step readRow(QDataStream &in);

    SheetRows &m_rows;
    quint32 m_lastRow = 0;
    XlsRefusal m_refusal = XlsRefusal::None;
};

} // namespace vanteo

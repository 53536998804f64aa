#pragma once

#include "data/HelperAnswer.h"

#include <QList>
#include <QString>

class QIODevice;

namespace vanteo {

class SheetRows;

// What the .xls reader (vanteo-xls-reader) answers the program on its stdout: for each sheet in
// workbook order a frame with its name, then one frame per row of it that holds text, with its
// number in the sheet and its non-empty cells; a last frame says whether the workbook was read or
// why the file is refused.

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

    // Starts the next sheet; its rows follow.
    void sheet(const QString &name);
    // sheetRowNumber counts from 1; cells are non-empty, in column order.
    void row(quint32 sheetRowNumber, const QList<XlsCell> &cells);
    // The last frame; true when everything was written.
    bool finish(XlsRefusal refusal);

private:
    QDataStream m_out;
};

// The program's side: checks each frame (rows upwards within a sheet, columns upwards within
// the row, texts no longer than what has arrived) and keeps the rows in the SheetRows given: the
// first sheet's, then those of each later sheet whose first row holds the same titles (a list our
// own export ran on into the next sheet), its title row left out. A later sheet with other titles
// is left out and named in the rows' leftOutSheets().
class XlsAnswerParser : public HelperAnswerParser
{
public:
    explicit XlsAnswerParser(SheetRows &rows);

    // After Finished: None when the sheet was read whole.
    XlsRefusal refusal() const { return m_refusal; }

private:
    Step readFrame(QDataStream &in) override;
    Step readRow(QDataStream &in);

    Step readSheet(QDataStream &in);

    SheetRows &m_rows;
    quint32 m_lastRow = 0;
    // Sheets begun so far; rows before any sheet frame belong to the first.
    int m_sheets = 0;
    QString m_sheetName;
    // Whether the current later sheet continues the first; decided by its first row.
    bool m_sheetContinues = true;
    QList<XlsCell> m_titles;
    XlsRefusal m_refusal = XlsRefusal::None;
};

} // namespace vanteo

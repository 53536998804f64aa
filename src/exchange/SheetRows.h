#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace vanteo {

// What a reader may unpack a file into, in bytes, beyond the file's own size: a text stored once
// may stand in many cells, and texts are held as UTF-16, but a small file never stands for
// gigabytes. The .xls reader's answer and the .xlsx reader's rows keep to the same rule.
inline constexpr qint64 UnpackedBytesBase = qint64(16) << 20;
inline constexpr qint64 UnpackedBytesPerFileByte = 32;
inline qint64 UnpackedBytesLimit(qint64 fileSize)
{
    return UnpackedBytesBase + UnpackedBytesPerFileByte * std::max<qint64>(fileSize, 0);
}

// The non-empty rows of one sheet as a reader found them, each with its number in the sheet
// (the first row being 1), followed by those of any later sheets that continue it (a workbook
// whose list runs on past a sheet's last row). All cell texts sit in one buffer, so 100,000 rows of 29 cells cost a
// few allocations instead of millions of small strings.
class SheetRows
{
public:
    // Rows without any non-empty cell are dropped, unless kept (a table copied row for row).
    explicit SheetRows(bool keepEmptyRows = false) : m_keepEmptyRows(keepEmptyRows) {}

    // Room for this many UTF-16 units of cell text and this many cells (empty ones between
    // others included), when a reader knows about how many: the buffers then grow without being
    // copied again and again. Room never used costs no memory.
    void reserve(qsizetype textUnits, qsizetype cells)
    {
        m_text.reserve(textUnits);
        m_cellEnds.reserve(size_t(cells));
    }
    // Holds at most this many bytes of cells: their texts as UTF-16 and the place of each cell,
    // the empty ones between others included. A cell that would go beyond is left out and
    // full() turns true, for the reader to refuse the file.
    void limitBytes(qint64 bytes) { m_maxBytes = bytes; }
    bool full() const { return m_full; }
    // The bytes still free under the limit.
    qint64 room() const { return m_maxBytes - bytesWith(m_cellEnds.size(), 0); }

    // Starts a row; cells then come left to right.
    void startRow(qint64 sheetRowNumber);
    // Sets a cell of the current row; columns must grow, the cells skipped stay empty.
    // lostDigits marks a number cell whose text cannot be what was typed (NumberCellLostDigits).
    void setCell(int column, QStringView text, bool lostDigits = false);
    // The same for a text given as well-formed UTF-8, decoded straight into the rows.
    void setUtf8Cell(int column, QByteArrayView utf8);
    // Drops a trailing row without any non-empty cell.
    void finish();

    // The rows that follow come from a later sheet that continues the first.
    void startSheet(const QString &name);
    // The name of the later sheet a row comes from; empty for a row of the first sheet.
    QString sheetName(int row) const;
    // A later sheet whose titles differ from the first's: its rows are not here.
    void leaveOutSheet(const QString &name) { m_leftOutSheets.append(name); }
    const QStringList &leftOutSheets() const { return m_leftOutSheets; }

    int rowCount() const { return int(m_rowNumbers.size()); }
    qint64 sheetRowNumber(int row) const { return m_rowNumbers[size_t(row)]; }
    int cellCount(int row) const;
    // Empty beyond the row's last cell.
    QStringView cell(int row, int column) const;
    bool lostDigits(int row, int column) const;

private:
    void dropEmptyCurrentRow();
    // Makes the column the next cell of the current row, of at most textUnits UTF-16 units;
    // false when the cell is to be left out.
    bool startCell(int column, qsizetype textUnits);
    qint64 bytesWith(size_t cells, qsizetype moreTextUnits) const
    {
        return qint64(cells) * qint64(sizeof(qsizetype)) + (qint64(m_text.size()) + moreTextUnits) * qint64(sizeof(char16_t));
    }
    void endCell();

    QString m_text;
    std::vector<qsizetype> m_cellEnds;
    // The cells (indexes into m_cellEnds, rising) marked by setCell's lostDigits; rare.
    std::vector<qsizetype> m_lostDigitCells;
    // Where each row's cells start in m_cellEnds.
    std::vector<qsizetype> m_rowStarts;
    std::vector<qint64> m_rowNumbers;
    // Where each continuing sheet's rows start, with its name.
    std::vector<std::pair<qsizetype, QString>> m_sheetStarts;
    QStringList m_leftOutSheets;
    bool m_keepEmptyRows;
    bool m_currentHasText = false;
    qint64 m_maxBytes = std::numeric_limits<qint64>::max();
    bool m_full = false;
};

} // namespace vanteo

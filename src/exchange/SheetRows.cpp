/*
 * Packs a sheet's rows into flat buffers. All cell texts sit one after another in m_text,
 * m_cellEnds holds each cell's end offset (a cell starts where the one before it ends), and
 * m_rowStarts holds each row's first index into m_cellEnds. A reader calls startRow, then setCell
 * or setUtf8Cell in rising column order, and startSheet between sheets. It must call finish after
 * the last row, because a row without text is only dropped when the next row or sheet starts or at
 * finish.
 */
#include "exchange/SheetRows.h"

#include "exchange/CellText.h"

#include <algorithm>

namespace vanteo {

void SheetRows::dropEmptyCurrentRow()
{
    if (m_keepEmptyRows || m_rowNumbers.empty() || m_currentHasText)
        return;
    // Cuts every buffer back to where the current row began, including its lost-digit marks and
    // its text.
    m_cellEnds.resize(size_t(m_rowStarts.back()));
    while (!m_lostDigitCells.empty() && m_lostDigitCells.back() >= m_rowStarts.back())
        m_lostDigitCells.pop_back();
    m_text.truncate(m_cellEnds.empty() ? 0 : m_cellEnds.back());
    m_rowStarts.pop_back();
    m_rowNumbers.pop_back();
}

void SheetRows::startRow(qint64 sheetRowNumber)
{
    dropEmptyCurrentRow();
    m_rowStarts.push_back(qsizetype(m_cellEnds.size()));
    m_rowNumbers.push_back(sheetRowNumber);
    m_currentHasText = false;
}

bool SheetRows::startCell(int column, qsizetype textUnits)
{
    // Empty text is never stored, since a missing cell reads as empty anyway; once full, every
    // later cell is refused.
    if (m_rowNumbers.empty() || textUnits == 0 || m_full)
        return false;
    // Example: a row starting at index 58 puts column 3 at 61; if m_cellEnds already holds 62
    // entries, column 3 was set earlier and this value is refused.
    const size_t wanted = size_t(m_rowStarts.back()) + size_t(column);
    if (wanted < m_cellEnds.size())
        return false; // out of order: the first value of a column stands
    // Counts the filler cells and the new text before anything changes, so a refused cell leaves
    // the rows untouched.
    if (bytesWith(wanted + 1, textUnits) > m_maxBytes) {
        m_full = true;
        return false;
    }
    // Skipped cells end where the text ends now, so they hold nothing.
    m_cellEnds.resize(wanted, m_text.size());
    return true;
}

void SheetRows::endCell()
{
    m_cellEnds.push_back(m_text.size());
    m_currentHasText = true;
}

void SheetRows::setCell(int column, QStringView text, bool lostDigits)
{
    if (!startCell(column, text.size()))
        return;
    // m_cellEnds.size() is this cell's index before endCell runs; indexes only rise, which keeps
    // lostDigits' binary search valid.
    if (lostDigits)
        m_lostDigitCells.push_back(qsizetype(m_cellEnds.size()));
    m_text.append(text);
    endCell();
}

void SheetRows::setUtf8Cell(int column, QByteArrayView utf8)
{
    // Never more UTF-16 units than UTF-8 bytes.
    if (!startCell(column, utf8.size()))
        return;
    AppendUtf8(m_text, utf8);
    endCell();
}

void SheetRows::startSheet(const QString &name)
{
    dropEmptyCurrentRow();
    m_currentHasText = true; // the row before stays as it is
    // The new sheet starts at the current row count, the index its first row will get.
    m_sheetStarts.emplace_back(qsizetype(m_rowNumbers.size()), name);
}

QString SheetRows::sheetName(int row) const
{
    // Example: with sheets starting at rows 100 ("B") and 250 ("C"), row 99 gets an empty name,
    // row 100 "B" and row 300 "C".
    const auto after = std::upper_bound(m_sheetStarts.cbegin(), m_sheetStarts.cend(), qsizetype(row),
                                        [](qsizetype r, const auto &start) { return r < start.first; });
    return after == m_sheetStarts.cbegin() ? QString() : std::prev(after)->second;
}

void SheetRows::finish()
{
    dropEmptyCurrentRow();
}

int SheetRows::cellCount(int row) const
{
    // The last row's cells run to the end of m_cellEnds.
    const size_t next = size_t(row) + 1 < m_rowStarts.size() ? size_t(m_rowStarts[size_t(row) + 1]) : m_cellEnds.size();
    return int(qsizetype(next) - m_rowStarts[size_t(row)]);
}

QStringView SheetRows::cell(int row, int column) const
{
    if (column < 0 || column >= cellCount(row))
        return {};
    const size_t index = size_t(m_rowStarts[size_t(row)]) + size_t(column);
    const qsizetype start = index == 0 ? 0 : m_cellEnds[index - 1];
    return QStringView(m_text).mid(start, m_cellEnds[index] - start);
}

bool SheetRows::lostDigits(int row, int column) const
{
    if (m_lostDigitCells.empty() || column < 0 || column >= cellCount(row))
        return false;
    const qsizetype index = m_rowStarts[size_t(row)] + column;
    return std::binary_search(m_lostDigitCells.begin(), m_lostDigitCells.end(), index);
}

} // namespace vanteo

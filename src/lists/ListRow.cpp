/*
 * Keeps a row's cells back to back in m_text, with m_ends holding each cell's end offset. For
 * example, cells "ab", "", "cde" give the text "abcde" and the ends 2, 2, 5, so cell 2 is the span
 * from 2 to 5.
 */
#include "lists/ListRow.h"

namespace vanteo {

QStringView ListRow::cell(int column) const
{
    if (column < 0 || column >= size())
        return {};
    const int begin = column == 0 ? 0 : m_ends[column - 1];
    return QStringView(m_text).mid(begin, m_ends[column] - begin);
}

void ListRow::append(QStringView text)
{
    m_text.append(text);
    m_ends.push_back(int(m_text.size()));
}

void ListRow::setCell(int column, QStringView text)
{
    while (size() <= column)
        append({});
    const int begin = column == 0 ? 0 : m_ends[column - 1];
    // Every end from the replaced cell onward shifts by the change in length.
    const int delta = int(text.size()) - (m_ends[column] - begin);
    m_text.replace(begin, m_ends[column] - begin, text.toString());
    for (std::size_t i = column; i < m_ends.size(); ++i)
        m_ends[i] += delta;
}

int ListRow::cellImage(int column) const
{
    return column >= 0 && std::size_t(column) < cellImages.size() ? cellImages[column] : -1;
}

} // namespace vanteo

#include "data/SnapshotRows.h"

#include "data/Conversions.h"
#include "data/LargeBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vanteo {

namespace {

// A page of text for the snapshot. Past its first page a snapshot is a large one, and its pages
// then lie in huge pages: faults were a tenth of reading a large register. A small select keeps
// touching only what it fills.
char16_t *newTextPage(std::size_t units, bool large)
{
    std::size_t bytes = units * sizeof(char16_t);
    void *page = large ? AllocateLargeBlock(bytes) : std::malloc(bytes);
    if (!page)
        throw std::bad_alloc();
    return static_cast<char16_t *>(page);
}

} // namespace

void SnapshotRows::PageRelease::operator()(char16_t *page) const
{
    std::free(page);
}

SnapshotRows::SnapshotRows(QStringList fieldNames)
    : m_fieldNames(std::move(fieldNames)), m_sums(std::size_t(m_fieldNames.size()), 0)
{
}

QStringView SnapshotRows::value(int row, int field) const
{
    if (row < 0 || row >= m_rowCount || field < 0 || field >= fieldCount())
        return {};
    const RowStart start = m_rowStarts[std::size_t(row)];
    const char16_t *text = m_pages[start.page].get() + start.begin;
    if (start.wide) {
        const auto wide = std::lower_bound(m_wideEnds.begin(), m_wideEnds.end(), row,
                                           [](const auto &entry, int r) { return entry.first < r; });
        const std::vector<quint32> &ends = wide->second;
        const quint32 begin = field == 0 ? 0 : ends[std::size_t(field) - 1];
        return QStringView(text + begin, qsizetype(ends[std::size_t(field)] - begin));
    }
    const std::size_t slot = std::size_t(row) * std::size_t(fieldCount()) + std::size_t(field);
    const quint16 begin = field == 0 ? 0 : m_ends[slot - 1];
    return QStringView(text + begin, qsizetype(m_ends[slot] - begin));
}

char16_t *SnapshotRows::beginRow(qsizetype room)
{
    // A row never straddles two pages, so each value is one view; a row larger than a page gets
    // a page of its own size. Pages are never grown, so nothing read so far moves.
    if (m_pages.empty() || m_pageUsed + room > m_pageSize) {
        m_pageSize = std::max(TextPageSize, room);
        m_pages.emplace_back(newTextPage(std::size_t(m_pageSize), !m_pages.empty()));
        m_pageUsed = 0;
    }
    m_rowWide = room > NarrowRowLimit;
    m_rowStarts.push_back({quint32(m_pages.size() - 1), quint32(m_rowWide), quint32(m_pageUsed)});
    if (m_rowWide)
        m_wideEnds.emplace_back(m_rowCount, std::vector<quint32>());
    m_rowText = m_pages.back().get() + m_pageUsed;
    m_rowEnd = m_rowText;
    m_valuesInRow = 0;
    return m_rowText;
}

void SnapshotRows::endValue(const char16_t *end)
{
    if (m_valuesInRow >= fieldCount())
        return; // more values than fields: the extra ones are not kept
    const auto offset = quint32(end - m_rowText);
    if (m_rowWide)
        m_wideEnds.back().second.push_back(offset);
    // A wide row keeps its slots here too (unused), so that every row's are found by its number.
    m_ends.push_back(m_rowWide ? 0 : quint16(offset));
    m_rowEnd = const_cast<char16_t *>(end);
    ++m_valuesInRow;
}

void SnapshotRows::appendValue(QStringView text)
{
    // An empty value may have no characters at all (a null pointer), which memcpy must not see.
    if (!text.isEmpty())
        std::memcpy(m_rowEnd, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
    endValue(m_rowEnd + text.size());
}

void SnapshotRows::endRow()
{
    // A row given fewer values than the fields has empty ones at its end.
    while (m_valuesInRow < fieldCount())
        endValue(m_rowEnd);
    m_pageUsed = m_rowEnd - m_pages.back().get();
    ++m_rowCount;
    for (int field : m_summedFields)
        m_sums[std::size_t(field)] += TextToInt(value(m_rowCount - 1, field));
}

void SnapshotRows::sumFields(const std::vector<int> &fields)
{
    for (int field : fields) {
        if (field < 0 || field >= fieldCount()
            || std::find(m_summedFields.begin(), m_summedFields.end(), field) != m_summedFields.end())
            continue;
        m_summedFields.push_back(field);
        // Rows read before the field was asked for are counted now.
        for (int row = 0; row < m_rowCount; ++row)
            m_sums[std::size_t(field)] += TextToInt(value(row, field));
    }
}

qint64 SnapshotRows::fieldSum(int field) const
{
    return field >= 0 && field < fieldCount() ? m_sums[std::size_t(field)] : 0;
}

} // namespace vanteo

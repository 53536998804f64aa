#include "data/SnapshotRows.h"

#include "data/Conversions.h"
#include "data/LargeBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vanteo {

namespace {

// A page of text for the snapshot. The first page is small, enough for a query's few rows;
// past it a snapshot is a large one, and its pages then lie in huge pages: faults were a tenth
// of reading a large register, and a first page of 2 MB filled 4 KB at a time still cost about
// a hundred more.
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

quint32 SnapshotRows::endOf(const char16_t *row, bool wide, int field) const
{
    if (!wide)
        return row[field];
    // Two units, not aligned for a 32-bit read.
    quint32 end = 0;
    std::memcpy(&end, row + 2 * field, sizeof end);
    return end;
}

QStringView SnapshotRows::value(int row, int field) const
{
    if (row < 0 || row >= m_rowCount || field < 0 || field >= fieldCount())
        return {};
    const RowStart start = rowStart(row);
    const char16_t *ends = m_pages[start.page].get() + start.begin;
    const char16_t *text = ends + endsUnits(start.wide);
    const quint32 begin = field == 0 ? 0 : endOf(ends, start.wide, field - 1);
    return QStringView(text + begin, qsizetype(endOf(ends, start.wide, field) - begin));
}

void SnapshotRows::rowValues(int row, QStringView *values) const
{
    if (row < 0 || row >= m_rowCount) {
        std::fill_n(values, fieldCount(), QStringView());
        return;
    }
    const RowStart start = rowStart(row);
    const char16_t *ends = m_pages[start.page].get() + start.begin;
    const char16_t *text = ends + endsUnits(start.wide);
    const auto fill = [&](auto endOfField) {
        quint32 begin = 0;
        for (int field = 0; field < fieldCount(); ++field) {
            const quint32 valueEnd = endOfField(field);
            values[field] = QStringView(text + begin, qsizetype(valueEnd - begin));
            begin = valueEnd;
        }
    };
    // Apart, so that the loop over a narrow row (nearly every row) has no test per value.
    if (start.wide)
        fill([&](int field) { return endOf(ends, true, field); });
    else
        fill([&](int field) { return quint32(ends[field]); });
}

char16_t *SnapshotRows::beginRow(qsizetype room)
{
    // A row never straddles two pages, so each value is one view; a row larger than a page gets
    // a page of its own size. Pages are never grown, so nothing read so far moves.
    m_rowWide = room > NarrowRowLimit;
    const qsizetype units = endsUnits(m_rowWide) + room;
    if (m_pages.empty() || m_pageUsed + units > m_pageSize) {
        const bool first = m_pages.empty();
        m_pageSize = std::max(first ? FirstTextPageSize : TextPageSize, units);
        m_pages.emplace_back(newTextPage(std::size_t(m_pageSize), !first));
        m_pageUsed = 0;
    }
    if (m_rowCount % RowStartsPerBlock == 0 && std::size_t(m_rowCount / RowStartsPerBlock) == m_rowStarts.size())
        m_rowStarts.push_back(std::make_unique_for_overwrite<RowStart[]>(std::size_t(RowStartsPerBlock)));
    m_rowStarts.back()[std::size_t(m_rowCount % RowStartsPerBlock)] = {quint32(m_pages.size() - 1), quint32(m_rowWide), quint32(m_pageUsed)};
    m_rowEnds = m_pages.back().get() + m_pageUsed;
    m_rowText = m_rowEnds + endsUnits(m_rowWide);
    m_rowEnd = m_rowText;
    m_valuesInRow = 0;
    return m_rowText;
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

#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace vanteo {

// An array in fixed-size pages: growing it never moves what it holds, so views into it stay
// valid and a million rows cost no copying while they are read.
template <typename T, int PageBits = 14>
class PagedArray
{
public:
    static constexpr std::size_t PageSize = std::size_t(1) << PageBits;

    std::size_t size() const { return m_size; }
    const T &operator[](std::size_t i) const { return m_pages[i >> PageBits][i & (PageSize - 1)]; }
    T &operator[](std::size_t i) { return m_pages[i >> PageBits][i & (PageSize - 1)]; }
    void push_back(const T &value)
    {
        if ((m_size & (PageSize - 1)) == 0 && (m_size >> PageBits) == m_pages.size())
            m_pages.push_back(std::make_unique_for_overwrite<T[]>(PageSize));
        (*this)[m_size++] = value;
    }
    void pop_back() { --m_size; }

private:
    std::vector<std::unique_ptr<T[]>> m_pages;
    std::size_t m_size = 0;
};

// The rows of a select as text, the one copy the program keeps of them: values lie in large
// pages of UTF-16 text, each row whole within one page, with the end of every value beside.
// Engines fill it a row at a time (beginRow, the values, endRow); the lists show it as it
// stands, also while it is still being read.
class SnapshotRows
{
public:
    enum class State { Reading, Done, Failed, Stopped };

    explicit SnapshotRows(QStringList fieldNames = {});

    const QStringList &fieldNames() const { return m_fieldNames; }
    int fieldCount() const { return int(m_fieldNames.size()); }
    int rowCount() const { return m_rowCount; }
    // Empty for NULL, out of range, or a row not read yet.
    QStringView value(int row, int field) const;

    // Filling. room is the most UTF-16 units the row's values take together; the values are
    // then written at the pointer returned, each closed with endValue() at its end (or given
    // whole to appendValue()), and the row closed with endRow().
    char16_t *beginRow(qsizetype room);
    void endValue(const char16_t *end);
    void appendValue(QStringView text);
    void endRow();

    // Fields whose values are added up, as whole numbers read the way the register reads them
    // (TextToInt), while the rows are filled: status-bar totals without a second pass. Rows
    // already read are added when a field is first asked for.
    void sumFields(const std::vector<int> &fields);
    qint64 fieldSum(int field) const;

    State state() const { return m_state; }
    void setState(State state) { m_state = state; }
    bool isFinished() const { return m_state != State::Reading; }

private:
    // Where a row's text begins; a wide row (longer than a 16-bit end can reach) keeps its
    // ends in m_wideEnds instead.
    struct RowStart
    {
        quint32 page : 31;
        quint32 wide : 1;
        quint32 begin;
    };
    static constexpr qsizetype TextPageSize = qsizetype(1) << 20;
    static constexpr qsizetype NarrowRowLimit = 0xFFFF;

    QStringList m_fieldNames;
    int m_rowCount = 0;
    struct PageRelease
    {
        void operator()(char16_t *page) const;
    };
    std::vector<std::unique_ptr<char16_t[], PageRelease>> m_pages;
    qsizetype m_pageSize = 0;
    qsizetype m_pageUsed = 0;
    char16_t *m_rowText = nullptr;  // the start of the row being filled
    char16_t *m_rowEnd = nullptr;   // the end of its values so far
    bool m_rowWide = false;
    int m_valuesInRow = 0;
    PagedArray<RowStart> m_rowStarts;
    // The end of every value, in units from its row's start: half the room of page offsets,
    // which at a million rows is 60 MB less to fill and keep.
    PagedArray<quint16, 15> m_ends;
    std::vector<std::pair<int, std::vector<quint32>>> m_wideEnds;  // by row, in row order
    std::vector<qint64> m_sums;  // per field; 0 for fields not summed
    std::vector<int> m_summedFields;
    State m_state = State::Reading;
};

} // namespace vanteo

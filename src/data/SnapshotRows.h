#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstring>
#include <memory>
#include <vector>

namespace vanteo {

// The rows of a select as text, the one copy the program keeps of them: rows lie in large pages,
// each row whole within one page as the ends of its values followed by their UTF-16 text.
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
    // Every value of a row at once, fieldCount() of them, into values.
    void rowValues(int row, QStringView *values) const;

    // Filling. room is the most UTF-16 units the row's values take together; the values are
    // then written at the pointer returned, each closed with endValue() at its end (or given
    // whole to appendValue()), and the row closed with endRow().
    char16_t *beginRow(qsizetype room);
    // Inline: it is called for every value read.
    void endValue(const char16_t *end)
    {
        if (m_valuesInRow >= fieldCount())
            return; // more values than fields: the extra ones are not kept
        const auto offset = quint32(end - m_rowText);
        if (m_rowWide)
            std::memcpy(m_rowEnds + 2 * m_valuesInRow, &offset, sizeof offset);
        else
            m_rowEnds[m_valuesInRow] = char16_t(offset);
        m_rowEnd = const_cast<char16_t *>(end);
        ++m_valuesInRow;
    }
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
    // Where a row begins. A narrow row keeps each value's end as 16 bits, a wide one (longer than
    // 16 bits reach) as 32 bits; ends count units from the start of the row's text.
    struct RowStart
    {
        quint32 page : 31;
        quint32 wide : 1;
        quint32 begin;
    };
    static constexpr qsizetype TextPageSize = qsizetype(1) << 20;
    static constexpr qsizetype FirstTextPageSize = qsizetype(1) << 15;
    static constexpr qsizetype NarrowRowLimit = 0xFFFF;
    static constexpr qsizetype RowStartsPerBlock = qsizetype(1) << 14;

    // The units a row's ends take before its text.
    qsizetype endsUnits(bool wide) const { return qsizetype(fieldCount()) * (wide ? 2 : 1); }
    RowStart rowStart(int row) const { return m_rowStarts[std::size_t(row) / RowStartsPerBlock][std::size_t(row) % RowStartsPerBlock]; }
    quint32 endOf(const char16_t *row, bool wide, int field) const;

    QStringList m_fieldNames;
    int m_rowCount = 0;
    struct PageRelease
    {
        void operator()(char16_t *page) const;
    };
    std::vector<std::unique_ptr<char16_t[], PageRelease>> m_pages;
    qsizetype m_pageSize = 0;
    qsizetype m_pageUsed = 0;
    char16_t *m_rowEnds = nullptr;  // the ends of the row being filled
    char16_t *m_rowText = nullptr;  // its text
    char16_t *m_rowEnd = nullptr;   // the end of its values so far
    bool m_rowWide = false;
    int m_valuesInRow = 0;
    // In blocks that never move, so growing costs no copying at a million rows.
    std::vector<std::unique_ptr<RowStart[]>> m_rowStarts;
    std::vector<qint64> m_sums;  // per field; 0 for fields not summed
    std::vector<int> m_summedFields;
    State m_state = State::Reading;
};

} // namespace vanteo

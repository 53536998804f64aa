#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <vector>

namespace vanteo {

class RecordListView;

// The keys a column sorts by, all in one buffer: a cell's key is its text without leading and
// trailing ASCII and full-width spaces, as upper-cased GBK bytes. Two keys compare as unsigned
// byte strings.
class SortKeys
{
public:
    explicit SortKeys(int expected = 0);
    void append(QStringView cellText);
    int size() const { return int(m_ends.size()); }
    QByteArrayView key(int index) const;

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_ends;
};

// The order the lists' column sort puts rows in: row k of the result is source row order[k].
// Keys are placed one by one, in row order, into an ascending sequence by a binary insertion
// that stops at the first equal key it probes; ties therefore come out in a fixed but not stable
// order (a key equal to the first placed so far goes in front of it, one equal to the last goes
// behind it). Descending is the ascending order read backwards, ties included.
// O(n log^2 n): 100,000 keys take milliseconds.
std::vector<int> SortedRowOrder(const SortKeys &keys, bool ascending);

// Reorders the rows of the view's list by the texts of one column. Each row moves whole: texts,
// item value, state image and cell images (a row without an image never takes over the image of
// the position it lands on). The selected row (whose item
// value becomes 1 when it was 0) stays selected wherever it lands and is scrolled into view. Lists of 0 or 1 rows are left as they are.
void SortListByColumn(RecordListView &view, int column, bool ascending);

} // namespace vanteo

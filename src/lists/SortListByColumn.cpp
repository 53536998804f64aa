#include "lists/SortListByColumn.h"

#include "data/Gbk.h"
#include "data/TrimmedView.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"

#include <QScrollBar>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <numeric>

namespace vanteo {

namespace {

int compareKeys(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    if (common > 0) {
        if (const int c = std::memcmp(a.data(), b.data(), std::size_t(common)))
            return c;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == QChar(0x3000);
}

QStringView withoutBlanks(QStringView text)
{
    return TrimmedView(text, isBlank);
}

// Counts per slot (a Fenwick tree): add to one slot, and find the slot that holds the k-th
// counted item, each in O(log size).
class CountTree
{
public:
    CountTree(int size, int initial) : m_tree(std::size_t(size) + 1, 0)
    {
        // With every slot at the same count, node i covers lowbit(i) slots.
        for (int i = 1; i <= size; ++i)
            m_tree[std::size_t(i)] = initial * (i & -i);
        m_top = size > 0 ? int(std::bit_floor(unsigned(size))) : 0;
    }

    void add(int slot, int delta)
    {
        for (std::size_t i = std::size_t(slot) + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }

    // The slot of the k-th item (1 <= k <= total).
    int find(int k) const
    {
        int pos = 0;
        for (int step = m_top; step > 0; step >>= 1) {
            const int next = pos + step;
            if (std::size_t(next) < m_tree.size() && m_tree[std::size_t(next)] < k) {
                pos = next;
                k -= m_tree[std::size_t(next)];
            }
        }
        return pos;
    }

private:
    std::vector<int> m_tree;
    int m_top = 0;
};

} // namespace

SortKeys::SortKeys(int expected)
{
    m_ends.reserve(std::size_t(std::max(expected, 0)));
    m_bytes.reserve(qsizetype(std::max(expected, 0)) * 8);
}

void SortKeys::append(QStringView cellText)
{
    AppendGbkUpperKey(withoutBlanks(cellText), m_bytes);
    m_ends.push_back(m_bytes.size());
}

QByteArrayView SortKeys::key(int index) const
{
    const qsizetype begin = index == 0 ? 0 : m_ends[std::size_t(index) - 1];
    return QByteArrayView(m_bytes.constData() + begin, m_ends[std::size_t(index)] - begin);
}

std::vector<int> SortedRowOrder(const SortKeys &keys, bool ascending)
{
    const int n = keys.size();

    // The insertion only ever asks how two keys compare, so each key is replaced by the rank of
    // its value among the distinct values.
    std::vector<int> byKey(std::size_t(n), 0);
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), [&keys](int a, int b) {
        return compareKeys(keys.key(a), keys.key(b)) < 0;
    });
    std::vector<int> rank(std::size_t(n), 0);
    int ranks = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && compareKeys(keys.key(byKey[i - 1]), keys.key(byKey[i])) != 0)
            ++ranks;
        rank[std::size_t(byKey[i])] = ranks;
    }
    if (n > 0)
        ++ranks;

    // Replay the insertions, recording each key's 1-based position at the time it was placed.
    // The sequence placed so far is always in ascending order, so the key at a position is the
    // rank at which the running count of placed keys per rank reaches that position: the
    // binary search probes the same keys as on the sequence itself.
    CountTree placed(ranks, 0);
    std::vector<int> position(std::size_t(n), 0);
    int lowest = INT_MAX;
    int highest = INT_MIN;
    for (int r = 0; r < n; ++r) {
        const int x = rank[std::size_t(r)];
        int p = 0;
        if (r == 0 || x >= highest) {
            p = r + 1;
        } else if (x <= lowest) {
            p = 1;
        } else {
            int lo = 1;
            int hi = r;
            while (lo < hi - 1) {
                const int mid = (lo + hi) / 2;
                const int atMid = placed.find(mid);
                if (x == atMid) {
                    lo = mid;
                    break;
                }
                if (x < atMid)
                    hi = mid;
                else
                    lo = mid;
            }
            p = lo + 1;
        }
        position[std::size_t(r)] = p;
        placed.add(x, 1);
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
    }

    // Undo the insertions last to first: the key placed last sits at its position among all
    // final places, and each earlier key at its position among the places the later keys left.
    CountTree open(n, 1);
    std::vector<int> order(std::size_t(n), 0);
    for (int r = n - 1; r >= 0; --r) {
        const int slot = open.find(position[std::size_t(r)]);
        open.add(slot, -1);
        order[std::size_t(ascending ? slot : n - 1 - slot)] = r;
    }
    return order;
}

void SortListByColumn(RecordListView &view, int column, bool ascending)
{
    RecordListModel *model = view.listModel();
    model->readAllRows();
    const int n = model->rowCount();
    if (n <= 1)
        return;

    // A selected row without an item value gets 1, as the list always did; the row itself is
    // found again through the new order, since earlier sorts may have left other 1s behind.
    const int selected = view.selectedRow();
    if (selected >= 0 && model->row(selected).itemValue == 0)
        model->setItemValue(selected, 1);

    SortKeys keys(n);
    for (int r = 0; r < n; ++r)
        keys.append(model->cell(r, column));
    const std::vector<int> order = SortedRowOrder(keys, ascending);

    // Every row is read before any is written; the view keeps its column widths (hidden columns
    // stay hidden) and its scroll position.
    view.clearSelection();
    model->reorderRows(order);
    view.showSortIndicator(column, ascending);

    if (selected < 0)
        return;
    const int row = int(std::find(order.begin(), order.end(), selected) - order.begin());
    // Only the rows scroll: the columns stay where the operator had them (selecting a row
    // scrolls its leftmost visible cell fully into view).
    QScrollBar *horizontal = view.horizontalScrollBar();
    const int left = horizontal->value();
    view.selectRow(row);
    view.scrollTo(model->index(row, 0));
    horizontal->setValue(left);
}

} // namespace vanteo

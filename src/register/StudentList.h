#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vanteo {

class RecordSet;
class RecordListModel;

// The columns of the trainee list: column k shows field k + 1 of the trainee table; the last
// column, "备注空", is always empty.
inline constexpr int StudentColumnCount = 30;
// The fee columns, which are also the fee fields' places among the 29 form texts.
inline constexpr int FeeColumn = 10;
inline constexpr int MiscFeeColumn = 25;
QStringList StudentColumnTitles();
QList<int> StudentColumnWidths();

// The register statistics of the rows on show.
struct RegisterStatistics
{
    int count = 0;
    int fee = 0;
    int misc = 0;
    // The rows are the whole register, not a query's.
    bool wholeRegister = false;
};

// Shows the trainee records of the open record set (every field, table order) in the list in
// place of what it showed: the rows read so far at once, the rest as the set reads them
// (readRest reads them all when the whole list is needed). A set that is not open empties the
// list.
void ShowStudentRows(RecordSet &records, RecordListModel &list, std::function<void()> readRest);
// The statistics of the rows the list was filled with, once they are all read: -1 as the
// count (and no sums) when the set did not open or its read broke off.
RegisterStatistics StudentStatistics(const RecordListModel &list);

// Adds two shown totals without overflowing: the result stops at the 32-bit limits.
int AddSaturated(int a, qint64 b);

} // namespace vanteo

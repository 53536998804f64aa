#pragma once

#include <QString>
#include <QStringList>

namespace vanteo {

class RecordSet;
class ReportListModel;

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
};

// Fills the list from the open record set of trainee records (every field, table order),
// replacing what it showed, then closes the set. A set that is not open leaves the list empty
// and gives its record count, -1, as the count.
RegisterStatistics FillStudentRows(RecordSet &records, ReportListModel &list);

// Adds two shown totals without overflowing: the result stops at the 32-bit limits.
int AddSaturated(int a, qint64 b);

} // namespace vanteo

/*
 * Builds the trainee list's column titles and widths from TraineeColumns, plus one trailing
 * column. ShowStudentRows fills a RecordListModel from the record set's snapshot and sums the two
 * fee fields during the same read. StudentStatistics reads the count and sums back once that
 * snapshot is done. AddSaturated clamps any sum to the int range.
 */
#include "register/StudentList.h"

#include "data/Conversions.h"
#include "data/RecordSet.h"
#include "data/TraineeColumns.h"
#include "lists/RecordListModel.h"

#include <limits>

namespace vanteo {

QStringList StudentColumnTitles()
{
    QStringList titles;
    for (const TraineeColumn &column : TraineeColumns())
        titles.append(column.listTitle);
    // The list's last column is an empty one that takes up the room left.
    return titles << QStringLiteral("备注空");
}

QList<int> StudentColumnWidths()
{
    QList<int> widths;
    for (const TraineeColumn &column : TraineeColumns())
        widths.append(column.listWidth);
    // The trailing empty column is 50 wide.
    return widths << 50;
}

int AddSaturated(int a, qint64 b)
{
    // The sum is taken in 64 bits before clamping. For example, 2147483000 + 1000 gives
    // 2147484000, which is above the int limit, so the result is 2147483647.
    const qint64 sum = qint64(a) + b;
    if (sum > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(sum);
}

void ShowStudentRows(RecordSet &records, RecordListModel &list, std::function<void()> readRest)
{
    const std::shared_ptr<SnapshotRows> snapshot = records.snapshot();
    if (!snapshot) {
        list.clear();
        return;
    }
    // The sums come from the same pass that reads the rows.
    snapshot->sumFields({FeeColumn + 1, MiscFeeColumn + 1});
    list.showSnapshot(snapshot, 1, 0, std::move(readRest));
}

RegisterStatistics StudentStatistics(const RecordListModel &list)
{
    RegisterStatistics statistics;
    const std::shared_ptr<const SnapshotRows> &snapshot = list.snapshot();
    // With no snapshot or a read that did not finish, the count is -1 and both sums stay 0.
    if (!snapshot || snapshot->state() != SnapshotRows::State::Done) {
        statistics.count = -1;
        return statistics;
    }
    statistics.count = snapshot->rowCount();
    statistics.fee = AddSaturated(0, snapshot->fieldSum(FeeColumn + 1));
    statistics.misc = AddSaturated(0, snapshot->fieldSum(MiscFeeColumn + 1));
    return statistics;
}

} // namespace vanteo

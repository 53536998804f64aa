#include "register/StudentList.h"

#include "data/Conversions.h"
#include "data/RecordSet.h"
#include "data/TraineeColumns.h"
#include "lists/ReportListModel.h"

#include <limits>
#include <vector>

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
    return widths << 50;
}

int AddSaturated(int a, qint64 b)
{
    const qint64 sum = qint64(a) + b;
    if (sum > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(sum);
}

RegisterStatistics FillStudentRows(RecordSet &records, ReportListModel &list)
{
    RegisterStatistics statistics;
    // The count is what the set reports, also -1 for a set that did not open; the loop runs
    // that many times rather than until the end of the set.
    const int n = records.recordCount();
    records.moveFirst();

    std::vector<ListRow> rows;
    rows.reserve(std::size_t(std::max(n, 0)));
    qint64 fee = 0, misc = 0;
    for (int i = 0; i < n; ++i) {
        ListRow row;
        row.recordId = records.fieldView(0).toLongLong();
        for (int k = 0; k < StudentColumnCount; ++k)
            row.append(records.fieldView(k + 1));
        fee += TextToInt(row.cell(FeeColumn));
        misc += TextToInt(row.cell(MiscFeeColumn));
        rows.push_back(std::move(row));
        records.moveNext();
    }
    records.close();
    list.setRows(std::move(rows));

    statistics.count = n;
    statistics.fee = AddSaturated(0, fee);
    statistics.misc = AddSaturated(0, misc);
    return statistics;
}

} // namespace vanteo

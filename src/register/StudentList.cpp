#include "register/StudentList.h"

#include "data/Conversions.h"
#include "data/RecordSet.h"
#include "lists/ReportListModel.h"

#include <limits>
#include <vector>

namespace vanteo {

QStringList StudentColumnTitles()
{
    return {
        QStringLiteral("学员编号"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("车型"),
        QStringLiteral("身份证号码"), QStringLiteral("初补考"), QStringLiteral("是否增驾"), QStringLiteral("联系电话"),
        QStringLiteral("登记日期"), QStringLiteral("交费日期"), QStringLiteral("交费金额"), QStringLiteral("住址"),
        QStringLiteral("暂住证办理"), QStringLiteral("暂住证编号"), QStringLiteral("科目1预约时间"),
        QStringLiteral("科目1合格时间"), QStringLiteral("出证时间"), QStringLiteral("桩考预约时间"),
        QStringLiteral("桩考合格时间"), QStringLiteral("教练员"), QStringLiteral("场地预约时间"),
        QStringLiteral("场地合格时间"), QStringLiteral("招生员"), QStringLiteral("路考预约时间"),
        QStringLiteral("路考合格时间"), QStringLiteral("学杂费"), QStringLiteral("教练车牌"),
        QStringLiteral("准考证编号"), QStringLiteral("备注"), QStringLiteral("备注空"),
    };
}

QList<int> StudentColumnWidths()
{
    return {60, 60, 40, 40, 80, 60, 60, 60, 60, 60, 60, 100, 70, 50, 100,
            100, 50, 100, 100, 50, 100, 100, 50, 100, 100, 50, 60, 60, 100, 50};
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

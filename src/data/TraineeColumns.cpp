/*
 * Builds the register's trainee column table once, from a static array of name, list title, width,
 * length limit and date flag, and answers lookups by name over it. The list is made on the first
 * call of TraineeColumns and kept from then on. The name list and the index search both walk it in
 * table order.
 */
#include "data/TraineeColumns.h"

namespace vanteo {

const QList<TraineeColumn> &TraineeColumns()
{
    // A local static set by a lambda is built once, on the first call, and C++ makes that first
    // build thread-safe.
    static const QList<TraineeColumn> columns = [] {
        struct Row { const char *name; const char *title; int width; int maxLength; bool isDate; };
        // Row order is table order, and a row's position is the index TraineeColumnIndex returns.
        // Two names differ from their titles (身份证号, 出证日期). Only 备注 holds more than 50 characters,
        // and 11 rows are dates.
        static const Row rows[] = {
            {"学员编号", "学员编号", 60, 50, false},
            {"姓名", "姓名", 60, 50, false},
            {"性别", "性别", 40, 50, false},
            {"车型", "车型", 40, 50, false},
            {"身份证号", "身份证号码", 80, 50, false},
            {"初补考", "初补考", 60, 50, false},
            {"是否增驾", "是否增驾", 60, 50, false},
            {"联系电话", "联系电话", 60, 50, false},
            {"登记日期", "登记日期", 60, 50, true},
            {"交费日期", "交费日期", 60, 50, true},
            {"交费金额", "交费金额", 60, 50, false},
            {"住址", "住址", 100, 50, false},
            {"暂住证办理", "暂住证办理", 70, 50, false},
            {"暂住证编号", "暂住证编号", 50, 50, false},
            {"科目1预约时间", "科目1预约时间", 100, 50, true},
            {"科目1合格时间", "科目1合格时间", 100, 50, true},
            {"出证日期", "出证时间", 50, 50, true},
            {"桩考预约时间", "桩考预约时间", 100, 50, true},
            {"桩考合格时间", "桩考合格时间", 100, 50, true},
            {"教练员", "教练员", 50, 50, false},
            {"场地预约时间", "场地预约时间", 100, 50, true},
            {"场地合格时间", "场地合格时间", 100, 50, true},
            {"招生员", "招生员", 50, 50, false},
            {"路考预约时间", "路考预约时间", 100, 50, true},
            {"路考合格时间", "路考合格时间", 100, 50, true},
            {"学杂费", "学杂费", 50, 50, false},
            {"教练车牌", "教练车牌", 60, 50, false},
            {"准考证编号", "准考证编号", 60, 50, false},
            {"备注", "备注", 100, 255, false},
        };
        QList<TraineeColumn> list;
        for (const Row &row : rows)
            list.append({QString::fromUtf8(row.name), QString::fromUtf8(row.title), row.width, row.maxLength, row.isDate});
        return list;
    }();
    return columns;
}

QStringList TraineeColumnNames()
{
    // A fresh list is built on every call.
    QStringList names;
    for (const TraineeColumn &column : TraineeColumns())
        names.append(column.name);
    return names;
}

int TraineeColumnIndex(const QString &name)
{
    const QList<TraineeColumn> &columns = TraineeColumns();
    // A linear, case-sensitive search in which the first match wins. A name that is not there, the
    // empty one included, gives -1.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name == name)
            return i;
    }
    return -1;
}

} // namespace vanteo

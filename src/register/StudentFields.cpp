/*
 * Keeps the table of the 29 trainee fields, built once. Each entry's column name and length limit
 * are copied from TraineeColumns by position. The length check, the insert and update statements
 * and the field order they bind all come from this table, so its order must match TraineeColumns.
 */
#include "register/StudentFields.h"

#include "data/DatabaseConnection.h"
#include "data/TraineeColumns.h"
#include "insight/IdNumber.h"

namespace vanteo {

const QList<StudentField> &StudentFields()
{
    using K = StudentField::Kind;
    // The function-local static is built on the first call only, and C++ makes that first build
    // happen once even across threads.
    static const QList<StudentField> fields = [] {
        // Each entry gives the control's name, kind, label, form row and combo items; column and
        // maxLength keep their defaults here and are overwritten below.
        QList<StudentField> list = {
            {QStringLiteral("编辑框编号"), K::Edit, QStringLiteral("学员编号"), 1, {}},
            {QStringLiteral("编辑框姓名"), K::Edit, QStringLiteral("姓名"), 1, {}},
            {QStringLiteral("组合框性别"), K::Combo, QStringLiteral("性别"), 1, {QStringLiteral("男"), QStringLiteral("女")}},
            {QStringLiteral("组合框车型"), K::Combo, QStringLiteral("车型"), 1,
             {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("B1"), QStringLiteral("B2")}},
            {QStringLiteral("编辑框身份证号"), K::Edit, QStringLiteral("身份证号"), 2, {}},
            {QStringLiteral("组合框初补考"), K::Combo, QStringLiteral("初补考"), 2, {QStringLiteral("初考"), QStringLiteral("补考")}},
            {QStringLiteral("组合框是否增驾"), K::Combo, QStringLiteral("是否增驾"), 2, {QStringLiteral("是"), QStringLiteral("否")}},
            {QStringLiteral("编辑框联系电话"), K::Edit, QStringLiteral("联系电话"), 2, {}},
            {QStringLiteral("编辑框登记日期"), K::Date, QStringLiteral("登记日期"), 3, {}},
            {QStringLiteral("编辑框交费日期"), K::Date, QStringLiteral("交费日期"), 3, {}},
            {QStringLiteral("编辑框交费金额"), K::Edit, QStringLiteral("交费金额"), 3, {}},
            {QStringLiteral("编辑框住址"), K::Edit, QStringLiteral("住址"), 4, {}},
            {QStringLiteral("组合框暂住证办理"), K::Combo, QStringLiteral("暂住办理"), 4, {QStringLiteral("是"), QStringLiteral("否")}},
            {QStringLiteral("编辑框暂住证编号"), K::Edit, QStringLiteral("暂住证编号"), 4, {}},
            {QStringLiteral("编辑框科目1预约时间"), K::Date, QStringLiteral("科目1预约时间"), 5, {}},
            {QStringLiteral("编辑框科目1合格时间"), K::Date, QStringLiteral("科目1合格时间"), 5, {}},
            {QStringLiteral("编辑框出证日期"), K::Date, QStringLiteral("出证时间"), 5, {}},
            {QStringLiteral("编辑框桩考预约时间"), K::Date, QStringLiteral("桩考预约时间"), 6, {}},
            {QStringLiteral("编辑框桩考合格时间"), K::Date, QStringLiteral("桩考合格时间"), 6, {}},
            {QStringLiteral("编辑框教练员"), K::Edit, QStringLiteral("教练员"), 6, {}},
            {QStringLiteral("编辑框场地预约时间"), K::Date, QStringLiteral("场地预约时间"), 7, {}},
            {QStringLiteral("编辑框场地合格时间"), K::Date, QStringLiteral("场地合格时间"), 7, {}},
            {QStringLiteral("编辑框招生员"), K::Edit, QStringLiteral("招生员"), 7, {}},
            {QStringLiteral("编辑框路考预约时间"), K::Date, QStringLiteral("路考预约时间"), 8, {}},
            {QStringLiteral("编辑框路考合格时间"), K::Date, QStringLiteral("路考合格时间"), 8, {}},
            {QStringLiteral("编辑框学杂费"), K::Edit, QStringLiteral("学杂费"), 8, {}},
            {QStringLiteral("编辑框教练车牌"), K::Edit, QStringLiteral("教练车牌"), 9, {}},
            {QStringLiteral("编辑框准考证编号"), K::Edit, QStringLiteral("准考证编号"), 9, {}},
            {QStringLiteral("编辑框备注"), K::Remark, QStringLiteral("备注"), 10, {}},
        };
        // Names and limits come from the register's column table, in the same order.
        for (int i = 0; i < list.size(); ++i) {
            // The entry at index i takes the name and limit of the column at the same index.
            list[i].column = TraineeColumns()[i].name;
            list[i].maxLength = TraineeColumns()[i].maxLength;
        }
        return list;
    }();
    return fields;
}

std::optional<QString> OverlongFieldMessage(const QStringList &texts)
{
    const QList<StudentField> &fields = StudentFields();
    // The loop stops at the shorter list: missing texts are not checked and extra texts are
    // ignored.
    for (int i = 0; i < fields.size() && i < texts.size(); ++i) {
        // The register counts characters, so a character outside the BMP counts once.
        const qsizetype length = texts[i].toUcs4().size();
        // A 10-character limit allows 10 characters outside the BMP, although QString::size would
        // count 20.
        if (length > fields[i].maxLength)
            return QStringLiteral("%1最多%2个字，现在是%3个字，请改短后再保存.").arg(fields[i].label).arg(fields[i].maxLength).arg(length);
    }
    return std::nullopt;
}

QString InsertStudentStatement()
{
    QStringList columns, placeholders;
    for (const StudentField &field : StudentFields()) {
        columns.append(field.column);
        placeholders.append(QStringLiteral("?"));
    }
    // The statement names the 29 columns in field order, with one ? each: insert into 学员管理 (a, b,
    // …) values (?, ?, …).
    return QStringLiteral("insert into 学员管理 (%1) values (%2)").arg(columns.join(u", "), placeholders.join(u", "));
}

QString UpdateStudentStatement()
{
    QStringList assignments;
    // mid(1) skips the number field, leaving 28 assignments; the final ? is the record's 编号, a
    // different column from 学员编号.
    for (const StudentField &field : StudentFields().mid(1))
        assignments.append(field.column + QStringLiteral(" = ?"));
    return QStringLiteral("update 学员管理 set %1 where 编号 = ?").arg(assignments.join(u", "));
}

void EnsureTraineeIndexes(DatabaseConnection &connection)
{
    // "if not exists" makes repeated calls harmless; the execute results are not checked.
    connection.execute(QStringLiteral("create index if not exists 学员编号索引 on 学员管理 (学员编号)"));
    // This index is over the expression IdComparisonExpression returns rather than a plain column,
    // so it serves lookups written with that same expression.
    connection.execute(QStringLiteral("create index if not exists 身份证号索引 on 学员管理 (%1)").arg(IdComparisonExpression()));
}

} // namespace vanteo

#include "register/StudentChanges.h"

#include "data/Conversions.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "lists/ReportListModel.h"
#include "lists/ReportListView.h"
#include "register/StudentFields.h"
#include "register/StudentList.h"
#include "ui/MessageBox.h"
#include "ui/StatusParts.h"

namespace vanteo {

namespace {

QVariantList bound(const QStringList &texts)
{
    QVariantList values;
    for (const QString &text : texts)
        values.append(text.isNull() ? QStringLiteral("") : text); // an empty control stores empty text, not NULL
    return values;
}

ListRow listRow(const QStringList &texts)
{
    ListRow row;
    for (const QString &text : texts)
        row.append(text);
    row.append({}); // "备注空"
    return row;
}

void failed(QWidget *parent)
{
    MessageBox::show(parent, QStringLiteral("编辑失败！请重新检查数据！"), QStringLiteral("操作失败"), MessageBox::Icon::Information);
}

} // namespace

StudentChanges::StudentChanges(DatabaseConnection &connection, RecordSet &records, ReportListView &list, StatusParts &status)
    : m_connection(connection), m_records(records), m_list(list), m_status(status)
{
}

void StudentChanges::adjustStatistics(int count, qint64 fee, qint64 misc)
{
    auto adjust = [this](int part, qint64 delta) {
        m_status.setText(part, NumberToText(AddSaturated(TextToInt(m_status.text(part)), delta)));
    };
    adjust(StatusParts::TraineeCount, count);
    adjust(StatusParts::TrainingFeeTotal, fee);
    adjust(StatusParts::MiscFeeTotal, misc);
}

bool StudentChanges::numberTaken(const QString &number)
{
    // Exact text: no trimming, no case folding.
    m_records.open(QStringLiteral("select 学员编号 from 学员管理 where 学员编号 = ?"), RecordSet::Source::Statement, {number});
    const bool taken = m_records.recordCount() > 0;
    m_records.close();
    return taken;
}

bool StudentChanges::add(QWidget *parent, const QStringList &texts)
{
    const QString &number = texts.value(0);
    if (number.isEmpty()) {
        MessageBox::show(parent, QStringLiteral("编号不能为空!"), QStringLiteral("操作提示"));
        return false;
    }
    if (texts.value(1).isEmpty()) {
        MessageBox::show(parent, QStringLiteral("姓名不能为空!"), QStringLiteral("操作提示"));
        return false;
    }
    if (numberTaken(number)) {
        MessageBox::show(parent, QStringLiteral("该编号已经被占有,请重新输入编学员号."), QStringLiteral("学员编号重复"),
                         MessageBox::Icon::Information);
        return false;
    }
    m_connection.beginTransaction();
    if (!m_connection.execute(InsertStudentStatement(), bound(texts)) || !m_connection.commit()) {
        m_connection.rollback();
        failed(parent);
        return false;
    }
    MessageBox::show(parent, QStringLiteral("恭喜您,新增数据成功！"), QStringLiteral("操作成功"), MessageBox::Icon::Information);
    m_list.listModel()->appendRow(listRow(texts));
    adjustStatistics(1, TextToInt(texts.value(FeeColumn)), TextToInt(texts.value(MiscFeeColumn)));
    return true;
}

bool StudentChanges::modify(QWidget *parent, const QStringList &texts, int editRow)
{
    QVariantList values = bound(texts.mid(1));
    values.append(texts.value(0));
    m_connection.beginTransaction();
    if (!m_connection.execute(UpdateStudentStatement(), values) || !m_connection.commit()) {
        m_connection.rollback();
        failed(parent);
        return false;
    }
    MessageBox::show(parent, QStringLiteral("恭喜您,数据修改成功！"), QStringLiteral("操作成功"), MessageBox::Icon::Information);

    // A sort since the edit began may have moved the row: rewrite the row that shows the
    // number, so another trainee's row is never overwritten.
    ReportListModel &model = *m_list.listModel();
    int row = editRow;
    if (model.cell(row, 0) != texts.value(0)) {
        row = -1;
        for (int r = 0; r < model.rowCount() && row < 0; ++r) {
            if (model.cell(r, 0) == texts.value(0))
                row = r;
        }
    }
    if (row >= 0) {
        for (int c = 0; c < texts.size(); ++c)
            model.setCell(row, c, texts[c]);
        model.setCell(row, StudentColumnCount - 1, QString());
    }
    return true;
}

bool StudentChanges::deleteSelected(QWidget *parent)
{
    const int row = m_list.selectedRow();
    if (row < 0) {
        MessageBox::show(parent, QStringLiteral("请选中需要删除的学员."));
        return false;
    }
    ReportListModel &model = *m_list.listModel();
    const QString number = model.cellText(row, 0);
    if (MessageBox::show(parent, QStringLiteral("确认真的删除此条记录吗?"), QStringLiteral("删除用户"), MessageBox::Icon::None,
                         MessageBox::Buttons::OkCancel)
        != MessageBox::Answer::Ok)
        return false;
    if (!m_connection.execute(QStringLiteral("delete from 学员管理 where 学员编号 = ?"), {number})) {
        MessageBox::show(parent, QStringLiteral("删除失败."), QStringLiteral("操作提示!"), MessageBox::Icon::Information);
        return false;
    }
    adjustStatistics(-1, -qint64(TextToInt(model.cell(row, FeeColumn))), -qint64(TextToInt(model.cell(row, MiscFeeColumn))));
    model.removeRow(row);
    MessageBox::show(parent, QStringLiteral("删除成功."), QStringLiteral("操作提示!"), MessageBox::Icon::Information);
    return true;
}

} // namespace vanteo

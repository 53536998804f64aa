#include "register/StudentChanges.h"

#include "data/Conversions.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "insight/TraineeChecks.h"
#include "lists/ReportListModel.h"
#include "lists/ReportListView.h"
#include "register/StudentFields.h"
#include "register/StudentList.h"
#include "ui/MessageBox.h"
#include "ui/StatusParts.h"

#include <algorithm>

namespace vanteo {

namespace {

QVariantList bound(const QStringList &texts)
{
    QVariantList values;
    for (const QString &text : texts)
        values.append(text.isNull() ? QStringLiteral("") : text); // an empty control stores empty text, not NULL
    return values;
}

ListRow listRow(const QStringList &texts, qint64 recordId)
{
    ListRow row;
    row.recordId = recordId;
    for (const QString &text : texts)
        row.append(text);
    row.append({}); // "备注空"
    return row;
}

// Checked before anything is written, so the message can say what to mend.
bool fitsTheRegister(QWidget *parent, const QStringList &texts)
{
    const std::optional<QString> overlong = OverlongFieldMessage(texts);
    if (overlong)
        MessageBox::show(parent, *overlong, QStringLiteral("操作提示"), MessageBox::Icon::Information);
    return !overlong;
}

void failed(QWidget *parent)
{
    MessageBox::show(parent, QStringLiteral("编辑失败！请重新检查数据！"), QStringLiteral("操作失败"), MessageBox::Icon::Information);
}

} // namespace

// Problems the data checks would report; old records keep being editable, so saving goes on.
void StudentChanges::warnOfProblems(QWidget *parent, const QStringList &texts, qint64 recordId)
{
    const QStringList problems = SaveWarnings(m_connection, texts, recordId, QDate::currentDate());
    if (!problems.isEmpty())
        MessageBox::show(parent, QStringLiteral("该学员的资料可能有误，仍将保存：\n%1").arg(problems.join(u'\n')),
                         QStringLiteral("数据检查"), MessageBox::Icon::Warning);
}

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
    if (!fitsTheRegister(parent, texts))
        return false;
    if (numberTaken(number)) {
        MessageBox::show(parent, QStringLiteral("该编号已经被占有,请重新输入编学员号."), QStringLiteral("学员编号重复"),
                         MessageBox::Icon::Information);
        return false;
    }
    warnOfProblems(parent, texts, 0);
    qint64 recordId = 0;
    if (!m_connection.beginTransaction() || !m_connection.execute(InsertStudentStatement(), bound(texts))
        || (recordId = lastAddedRecord()) <= 0 || !m_connection.commit()) {
        m_connection.rollback();
        failed(parent);
        return false;
    }
    MessageBox::show(parent, QStringLiteral("恭喜您,新增数据成功！"), QStringLiteral("操作成功"), MessageBox::Icon::Information);
    m_list.listModel()->appendRow(listRow(texts, recordId));
    adjustStatistics(1, TextToInt(texts.value(FeeColumn)), TextToInt(texts.value(MiscFeeColumn)));
    return true;
}

bool StudentChanges::modify(QWidget *parent, const QStringList &texts, qint64 recordId)
{
    if (!fitsTheRegister(parent, texts))
        return false;
    warnOfProblems(parent, texts, recordId);
    QVariantList values = bound(texts.mid(1));
    values.append(recordId);
    if (!m_connection.beginTransaction() || !m_connection.execute(UpdateStudentStatement(), values)
        || !m_connection.commit()) {
        m_connection.rollback();
        failed(parent);
        return false;
    }
    MessageBox::show(parent, QStringLiteral("恭喜您,数据修改成功！"), QStringLiteral("操作成功"), MessageBox::Icon::Information);

    ReportListModel &model = *m_list.listModel();
    if (const int row = rowOfRecord(recordId); row >= 0) {
        for (int c = 0; c < texts.size(); ++c)
            model.setCell(row, c, texts[c]);
        model.setCell(row, StudentColumnCount - 1, QString());
    }
    return true;
}

qint64 StudentChanges::lastAddedRecord()
{
    // Inside the insert's transaction the highest 编号 is the one just given.
    m_records.open(QStringLiteral("select max(编号) from 学员管理"), RecordSet::Source::Statement);
    const qint64 recordId = m_records.field(0).toLongLong();
    m_records.close();
    return recordId;
}

int StudentChanges::rowOfRecord(qint64 recordId) const
{
    return m_list.listModel()->rowOfRecord(recordId);
}

bool StudentChanges::deleteSelected(QWidget *parent)
{
    // The totals the deletion corrects are those of the whole list.
    m_list.listModel()->readAllRows();
    const int row = m_list.selectedRow();
    if (row < 0) {
        MessageBox::show(parent, QStringLiteral("请选中需要删除的学员."));
        return false;
    }
    ReportListModel &model = *m_list.listModel();
    // It cannot be undone, so the question names the trainee.
    const QString question = QStringLiteral("确认真的删除此条记录吗?\n学员编号：%1  姓名：%2").arg(model.cellText(row, 0), model.cellText(row, 1));
    if (MessageBox::show(parent, question, QStringLiteral("删除用户"), MessageBox::Icon::None, MessageBox::Buttons::OkCancel)
        != MessageBox::Answer::Ok)
        return false;
    // By 编号: a number shared by several records, or no number at all, deletes just this row.
    if (!m_connection.execute(QStringLiteral("delete from 学员管理 where 编号 = ?"), {model.row(row).recordId})) {
        MessageBox::show(parent, QStringLiteral("删除失败."), QStringLiteral("操作提示!"), MessageBox::Icon::Information);
        return false;
    }
    adjustStatistics(-1, -qint64(TextToInt(model.cell(row, FeeColumn))), -qint64(TextToInt(model.cell(row, MiscFeeColumn))));
    model.removeRow(row);
    MessageBox::show(parent, QStringLiteral("删除成功."), QStringLiteral("操作提示!"), MessageBox::Icon::Information);
    return true;
}

} // namespace vanteo

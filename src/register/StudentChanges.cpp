/*
 * StudentChanges sits between the form and TraineeWrites. Each of add, modify and deleteSelected
 * validates the texts, writes through m_writes and tells the clerk according to the outcome's
 * kind. It then edits the list model's row and the status-bar totals in place instead of
 * reloading. The totals live as text in StatusParts and move only by deltas through
 * adjustStatistics. replaceRow and dropRow take those deltas from the row's old cells, so they run
 * before the cells change. listRowOf finds a record's row whatever the sort.
 */
#include "register/StudentChanges.h"

#include "data/Conversions.h"
#include "data/DatabaseConnection.h"
#include "insight/TraineeChecks.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "register/StudentFields.h"
#include "register/StudentList.h"
#include "ui/MessageBox.h"
#include "ui/StatusParts.h"

namespace vanteo {

namespace {

// The list row has one cell per text plus one trailing empty cell, the same last column that
// modify clears at StudentColumnCount - 1.
ListRow listRow(const QStringList &texts, qint64 recordId)
{
    ListRow row;
    row.recordId = recordId;
    for (const QString &text : texts)
        row.append(text);
    row.append({}); // "备注空"
    return row;
}

// Checked before anything is written, so the message can say what to mend. A fee must be an
// amount: any other text would count as another figure (or 0) in every total.
bool fitsTheRegister(QWidget *parent, const QStringList &texts)
{
    // Lengths are checked first and only the first overlong field is reported; fees are checked
    // only when every text fits.
    const std::optional<QString> overlong = OverlongFieldMessage(texts);
    if (overlong) {
        MessageBox::show(parent, *overlong, QStringLiteral("操作提示"), MessageBox::Icon::Information);
        return false;
    }
    for (const int column : {FeeColumn, MiscFeeColumn}) {
        const QString &fee = texts.value(column);
        // An empty fee is allowed; only a non-empty text that is not an amount stops the save.
        if (!fee.isEmpty() && !IsFeeAmount(fee)) {
            MessageBox::show(parent,
                             QStringLiteral("“%1”要填金额（如 4500 或 4500.50），“%2”不是金额，没有保存。")
                                 .arg(TraineeColumns().at(column).listTitle, fee),
                             QStringLiteral("操作提示"), MessageBox::Icon::Information);
            return false;
        }
    }
    return true;
}

// A register that stopped answering is named as the reason: the clerk's text stays to be saved later.
void failed(QWidget *parent, DatabaseConnection &connection)
{
    QString text = QStringLiteral("编辑失败！请重新检查数据！");
    // The register is asked whether it still answers only after a failure, and its reason is added
    // to the message.
    if (QString why; !connection.reachesRegister(&why))
        text += QStringLiteral("\n%1，这次没有保存；填写的内容仍在，连接恢复后请再保存一次。").arg(why);
    MessageBox::show(parent, text, QStringLiteral("操作失败"), MessageBox::Icon::Information);
}

void numberExists(QWidget *parent)
{
    MessageBox::show(parent, QStringLiteral("该编号已经被占有,请重新输入编学员号."), QStringLiteral("学员编号重复"),
                     MessageBox::Icon::Information);
}

} // namespace

// Problems the data checks would report; old records keep being editable, so saving goes on.
void StudentChanges::warnOfProblems(QWidget *parent, const QStringList &texts, qint64 recordId)
{
    // The add passes recordId 0, since no record exists yet.
    const QStringList problems = SaveWarnings(m_connection, texts, recordId, QDate::currentDate());
    if (!problems.isEmpty())
        MessageBox::show(parent, QStringLiteral("该学员的资料可能有误，仍将保存：\n%1").arg(problems.join(u'\n')),
                         QStringLiteral("数据检查"), MessageBox::Icon::Warning);
}

StudentChanges::StudentChanges(DatabaseConnection &connection, RecordListView &list, StatusParts &status)
    : m_connection(connection), m_writes(connection), m_list(list), m_status(status)
{
}

void StudentChanges::adjustStatistics(int count, qint64 fee, qint64 misc)
{
    auto adjust = [this](int part, qint64 delta) {
        // The shown text is parsed, the delta added with saturation and the sum written back:
        // "4500" with a delta of -4500 shows "0".
        m_status.setText(part, NumberToText(AddSaturated(TextToInt(m_status.text(part)), delta)));
    };
    adjust(StatusParts::TraineeCount, count);
    adjust(StatusParts::TrainingFeeTotal, fee);
    adjust(StatusParts::MiscFeeTotal, misc);
}

std::optional<QString> StudentChanges::add(QWidget *parent, const QStringList &texts, const QString &proposedNumber)
{
    // value(0) is empty for an empty list, so a missing number is caught here.
    const QString &number = texts.value(0);
    if (number.isEmpty()) {
        MessageBox::show(parent, QStringLiteral("编号不能为空!"), QStringLiteral("操作提示"));
        return std::nullopt;
    }
    if (texts.value(1).isEmpty()) {
        MessageBox::show(parent, QStringLiteral("姓名不能为空!"), QStringLiteral("操作提示"));
        return std::nullopt;
    }
    if (!fitsTheRegister(parent, texts))
        return std::nullopt;
    // Told before the warnings; the add checks again as it writes. A proposed number taken
    // meanwhile gives way to the next free one instead.
    if (number != proposedNumber && m_writes.numberTaken(number)) {
        numberExists(parent);
        return std::nullopt;
    }
    warnOfProblems(parent, texts, 0);
    // The proposed number goes with the texts so the write can move on to the next free number.
    const TraineeWriteOutcome outcome = m_writes.add(texts, proposedNumber);
    switch (outcome.kind) {
    case TraineeWriteOutcome::Kind::Done:
        break;
    case TraineeWriteOutcome::Kind::NumberExists:
        numberExists(parent);
        return std::nullopt;
    default:
        failed(parent, m_connection);
        return std::nullopt;
    }
    QStringList saved = texts;
    // The list and the returned number use the number actually stored, which may differ from the
    // typed one.
    saved[0] = outcome.number;
    if (outcome.number != number)
        MessageBox::show(parent, QStringLiteral("学员编号%1刚被其他电脑占用,该学员改用编号%2保存.").arg(number, outcome.number),
                         QStringLiteral("操作提示"), MessageBox::Icon::Information);
    MessageBox::show(parent, QStringLiteral("恭喜您,新增数据成功！"), QStringLiteral("操作成功"), MessageBox::Icon::Information);
    // The new row is appended at the end of the model, whatever the list's sort.
    m_list.listModel()->appendRow(listRow(saved, outcome.recordId));
    // The count grows by one and the fees by their parsed amounts; fitsTheRegister has already
    // refused any fee that is not an amount.
    adjustStatistics(1, TextToInt(saved.value(FeeColumn)), TextToInt(saved.value(MiscFeeColumn)));
    return outcome.number;
}

TraineeWriteOutcome StudentChanges::modify(QWidget *parent, const QStringList &texts, qint64 recordId, const QStringList &shownTexts)
{
    // An overlong text or a bad fee returns a default outcome, and nothing is written.
    if (!fitsTheRegister(parent, texts))
        return {};
    warnOfProblems(parent, texts, recordId);
    // shownTexts lets the write refuse when the stored record no longer matches what the form
    // showed.
    const TraineeWriteOutcome outcome = m_writes.modify(recordId, shownTexts, texts);
    switch (outcome.kind) {
    case TraineeWriteOutcome::Kind::Done:
        break;
    case TraineeWriteOutcome::Kind::ChangedElsewhere:
        // The form tells the clerk, as it alone knows what was typed.
        if (const int row = listRowOf(recordId); row >= 0)
            replaceRow(row, outcome.currentTexts);
        return outcome;
    case TraineeWriteOutcome::Kind::DeletedElsewhere:
        showOtherDeskChange(parent, recordId, outcome, false);
        return outcome;
    default:
        failed(parent, m_connection);
        return outcome;
    }
    MessageBox::show(parent, QStringLiteral("恭喜您,数据修改成功！"), QStringLiteral("操作成功"), MessageBox::Icon::Information);

    RecordListModel &model = *m_list.listModel();
    if (const int row = listRowOf(recordId); row >= 0) {
        // Each saved text goes into its column, then the trailing column is cleared.
        for (int c = 0; c < texts.size(); ++c)
            model.setCell(row, c, texts[c]);
        model.setCell(row, StudentColumnCount - 1, QString());
    }
    return outcome;
}

void StudentChanges::showOtherDeskChange(QWidget *parent, qint64 recordId, const TraineeWriteOutcome &outcome, bool deleting)
{
    // The row is looked up once, as both branches use it; -1 means the list no longer shows the
    // record.
    const int row = listRowOf(recordId);
    if (outcome.kind == TraineeWriteOutcome::Kind::DeletedElsewhere) {
        if (row >= 0)
            dropRow(row);
        MessageBox::show(parent,
                         deleting ? QStringLiteral("该学员已被其他电脑删除.")
                                  : QStringLiteral("该学员已被其他电脑删除,本次修改没有保存."),
                         QStringLiteral("操作提示"), MessageBox::Icon::Warning);
        return;
    }
    if (row >= 0)
        replaceRow(row, outcome.currentTexts);
    MessageBox::show(parent, QStringLiteral("该学员的资料刚被其他电脑修改过,没有删除.\n列表中现在是最新的资料,请核对后再删除."),
                     QStringLiteral("操作提示"), MessageBox::Icon::Warning);
}

int StudentChanges::listRowOf(qint64 recordId)
{
    // The record saved is nearly always the selected one: no need to look through every row.
    const int selected = m_list.selectedRow();
    // Selected row first: when it holds the record, the full search is skipped.
    if (selected >= 0 && m_list.listModel()->row(selected).recordId == recordId)
        return selected;
    // Otherwise the model searches every row, giving -1 when none shows the record.
    return m_list.listModel()->rowOfRecord(recordId);
}

void StudentChanges::replaceRow(int row, const QStringList &texts)
{
    RecordListModel &model = *m_list.listModel();
    // Each delta is new minus old, widened to qint64 before subtracting: a fee going from 4500 to
    // 5000 adds 500.
    adjustStatistics(0, qint64(TextToInt(texts.value(FeeColumn))) - TextToInt(model.cell(row, FeeColumn)),
                     qint64(TextToInt(texts.value(MiscFeeColumn))) - TextToInt(model.cell(row, MiscFeeColumn)));
    // The cells are written after the deltas, which read the old values from them.
    for (int c = 0; c < texts.size(); ++c)
        model.setCell(row, c, texts[c]);
}

void StudentChanges::dropRow(int row)
{
    RecordListModel &model = *m_list.listModel();
    // The count drops by one and the fees by the row's amounts, read before the row is removed.
    adjustStatistics(-1, -qint64(TextToInt(model.cell(row, FeeColumn))), -qint64(TextToInt(model.cell(row, MiscFeeColumn))));
    model.removeRow(row);
}

bool StudentChanges::deleteSelected(QWidget *parent)
{
    // The totals the deletion corrects are those of the whole list.
    m_list.listModel()->readAllRows();
    // The selected row is taken after all rows are read, so it indexes the complete model.
    const int row = m_list.selectedRow();
    if (row < 0) {
        MessageBox::show(parent, QStringLiteral("请选中需要删除的学员."));
        return false;
    }
    RecordListModel &model = *m_list.listModel();
    // It cannot be undone, so the question names the trainee.
    const QString question = QStringLiteral("确认真的删除此条记录吗?\n学员编号：%1  姓名：%2").arg(model.cellText(row, 0), model.cellText(row, 1));
    // Only Ok goes on; Cancel or closing the box deletes nothing.
    if (MessageBox::show(parent, question, QStringLiteral("删除用户"), MessageBox::Icon::None, MessageBox::Buttons::OkCancel)
        != MessageBox::Answer::Ok)
        return false;
    const qint64 recordId = model.row(row).recordId;
    QStringList shownTexts;
    // The first StudentFieldCount cells are what the list showed; the write compares them with
    // what is stored.
    for (int c = 0; c < StudentFieldCount; ++c)
        shownTexts.append(model.cellText(row, c));
    const TraineeWriteOutcome outcome = m_writes.remove(recordId, shownTexts);
    switch (outcome.kind) {
    case TraineeWriteOutcome::Kind::Done:
        break;
    case TraineeWriteOutcome::Kind::ChangedElsewhere:
    case TraineeWriteOutcome::Kind::DeletedElsewhere:
        showOtherDeskChange(parent, recordId, outcome, true);
        // True when another desk deleted the trainee, as the trainee is gone either way; false
        // when another desk changed it.
        return outcome.kind == TraineeWriteOutcome::Kind::DeletedElsewhere;
    default:
        MessageBox::show(parent, QStringLiteral("删除失败."), QStringLiteral("操作提示!"), MessageBox::Icon::Information);
        return false;
    }
    // The same row index is still valid, as nothing has touched the model since it was read.
    dropRow(row);
    MessageBox::show(parent, QStringLiteral("删除成功."), QStringLiteral("操作提示!"), MessageBox::Icon::Information);
    return true;
}

} // namespace vanteo

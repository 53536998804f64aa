/*
 * Shows one trainee record in a grid of controls built from StudentFields, in one of four modes:
 * start (no record), view (stepping through the trainee table with the first/previous/next/last
 * buttons), edit (one record) and new (entering trainees one after another). The entry commands
 * viewSelected, editSelected and startNew take the selected row from the shared list view, open
 * the shared RecordSet, fill the form and set the mode. setMode decides which controls accept
 * typing and which save button is enabled. Saves go through StudentChanges, and the unedited
 * snapshot taken by markUnedited lets mayDropEdits ask before typing is lost.
 */
#include "register/StudentFormPage.h"

#include "data/Conversions.h"
#include "data/RecordSet.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "register/RefusedEdit.h"
#include "register/StudentChanges.h"
#include "register/StudentFields.h"
#include "register/StudentList.h"
#include "register/StudentNumber.h"
#include "ui/DatePopup.h"
#include "ui/MainPages.h"
#include "ui/MessageBox.h"
#include "ui/Named.h"
#include "ui/ReadOnlyComboBox.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vanteo {

namespace {

// Index of the 学员编号 control among the 29 form texts; it is enabled only in start and new mode.
constexpr int NumberField = 0;
// The table that view mode opens, the column read for the number when stepping, and the column
// searched to place the set on the chosen row.
const QString StudentTable = QStringLiteral("学员管理");
const QString NumberColumn = QStringLiteral("学员编号");
const QString RecordIdColumn = QStringLiteral("编号");

// Read-only fields still let the clerk select and copy their text.
void SetFieldReadOnly(QWidget *control, bool readOnly)
{
    // Widgets of any other kind are left as they are.
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setReadOnly(readOnly);
    } else if (auto *combo = qobject_cast<ReadOnlyComboBox *>(control)) {
        combo->setReadOnly(readOnly);
    } else if (auto *remark = qobject_cast<QPlainTextEdit *>(control)) {
        remark->setReadOnly(readOnly);
        // setReadOnly(true) leaves a plain text edit selectable by mouse only, so keyboard
        // selection is added here; setReadOnly(false) gives the editor its editing flags back.
        if (readOnly)
            remark->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

} // namespace

StudentFormPage::StudentFormPage(RecordSet &records, RecordListView &list, StudentChanges &changes, QWidget *parent)
    : QWidget(parent), m_records(records), m_list(list), m_changes(changes)
{
    // The controls and buttons must exist before setMode, which touches m_controls, m_datePicker,
    // m_add and m_modify.
    buildControls();
    setMode(Mode::Start);
}

void StudentFormPage::buildControls()
{
    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("分组框2"));
    auto *grid = new QGridLayout(m_frame);
    grid->setHorizontalSpacing(6);
    // Grid columns already taken in each of the 11 field rows; row 11 holds the buttons. Each
    // field takes a label column and a control column, so the third field in a row lands on
    // columns 4 and 5.
    QList<int> usedInRow(11, 0);
    for (const StudentField &field : StudentFields()) {
        QWidget *control = nullptr;
        switch (field.kind) {
        case StudentField::Kind::Combo: {
            auto *combo = new ReadOnlyComboBox;
            // Editable, with no item chosen, so an empty record shows an empty box and a value
            // that is no item can still be shown.
            combo->setEditable(true);
            combo->addItems(field.items);
            combo->setCurrentIndex(-1);
            control = combo;
            break;
        }
        case StudentField::Kind::Remark: {
            auto *remark = new QPlainTextEdit;
            remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Tab moves to the next control instead of inserting a tab character.
            remark->setTabChangesFocus(true);
            remark->setFixedHeight(64);
            control = remark;
            break;
        }
        case StudentField::Kind::Date:
            control = new QLineEdit;
            // The page filters this field's events, so a left click opens the date picker (see
            // eventFilter).
            control->installEventFilter(this);
            break;
        case StudentField::Kind::Edit:
            control = new QLineEdit;
            break;
        }
        control->setObjectName(field.control);
        const int column = usedInRow[field.row];
        grid->addWidget(new QLabel(field.label), field.row, column);
        // The remark control spans columns 1 to 7 of its row.
        if (field.kind == StudentField::Kind::Remark)
            grid->addWidget(control, field.row, column + 1, 1, 7);
        else
            grid->addWidget(control, field.row, column + 1);
        usedInRow[field.row] += 2;
        // A control's place in m_controls is its field number, in StudentFields order; text,
        // setText and the 29 texts all use it.
        m_controls.append(control);
    }
    // Only the control columns 1, 3, 5 and 7 stretch, so labels keep their width.
    for (int column = 1; column < 8; column += 2)
        grid->setColumnStretch(column, 1);

    // Any text change in either fee field sets the flag, including changes made by setText;
    // fillForm clears it after filling.
    const auto amountEdited = [this] { m_amountsEdited = true; };
    // FeeColumn and MiscFeeColumn index the form texts as well as the list columns.
    connect(static_cast<QLineEdit *>(m_controls[FeeColumn]), &QLineEdit::textChanged, this, amountEdited);
    connect(static_cast<QLineEdit *>(m_controls[MiscFeeColumn]), &QLineEdit::textChanged, this, amountEdited);

    m_datePicker = named<DatePopup>(QStringLiteral("日期框登记"), m_frame);

    m_first = NamedButton(QStringLiteral("按钮第一条"), QStringLiteral("第一条"));
    m_previous = NamedButton(QStringLiteral("按钮前一条"), QStringLiteral("前一条"));
    m_next = NamedButton(QStringLiteral("按钮后一条"), QStringLiteral("后一条"));
    m_last = NamedButton(QStringLiteral("按钮末一条"), QStringLiteral("末一条"));
    m_add = NamedButton(QStringLiteral("按钮新增"), QStringLiteral("新增"));
    m_modify = NamedButton(QStringLiteral("按钮修改"), QStringLiteral("修改"));
    QPushButton *close = NamedButton(QStringLiteral("按钮关闭"), QStringLiteral("返回"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_first, m_previous, m_next, m_last, m_add, m_modify, close})
        buttons->addWidget(b);
    // The button row goes under the 11 field rows and spans all 8 grid columns.
    grid->addLayout(buttons, 11, 0, 1, 8);

    connect(m_first, &QPushButton::clicked, this, &StudentFormPage::firstRecord);
    connect(m_previous, &QPushButton::clicked, this, &StudentFormPage::previousRecord);
    connect(m_next, &QPushButton::clicked, this, &StudentFormPage::nextRecord);
    connect(m_last, &QPushButton::clicked, this, &StudentFormPage::lastRecord);
    connect(m_add, &QPushButton::clicked, this, &StudentFormPage::addStudent);
    connect(m_modify, &QPushButton::clicked, this, &StudentFormPage::modifyStudent);
    connect(close, &QPushButton::clicked, this, &StudentFormPage::closePage);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    layout->addStretch(1);
}

QString StudentFormPage::text(int field) const
{
    // An index outside m_controls gives a null control and so an empty string.
    QWidget *control = m_controls.value(field);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    // An editable combo box reports its edit text, so a value that is no item is read back as
    // shown.
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *remark = qobject_cast<QPlainTextEdit *>(control))
        return remark->toPlainText();
    return QString();
}

void StudentFormPage::setText(int field, const QString &text)
{
    QWidget *control = m_controls.value(field);
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // A stored value that is not one of the items is shown as it is.
        const int item = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Index -1 clears the box before the unmatched text is put in. For example, a stored value
        // that matches no item shows with no item selected.
        combo->setCurrentIndex(item);
        if (item < 0)
            combo->setEditText(text);
    } else if (auto *remark = qobject_cast<QPlainTextEdit *>(control)) {
        remark->setPlainText(text);
    }
}

void StudentFormPage::setTexts(const QStringList &texts)
{
    // Missing entries, as with an empty list, set the field to an empty string.
    for (int field = 0; field < StudentFieldCount; ++field)
        setText(field, texts.value(field));
}

QStringList StudentFormPage::texts() const
{
    QStringList all;
    for (int field = 0; field < StudentFieldCount; ++field)
        all.append(text(field));
    return all;
}

bool StudentFormPage::hasUnsavedEdits() const
{
    // Every one of the 29 texts is compared with the snapshot taken by markUnedited.
    return (m_mode == Mode::Edit || m_mode == Mode::New) && texts() != m_uneditedTexts;
}

bool StudentFormPage::mayDropEdits()
{
    if (!hasUnsavedEdits())
        return true;
    // The question depends on the mode; the default answer is No, which keeps the typing.
    const QString question = m_mode == Mode::New
        ? QStringLiteral("新增的学员资料还没有保存,确定放弃吗?\n选\u201c否\u201d回到表单继续填写.")
        : QStringLiteral("表单中的修改还没有保存,确定放弃这些修改吗?\n选\u201c否\u201d回到表单继续修改.");
    if (MessageBox::show(this, question, QStringLiteral("操作提示"), MessageBox::Icon::Warning, MessageBox::Buttons::YesNo,
                         MessageBox::Answer::No)
        != MessageBox::Answer::Yes)
        return false;
    // Restoring the snapshot brings the form back to what it showed before the typing, and
    // hasUnsavedEdits becomes false.
    setTexts(m_uneditedTexts);
    return true;
}

void StudentFormPage::markUnedited()
{
    m_uneditedTexts = texts();
}

void StudentFormPage::setMode(Mode mode)
{
    m_mode = mode;
    // The picker is hidden on every mode change so that it cannot write into a field that has just
    // become read-only.
    m_datePicker->hide();
    // Only edit and new mode save: elsewhere typing would be lost, so nothing can be typed.
    const bool saves = mode == Mode::Edit || mode == Mode::New;
    for (QWidget *control : m_controls)
        SetFieldReadOnly(control, !saves);
    // The number can be typed in start and new mode only; in view and edit mode it is disabled.
    m_controls[NumberField]->setEnabled(mode == Mode::Start || mode == Mode::New);
    // Until an entry command has been used there is no record to save: saving then would
    // write the empty form over list row 0.
    m_add->setEnabled(mode == Mode::New);
    m_modify->setEnabled(mode == Mode::Edit);
}

void StudentFormPage::setNavigation(bool first, bool previous, bool next, bool last)
{
    m_first->setEnabled(first);
    m_previous->setEnabled(previous);
    m_next->setEnabled(next);
    m_last->setEnabled(last);
}

void StudentFormPage::loadStudentForm()
{
    // Form field 0 is the number taken when the record was chosen. Form field k (k ≥ 1) is table
    // field k + 1; for example, the fee at form field 10 reads table field 11.
    QStringList stored{m_currentNumber};
    for (int field = 1; field < StudentFieldCount; ++field)
        stored.append(m_records.field(field + 1));
    fillForm(stored);
}

void StudentFormPage::fillForm(const QStringList &stored)
{
    for (int field = 0; field < StudentFieldCount; ++field)
        setText(field, stored.value(field));
    // What the record held when shown, as stored (a control may show a value differently).
    m_shownTexts = stored;
    // Cleared after the texts are set, because setText on the fee fields has just set it.
    m_amountsEdited = false;
    // The amounts as loaded are the baseline for the statistics difference that modifyStudent
    // applies.
    m_loadedFee = TextToInt(stored.value(FeeColumn));
    m_loadedMiscFee = TextToInt(stored.value(MiscFeeColumn));
    // What the form now shows becomes the unedited state, so only later typing counts as unsaved.
    markUnedited();
}

void StudentFormPage::clearAllButNumber()
{
    for (int field = 1; field < StudentFieldCount; ++field)
        setText(field, QString());
}

void StudentFormPage::viewSelected()
{
    // Unsaved typing is dropped only if the clerk agrees; otherwise nothing changes.
    if (!mayDropEdits())
        return;
    const int row = m_list.selectedRow();
    if (row < 0) {
        MessageBox::show(this, QStringLiteral("请选中需要查看信息的学员."));
    } else {
        // The number comes from list column 0 of the selected row.
        m_currentNumber = m_list.listModel()->cellText(row, 0);
        Q_EMIT pageRequested(MainPage::StudentForm);
        // Read one record at a time: the navigation buttons step from here.
        m_records.open(StudentTable, RecordSet::Source::KeyedTable);
        // The set is placed on the record whose 编号 is the selected row's record id.
        m_records.findFirst(RecordIdColumn, QString::number(m_list.listModel()->row(row).recordId));
        loadStudentForm();
        setMode(Mode::View);
    }
    // All four buttons are enabled; reaching either end is detected by previousRecord and
    // nextRecord.
    setNavigation(true, true, true, true);
}

void StudentFormPage::editSelected()
{
    if (!mayDropEdits())
        return;
    // The list page is requested first, so with no row selected the message shows while the list
    // is current.
    Q_EMIT pageRequested(MainPage::StudentList);
    const int row = m_list.selectedRow();
    if (row < 0) {
        MessageBox::show(this, QStringLiteral("请选中需要编辑信息的学员."));
    } else {
        m_currentNumber = m_list.listModel()->cellText(row, 0);
        m_editRecord = m_list.listModel()->row(row).recordId;
        Q_EMIT pageRequested(MainPage::StudentForm);
        // Only the one record with this 编号 is read and the set is closed right after. Edit mode
        // therefore keeps no open set, and all navigation is disabled.
        m_records.open(QStringLiteral("select * from 学员管理 where 编号 = ?"), RecordSet::Source::Statement, {m_editRecord});
        loadStudentForm();
        m_records.close();
        setMode(Mode::Edit);
    }
    setNavigation(false, false, false, false);
}

void StudentFormPage::startNew()
{
    if (!mayDropEdits())
        return;
    Q_EMIT pageRequested(MainPage::StudentForm);
    setMode(Mode::New);
    setNavigation(false, false, false, false);
    // The offered number is kept so that addStudent can pass it to StudentChanges::add.
    m_proposedNumber = ProposedStudentNumber(m_records);
    setText(NumberField, m_proposedNumber);
    // The other fields are cleared only after the proposed number is in place.
    clearAllButNumber();
    // Taken after the proposed number is set, so the number alone does not count as unsaved
    // typing.
    markUnedited();
}

void StudentFormPage::startOver()
{
    m_records.close();
    // An empty list empties every control and resets the shown and unedited snapshots and the
    // loaded amounts.
    fillForm(QStringList());
    m_currentNumber.clear();
    m_editRecord = 0;
    m_proposedNumber.clear();
    setMode(Mode::Start);
    setNavigation(false, false, false, false);
}

void StudentFormPage::firstRecord()
{
    m_records.moveFirst();
    m_currentNumber = m_records.field(NumberColumn);
    // On the first record, first and previous are disabled.
    setNavigation(false, false, true, true);
    loadStudentForm();
}

void StudentFormPage::lastRecord()
{
    m_records.moveLast();
    m_currentNumber = m_records.field(NumberColumn);
    setNavigation(true, true, false, false);
    loadStudentForm();
}

void StudentFormPage::previousRecord()
{
    m_records.movePrevious();
    // Past the first record the form keeps showing the record it had, and the number is not
    // reread.
    if (m_records.atStart()) {
        setNavigation(false, false, true, true);
        MessageBox::show(this, QStringLiteral("已经是最前一条了"), QStringLiteral("操作提示"), MessageBox::Icon::Information);
        return;
    }
    m_currentNumber = m_records.field(NumberColumn);
    setNavigation(true, true, true, true);
    loadStudentForm();
}

void StudentFormPage::nextRecord()
{
    m_records.moveNext();
    // Past the last record the form keeps showing the record it had, and the number is not reread.
    if (m_records.atEnd()) {
        setNavigation(true, true, false, false);
        MessageBox::show(this, QStringLiteral("已经是最后一条了"), QStringLiteral("操作提示"), MessageBox::Icon::Information);
        return;
    }
    m_currentNumber = m_records.field(NumberColumn);
    setNavigation(true, true, true, true);
    loadStudentForm();
}

void StudentFormPage::closePage()
{
    if (!mayDropEdits())
        return;
    // The modify button is enabled only in edit mode, whose set was already closed after loading.
    // In any other mode, the set the form opened is closed here.
    if (!m_modify->isEnabled())
        m_records.close();
    m_datePicker->hide();
    Q_EMIT pageRequested(MainPage::StudentList);
}

bool StudentFormPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only the release of the left button opens the picker.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The picker writes into the field: not into one that cannot be saved.
        if (auto *field = qobject_cast<QLineEdit *>(watched); field && !field->isReadOnly())
            m_datePicker->showFor(field);
    }
    // The event is passed on, so the line edit still handles the click itself.
    return QWidget::eventFilter(watched, event);
}

void StudentFormPage::addStudent()
{
    // A result is returned only when the trainee was stored; otherwise the form keeps its typing.
    const std::optional<QString> added = m_changes.add(this, texts(), m_proposedNumber);
    if (!added)
        return;
    Q_EMIT traineesWritten();
    Q_EMIT feeTotalsChanged();
    clearAllButNumber();
    // The number stored is the base for the next offer. For example, "1005" gives "1006".
    // AddSaturated keeps the largest int from overflowing.
    const int number = TextToInt(*added);
    // A stored number that does not read as a positive number gives no offer, and the field then
    // shows the stored text as it is.
    m_proposedNumber = number > 0 ? NumberToText(AddSaturated(number, 1)) : QString();
    setText(NumberField, number > 0 ? m_proposedNumber : *added);
    markUnedited();
}

void StudentFormPage::modifyStudent()
{
    const QStringList saved = texts();
    // m_shownTexts is what the record held when shown; StudentChanges compares it with what is
    // stored now.
    const TraineeWriteOutcome outcome = m_changes.modify(this, saved, m_editRecord, m_shownTexts);
    using Kind = TraineeWriteOutcome::Kind;
    // In these three outcomes the stored trainees differ from before, so the list is told to
    // reread.
    if (outcome.kind == Kind::Done || outcome.kind == Kind::ChangedElsewhere || outcome.kind == Kind::DeletedElsewhere)
        Q_EMIT traineesWritten();
    if (outcome.kind == TraineeWriteOutcome::Kind::ChangedElsewhere) {
        // What the clerk typed stays; every other field shows what the other desk stored, and the
        // next save checks against that. The totals followed the list row.
        const RefusedEdit refused = SortRefusedEdit(m_uneditedTexts, saved, m_shownTexts, outcome.currentTexts);
        // Refilling moves the shown and unedited snapshots to the other desk's values. Putting the
        // typed fields back afterwards leaves them as unsaved edits.
        fillForm(outcome.currentTexts);
        for (int field : refused.typedFields)
            setText(field, saved[field]);
        Q_EMIT feeTotalsChanged();
        MessageBox::show(this, RefusedEditNotice(refused), QStringLiteral("操作提示"), MessageBox::Icon::Warning);
        return;
    }
    if (outcome.kind == TraineeWriteOutcome::Kind::DeletedElsewhere) {
        // Nothing can save the typing now; the fields keep it for the clerk to copy, without a
        // question on the way to the list.
        markUnedited();
        Q_EMIT feeTotalsChanged();
        Q_EMIT pageRequested(MainPage::StudentList);
        return;
    }
    // Any other outcome leaves the form and its snapshots as they were.
    if (outcome.kind != TraineeWriteOutcome::Kind::Done)
        return;
    // The saved texts become what the record holds, for the next save's check.
    m_shownTexts = saved;
    markUnedited();
    Q_EMIT pageRequested(MainPage::StudentList);
    if (m_amountsEdited) {
        const int fee = TextToInt(saved[FeeColumn]);
        const int misc = TextToInt(saved[MiscFeeColumn]);
        // Only the change in amount is applied, with a count change of 0. For example, a fee
        // loaded as 300 and saved as 450 adds 150. The subtraction is done in qint64 so that it
        // cannot overflow.
        m_changes.adjustStatistics(0, qint64(fee) - m_loadedFee, qint64(misc) - m_loadedMiscFee);
        Q_EMIT feeTotalsChanged();
        m_amountsEdited = false;
        // The baseline moves to the saved amounts so that a second save does not count the same
        // change twice.
        m_loadedFee = fee;
        m_loadedMiscFee = misc;
    }
}

} // namespace vanteo

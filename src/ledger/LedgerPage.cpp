/*
 * Shows one side of the ledger as a list backed by an EntryStore and writes the clerk's add,
 * modify and delete through that store. Each entry row gets a fresh identity from m_nextId.
 * m_liveIds keeps those identities in stored order, and m_shown maps each one to the entry as
 * read, so a row, however sorted, yields both its record number and the copy the store checks for
 * staleness. setRegister comes before loadList, and a change goes ahead only while m_listShowsFile
 * holds. After an accepted change the page updates the row and LedgerTotals by the amount
 * difference rather than rereading the store.
 */
#include "ledger/LedgerPage.h"

#include "data/Conversions.h"
#include "data/RegisterAddress.h"
#include "ledger/LedgerAmount.h"
#include "ledger/LedgerTotals.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "lists/SortListByColumn.h"
#include "ui/DatePopup.h"
#include "ui/MessageBox.h"
#include "ui/Named.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vanteo {

namespace {

// These are indexes into m_side.titles and each row's cells; column 0 holds the row number.
constexpr int AmountColumn = 1, TypeColumn = 2, TimeColumn = 3, RemarkColumn = 4;
// Item values of the two summary rows; entries carry positive identities.
constexpr int FeeSummaryId = -1, MiscSummaryId = -2;

} // namespace

LedgerPage::LedgerPage(const LedgerSide &side, LedgerTotals &totals, QWidget *parent)
    : QWidget(parent), m_side(side), m_totals(totals)
{
    buildControls();
    // The summary rows show the fees the totals count, whenever the register's trainees change.
    if (m_side.income)
        connect(&m_totals, &LedgerTotals::traineeFeesChanged, this, &LedgerPage::showTraineeFees);
}

void LedgerPage::buildControls()
{
    m_model = new RecordListModel(m_side.titles, this);
    m_list = named<RecordListView>(m_side.listName, m_model);
    m_typeBox = named<QComboBox>(m_side.typeBox);
    m_amountBox = named<QLineEdit>(m_side.amountBox);
    m_timeBox = named<QLineEdit>(m_side.timeBox);
    m_remarkBox = named<QLineEdit>(m_side.remarkBox);
    auto *datePicture = named<QToolButton>(m_side.datePicture);
    datePicture->setText(QStringLiteral("…"));
    datePicture->setToolTip(QStringLiteral("选择日期"));
    auto *manage = named<QPushButton>(m_side.manageButton, m_side.manageCaption);
    auto *add = named<QPushButton>(m_side.addButton, m_side.addCaption);
    auto *modify = named<QPushButton>(m_side.modifyButton, QStringLiteral("修改"));
    auto *remove = named<QPushButton>(m_side.deleteButton, QStringLiteral("删除"));
    auto *print = named<QPushButton>(m_side.printButton, QStringLiteral("打印"));

    const QString word = m_side.income ? QStringLiteral("收入") : QStringLiteral("支出");
    auto *input = new QGridLayout;
    input->addWidget(new QLabel(word + QStringLiteral("类型：")), 0, 0);
    input->addWidget(m_typeBox, 0, 1);
    input->addWidget(manage, 0, 2);
    input->addWidget(new QLabel(word + QStringLiteral("金额：")), 0, 3);
    input->addWidget(m_amountBox, 0, 4);
    input->addWidget(new QLabel(word + QStringLiteral("时间：")), 0, 5);
    input->addWidget(m_timeBox, 0, 6);
    input->addWidget(datePicture, 0, 7);
    input->addWidget(new QLabel(QStringLiteral("备注信息：")), 1, 0);
    input->addWidget(m_remarkBox, 1, 1, 1, 6);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {add, modify, remove, print})
        buttons->addWidget(button);
    buttons->addStretch(1);
    input->addLayout(buttons, 2, 0, 1, 8);
    // Only the amount and time boxes take extra width.
    input->setColumnStretch(4, 1);
    input->setColumnStretch(6, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(input);
    layout->addWidget(m_list, 1);

    m_datePicker = named<DatePopup>(m_side.datePicker, this);
    connect(datePicture, &QToolButton::clicked, this, [this] { m_datePicker->showFor(m_timeBox); });

    // The filter sits on the viewport, which is what receives the mouse events over the rows in a
    // Qt item view.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &RecordListView::headerClicked, this, &LedgerPage::sortByColumn);
    connect(manage, &QPushButton::clicked, this, &LedgerPage::manageTypesRequested);
    connect(add, &QPushButton::clicked, this, &LedgerPage::addEntry);
    connect(modify, &QPushButton::clicked, this, &LedgerPage::modifyEntry);
    connect(remove, &QPushButton::clicked, this, &LedgerPage::deleteEntry);
    connect(print, &QPushButton::clicked, this, &LedgerPage::printRequested);
}

bool LedgerPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left-button release reacts; over empty space indexAt gives an invalid index, so
        // row -1 reaches rowClicked.
        if (watched == m_list->viewport() && mouse->button() == Qt::LeftButton)
            rowClicked(m_list->indexAt(mouse->position().toPoint()).row());
    }
    // The event is never consumed, so the view still selects the clicked row.
    return QWidget::eventFilter(watched, event);
}

void LedgerPage::loadTypes()
{
    // Before setRegister there is no store; if the type list cannot be read, the selector keeps
    // the types it had.
    if (!m_store)
        return;
    const std::optional<QStringList> names = m_store->typeNames(m_side);
    if (!names)
        return;
    m_typeList = *names;
    m_typeBox->clear();
    m_typeBox->addItems(*names);
    // After a refill no type is chosen, so checkedInput asks for one until the clerk picks it.
    m_typeBox->setCurrentIndex(-1);
}

void LedgerPage::summaryRows(std::vector<ListRow> &rows)
{
    // Only income has the two trainee-fee rows, numbered 1 and 2, which is why reloadList numbers
    // income entries from 3.
    if (!m_side.income)
        return;
    const QString date = DateText(m_datePicker->selectedDate());
    const QString note = QStringLiteral("详见底部状态提示栏内容.");
    rows.push_back(entryRow(1, m_totals.feeTotalText(), QStringLiteral("培训费合计"), date, note, FeeSummaryId));
    rows.push_back(entryRow(2, m_totals.miscFeeTotalText(), QStringLiteral("学杂费合计"), date, note, MiscSummaryId));
}

void LedgerPage::showTraineeFees()
{
    // Found by their item values: a header click may have put them anywhere in the list.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const int id = m_model->row(row).itemValue;
        if (id == FeeSummaryId)
            m_model->setCell(row, AmountColumn, m_totals.feeTotalText());
        else if (id == MiscSummaryId)
            m_model->setCell(row, AmountColumn, m_totals.miscFeeTotalText());
    }
}

ListRow LedgerPage::entryRow(int number, const QString &amount, const QString &type, const QString &time,
                             const QString &remark, int id)
{
    ListRow row;
    for (const QString &cell : {NumberToText(number), amount, type, time, remark})
        row.append(cell);
    row.itemValue = id;
    return row;
}

void LedgerPage::setRegister(const QString &registerPath)
{
    if (!RegisterAddress::looksLikeServer(registerPath) && !AdoptSharedEntryFile(m_side, registerPath))
        MessageBox::show(this, QStringLiteral("旧账目文件 %1 没能改名归入数据库 %2，文件已原样保留。")
                                   .arg(m_side.entryFileName, QFileInfo(registerPath).fileName()),
                         QStringLiteral("信息："), MessageBox::Icon::Warning);
    m_store = EntryStore::forRegister(registerPath);
    // A server's intakes share the school's type lists, which differ from the run directory's.
    loadTypes();
}

void LedgerPage::loadList()
{
    // Only this path reports a damaged file; the reloads done after refused changes stay silent.
    if (reloadList() == EntryFileContents::State::Damaged) {
        // Never replaced: what is in it may still be recovered.
        MessageBox::show(this, m_store->damagedText(m_side), QStringLiteral("信息："), MessageBox::Icon::Warning);
    }
}

EntryFileContents::State LedgerPage::reloadList()
{
    const EntryList contents = m_store ? m_store->read(m_side) : EntryList();
    std::vector<ListRow> rows;
    summaryRows(rows);
    // The identities are cleared but m_nextId keeps counting, so an identity from before the
    // reload is never handed out again.
    m_liveIds.clear();
    m_shown.clear();
    const int first = m_side.income ? 3 : 1;
    for (int i = 0; i < contents.entries.size(); ++i) {
        const StoredEntry &stored = contents.entries[i];
        // Identities grow in stored order, which keeps m_liveIds sorted ascending; recordNumber
        // and deleteEntry rely on this for lower_bound.
        const int id = m_nextId++;
        rows.push_back(entryRow(first + i, NumberToText(stored.entry.amount), stored.entry.type, stored.entry.time, stored.entry.remark, id));
        m_liveIds.push_back(id);
        m_shown.emplace(id, stored);
    }
    // A missing file still counts as shown, since its empty list matches what the store holds;
    // only damaged contents, or no store at all, block changes.
    m_listShowsFile = m_store && contents.state != EntryFileContents::State::Damaged;
    m_model->setRows(std::move(rows));
    // The balance follows at once, so it is true after a reload at any moment.
    if (m_side.income) {
        // The side's total replaces the one in LedgerTotals rather than being added to it, so
        // repeated reloads never count entries twice.
        m_totals.setOtherIncome(contents.total);
        m_totals.refreshIncomeTotals();
    } else {
        m_totals.setTotalExpense(contents.total);
        m_totals.refreshBalance();
    }
    return contents.state;
}

void LedgerPage::clearEntries()
{
    if (!m_store)
        return;
    // Even when the clear is refused and reported, the reload shows whatever remains.
    if (!m_store->clear(m_side))
        reportFileNotChanged();
    // Whatever the clear did, the rows and their record numbers come from the store again.
    loadList();
}

std::optional<LedgerPage::Input> LedgerPage::checkedInput()
{
    if (m_typeBox->currentIndex() < 0) {
        MessageBox::show(this, m_side.noTypeMessage);
        return std::nullopt;
    }
    // Empty text gets its own message, while text that TypedEntryAmount refuses, such as "50元" or
    // "0", gets the number message.
    const QString amountText = m_amountBox->text().trimmed();
    if (amountText.isEmpty()) {
        MessageBox::show(this, m_side.noAmountMessage);
        return std::nullopt;
    }
    const std::optional<float> amount = TypedEntryAmount(amountText);
    if (!amount) {
        MessageBox::show(this, QStringLiteral("请输入大于0的整数或者小数！"));
        return std::nullopt;
    }
    // The type is taken from m_typeList at the selector's index, and loadTypes fills both from the
    // same names.
    return Input{m_typeList.value(m_typeBox->currentIndex()), *amount};
}

bool LedgerPage::listShowsEntries()
{
    if (m_listShowsFile)
        return true;
    // Rows say which entry they are by their place in the store: show the entries first.
    if (m_store && reloadList() == EntryFileContents::State::Damaged)
        reportFileNotOpened();
    return false;
}

bool LedgerPage::accepted(EntryStore::Outcome outcome)
{
    using Outcome = EntryStore::Outcome;
    // Stale and NotCovered reload because the stored entries are known to differ from the list;
    // Busy only asks for a retry.
    switch (outcome) {
    case Outcome::Done:
        return true;
    case Outcome::Stale:
        MessageBox::show(this, QStringLiteral("这条记录已被其他窗口修改或删除，本次没有写入，列表已显示当前的记录。"),
                         QStringLiteral("信息："), MessageBox::Icon::Warning);
        reloadList();
        return false;
    case Outcome::NotCovered:
        // Another desk's entries or fees changed the balance: it is shown as it now stands.
        MessageBox::show(this, QStringLiteral("余额不足！"));
        reloadList();
        return false;
    case Outcome::Busy:
        MessageBox::show(this, QStringLiteral("其他窗口正在记账，本次没有写入，请稍后再试。"), QStringLiteral("信息："),
                         MessageBox::Icon::Warning);
        return false;
    case Outcome::NotOpened:
        reportFileNotOpened();
        return false;
    case Outcome::NotWritten:
        reportFileNotChanged();
        return false;
    }
    return false;
}

const StoredEntry &LedgerPage::shownEntry(int row) const
{
    // Only rows that carry an entry identity may be passed here: summary rows are absent from
    // m_shown, and at() throws for them.
    return m_shown.at(m_model->row(row).itemValue);
}

void LedgerPage::addEntry()
{
    const std::optional<Input> input = checkedInput();
    if (!input)
        return;
    // The shown totals are checked first so the clerk gets an answer at once; MustCover has the
    // store check again against what is stored.
    if (!balanceCovers(input->amount)) {
        MessageBox::show(this, QStringLiteral("余额不足！"));
        return;
    }
    if (!listShowsEntries())
        return;
    StoredEntry stored;
    if (!accepted(m_store->add(m_side, {input->type, input->amount, m_timeBox->text(), m_remarkBox->text()},
                               EntryStore::Rule::MustCover, &stored)))
        return;
    // The new identity is larger than every other, so push_back keeps m_liveIds sorted, matching
    // an entry appended at the end of the store.
    const int id = m_nextId++;
    m_liveIds.push_back(id);
    m_shown.emplace(id, stored);
    // rowCount already includes income's two summary rows, so numbering continues; the cell keeps
    // the text as typed, e.g. "1e3", while the total takes the parsed 1000.
    m_model->appendRow(entryRow(m_model->rowCount() + 1, m_amountBox->text(), input->type, m_timeBox->text(),
                                m_remarkBox->text(), id));
    addToTotal(input->amount);
}

void LedgerPage::modifyEntry()
{
    const std::optional<Input> input = checkedInput();
    if (!input)
        return;
    if (!balanceCovers(input->amount)) {
        MessageBox::show(this, QStringLiteral("余额不足！"));
        // For income this only warns.
        if (!m_side.income)
            return;
    }
    const int row = entryRowToChange(QStringLiteral("请选中需要修改的某条记录."));
    if (row < 0)
        return;
    // The old amount is read before the cells are overwritten; for example, a change from 100 to
    // 150 adds 50 to the total.
    const float previous = float(TextToNumber(m_model->cell(row, AmountColumn)));
    StoredEntry stored;
    const EntryStore::Rule rule = m_side.income ? EntryStore::Rule::None : EntryStore::Rule::MustCover;
    // The record number and the shown copy let the store refuse with Stale when the entry at that
    // position is no longer what the list shows.
    if (!accepted(m_store->modify(m_side, recordNumber(row), shownEntry(row),
                                  {input->type, input->amount, m_timeBox->text(), m_remarkBox->text()}, rule, &stored)))
        return;
    // The copy the store returned replaces the shown one, so the next change is compared against
    // what was just written.
    m_shown[m_model->row(row).itemValue] = stored;
    m_model->setCell(row, AmountColumn, m_amountBox->text());
    m_model->setCell(row, TypeColumn, input->type);
    m_model->setCell(row, TimeColumn, m_timeBox->text());
    m_model->setCell(row, RemarkColumn, m_remarkBox->text());
    addToTotal(input->amount - previous);
}

void LedgerPage::deleteEntry()
{
    const int row = entryRowToChange(QStringLiteral("请选中需要删除的某条记录."));
    if (row < 0 || !deleteConfirmed(row))
        return;
    // The amount is read before removeRow takes the row away.
    const float amount = float(TextToNumber(m_model->cell(row, AmountColumn)));
    if (!accepted(m_store->remove(m_side, recordNumber(row), shownEntry(row))))
        return;
    const int id = m_model->row(row).itemValue;
    // The identity is present and the vector is sorted, so lower_bound lands exactly on it;
    // erasing it moves every later entry's record number down by one.
    m_liveIds.erase(std::lower_bound(m_liveIds.begin(), m_liveIds.end(), id));
    m_shown.erase(id);
    m_model->removeRow(row);
    addToTotal(-amount);
}

bool LedgerPage::deleteConfirmed(int row)
{
    // Named as the list shows it, so the clerk sees which entry goes; No is what Enter answers.
    const QString question = QStringLiteral("确认真的删除此条记录吗?\n%1：%2  %3：%4  %5：%6")
                                 .arg(m_side.titles[TimeColumn], m_model->cellText(row, TimeColumn), m_side.titles[TypeColumn],
                                      m_model->cellText(row, TypeColumn), m_side.titles[AmountColumn],
                                      m_model->cellText(row, AmountColumn));
    // No is the default answer, so pressing Enter keeps the entry.
    return MessageBox::show(this, question, QStringLiteral("删除记录"), MessageBox::Icon::None, MessageBox::Buttons::YesNo,
                            MessageBox::Answer::No)
           == MessageBox::Answer::Yes;
}

void LedgerPage::reportFileNotChanged()
{
    MessageBox::show(this, m_store->notWrittenText(m_side), QStringLiteral("信息："), MessageBox::Icon::Warning);
}

void LedgerPage::reportFileNotOpened()
{
    MessageBox::show(this, m_store->notOpenedText(m_side), QStringLiteral("信息："), MessageBox::Icon::Warning);
}

bool LedgerPage::balanceCovers(float amount) const
{
    return BalanceCovers(m_side.income, amount, m_totals.totalIncome(), m_totals.totalExpense());
}

int LedgerPage::entryRowToChange(const QString &noneMessage)
{
    const int row = m_list->selectedRow();
    if (row < 0) {
        MessageBox::show(this, noneMessage);
        return -1;
    }
    // The summary row carries no entry.
    if (m_model->row(row).itemValue < 0) {
        MessageBox::show(this, QStringLiteral("该条记录不能修改."));
        return -1;
    }
    return listShowsEntries() ? row : -1;
}

int LedgerPage::recordNumber(int row) const
{
    const int id = m_model->row(row).itemValue;
    // The record number is the index in m_liveIds plus 1; for example, with identities {4, 5, 9},
    // the row holding 9 is record 3.
    return int(std::lower_bound(m_liveIds.begin(), m_liveIds.end(), id) - m_liveIds.begin()) + 1;
}

void LedgerPage::rowClicked(int row)
{
    if (row < 0) {
        MessageBox::show(this, m_side.emptyClickMessage);
        return;
    }
    // Modify and delete take the amount of the row they act on off the total.
    m_amountBox->setText(m_model->cellText(row, AmountColumn));
    // The match is exact and case-sensitive; a type no longer in the list leaves the selector's
    // current choice unchanged.
    const int type = m_typeBox->findText(m_model->cellText(row, TypeColumn), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (type >= 0)
        m_typeBox->setCurrentIndex(type);
    m_timeBox->setText(m_model->cellText(row, TimeColumn));
    m_remarkBox->setText(m_model->cellText(row, RemarkColumn));
}

// The held total is adjusted in single precision by the difference only; the store is not read
// again.
void LedgerPage::addToTotal(float delta)
{
    if (m_side.income) {
        m_totals.setOtherIncome(m_totals.otherIncome() + delta);
        m_totals.refreshIncomeTotals();
    } else {
        m_totals.setTotalExpense(m_totals.totalExpense() + delta);
        m_totals.refreshBalance();
    }
}

void LedgerPage::sortByColumn(int column)
{
    // The direction flips on every header click, whatever the column, and the first click sorts
    // ascending.
    m_sortAscending = !m_sortAscending;
    SortListByColumn(*m_list, column, m_sortAscending);
}

} // namespace vanteo

/*
 * Builds the account dialog, opens a connection of its own to the register, upgrades table manager
 * and fills the list. Each action makes a short-lived AccountStore over the shared m_connection
 * and m_records and checks its input in a set order. It passes along the version recorded for the
 * row when the list was filled, so that a row changed at another desk in between is refused rather
 * than overwritten. Roles and versions are kept per 编号 beside the rows, and the list is reloaded
 * after such a refusal or a failure.
 */
#include "accounts/AccountSettingsWindow.h"

#include "BuildSettings.h"
#include "accounts/AccountStore.h"
#include "accounts/LoginCheck.h"
#include "accounts/PasswordDigest.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "ui/MessageBox.h"
#include "ui/Named.h"
#include "ui/OpenFailure.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vanteo {

namespace {

// Title of the informational messages; warnings carry titles of their own.
const QString Notice = QStringLiteral("操作提示!");

// Shown when the store finds that the row no longer matches the version recorded when the list was
// filled; each caller reloads the list after showing it.
QString ChangedElsewhereText()
{
    return QStringLiteral("该用户刚被其他电脑修改过,没有保存.\n列表中现在是最新的用户,请核对后再操作.");
}

// A new password that is not empty: only blanks would digest as the empty password, and a
// character GBK lacks would digest as "?".
bool passwordStorable(QWidget *parent, const QString &password, const QString &title)
{
    if (PasswordIsBlank(password)) {
        MessageBox::show(parent, QStringLiteral("密码不能全是空格,请重新输入."), title, MessageBox::Icon::Warning);
        return false;
    }
    // Reached only when the password has a non-blank character, so an all-blank password gets the
    // blank message and never this one.
    if (PasswordCanBeStored(password))
        return true;
    MessageBox::show(parent, QStringLiteral("密码中有无法保存的字符(如表情符号),请换一个密码."), QStringLiteral("提示信息!"),
                     MessageBox::Icon::Warning);
    return false;
}

} // namespace

// m_loggedInId stays empty unless the logged-in account's register is the same file as
// databasePath. On another register nothing counts as the user's own account, and an operator is
// listed no row.
AccountSettingsWindow::AccountSettingsWindow(const QString &databasePath, const LoggedInAccount &loggedIn,
                                             QWidget *owner)
    : QDialog(owner), m_loggedInId(loggedIn.idIn(databasePath)), m_role(loggedIn.role)
{
    setObjectName(QStringLiteral("用户登录设置窗口"));
    setWindowTitle(QStringLiteral("用户登录设置窗口"));
    setModal(true);

    // The 密码 column is only a placeholder: loadAccounts leaves it empty in every row.
    m_model = new RecordListModel({QStringLiteral("用户名"), QStringLiteral("密码")}, this);
    m_list = new RecordListView(m_model);
    m_list->setObjectName(QStringLiteral("超级列表框1"));
    m_list->setColumnWidths({250, 50});
    m_userNameBox = new QLineEdit;
    m_userNameBox->setObjectName(QStringLiteral("编辑框33"));
    m_passwordBox = new QLineEdit;
    m_passwordBox->setObjectName(QStringLiteral("编辑框44"));
    m_passwordBox->setEchoMode(QLineEdit::Password);
    m_oldPasswordBox = new QLineEdit;
    m_oldPasswordBox->setObjectName(QStringLiteral("编辑框原密码"));
    m_oldPasswordBox->setEchoMode(QLineEdit::Password);
    m_oldPasswordBox->setToolTip(QStringLiteral("修改自己的密码时,请输入原来的密码."));
    m_administratorBox = new QCheckBox(QStringLiteral("管理员"));
    m_administratorBox->setObjectName(QStringLiteral("选择框管理员"));
    m_administratorBox->setToolTip(QStringLiteral("管理员可以管理用户和数据库;不选则为操作员,只能修改自己的密码."));
    m_defaultPasswordNote = named<QLabel>(QStringLiteral("标签默认密码"), QStringLiteral("admin 仍在使用默认密码,请尽快修改."));
    m_defaultPasswordButton = NamedButton(QStringLiteral("按钮修改默认密码"), QStringLiteral("现在修改"));
    QPushButton *add = NamedButton(QStringLiteral("按钮添加"), QStringLiteral("添加"));
    QPushButton *change = NamedButton(QStringLiteral("按钮修改"), QStringLiteral("改密码"));
    QPushButton *remove = NamedButton(QStringLiteral("按钮删除"), QStringLiteral("删除"));

    auto *frame = new QGroupBox(QStringLiteral("操作员登录账户密码设置"));
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("用户名：")), 0, 0);
    fields->addWidget(m_userNameBox, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("密  码：")), 1, 0);
    fields->addWidget(m_passwordBox, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("原密码：")), 2, 0);
    fields->addWidget(m_oldPasswordBox, 2, 1);
    fields->addWidget(m_administratorBox, 3, 1);
    auto *note = new QHBoxLayout;
    note->addWidget(m_defaultPasswordNote, 1);
    note->addWidget(m_defaultPasswordButton);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(change);
    buttons->addWidget(remove);
    auto *inner = new QVBoxLayout(frame);
    inner->addLayout(note);
    inner->addWidget(m_list, 1);
    inner->addLayout(fields);
    inner->addLayout(buttons);
    (new QVBoxLayout(this))->addWidget(frame);
    resize(380, 420);

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AccountSettingsWindow::rowPicked);
    connect(add, &QPushButton::clicked, this, &AccountSettingsWindow::addAccount);
    connect(change, &QPushButton::clicked, this, &AccountSettingsWindow::changePassword);
    connect(remove, &QPushButton::clicked, this, &AccountSettingsWindow::deleteAccount);
    connect(m_defaultPasswordButton, &QPushButton::clicked, this, &AccountSettingsWindow::offerDefaultPasswordChange);

    // An operator changes only their own password: the rest is shown, but cannot be used.
    for (QWidget *adminControl : std::initializer_list<QWidget *>{add, remove, m_administratorBox}) {
        adminControl->setEnabled(isAdministrator());
        if (!isAdministrator())
            adminControl->setToolTip(AdministratorOnlyText());
    }

    // A failed open is reported, but the dialog is still built; upgradeTable then returns false on
    // the closed connection.
    if (!m_connection.open(databasePath))
        MessageBox::show(this, OpenFailureText(m_connection, databasePath), QStringLiteral("操作提示!"), MessageBox::Icon::Warning);
    AccountStore accounts(m_connection, m_records);
    // Runs before the list and the default-password check, because add and changePassword write
    // 密码散列, a column this adds to older tables.
    accounts.upgradeTable();
    // Only administrators are offered the change; an operator never sees the note or its button.
    const bool offerChange = isAdministrator() && AdminHasDefaultPassword(accounts);
    m_defaultPasswordNote->setVisible(offerChange);
    m_defaultPasswordButton->setVisible(offerChange);
    loadAccounts();
}

AccountSettingsWindow::~AccountSettingsWindow()
{
    // The record set runs on m_connection, so it is closed first.
    m_records.close();
    m_connection.close();
}

void AccountSettingsWindow::loadAccounts()
{
    std::vector<ListRow> rows;
    AccountStore accounts(m_connection, m_records);
    // Versions are taken for every account, hidden ones included; changePassword and deleteAccount
    // pass on the one for the chosen 编号.
    m_shownVersions = accounts.versions();
    m_shownRoles.clear();
    const QList<Account> all = accounts.accounts();
    for (const Account &account : all) {
        if (!isAdministrator() && account.id != m_loggedInId)
            continue;
        // The role is computed against the whole register, not just the listed rows, so an
        // operator's own row shows the role the store would give it.
        m_shownRoles.insert(account.id, RoleOf(account, all));
        ListRow row;
        row.recordId = account.id;
        row.append(account.userName);
        row.append({}); // the password column stays empty
        rows.push_back(std::move(row));
    }
    m_model->setRows(std::move(rows));
}

void AccountSettingsWindow::rowPicked()
{
    // Negative when no row is selected; the boxes then keep what they hold.
    const int row = m_list->selectedRow();
    if (row < 0)
        return;
    m_userNameBox->setText(m_model->cellText(row, 0));
    m_administratorBox->setChecked(m_shownRoles.value(m_model->row(row).recordId) == AccountRole::Administrator);
    // Both password boxes are emptied, so a password typed for one row is never applied to the
    // next.
    m_passwordBox->clear();
    m_oldPasswordBox->clear();
}

bool AccountSettingsWindow::administratorOnly()
{
    if (isAdministrator())
        return true;
    MessageBox::show(this, AdministratorOnlyText(), QStringLiteral("操作错误!"), MessageBox::Icon::Warning);
    return false;
}

void AccountSettingsWindow::offerDefaultPasswordChange()
{
    // Takes the first row named "admin", since a converted register may list that name more than
    // once.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->cellText(row, 0) != QLatin1StringView("admin"))
            continue;
        m_list->selectRow(row);
        // The build's default password is filled in as the old one only for the administrator's
        // own account, because changePassword asks for it there. It is set after the row is
        // selected, since rowPicked clears this box when the selection changes.
        if (m_model->row(row).recordId == m_loggedInId)
            m_oldPasswordBox->setText(QString::fromUtf8(build::DefaultAdminPassword));
        m_passwordBox->setFocus();
        return;
    }
}

void AccountSettingsWindow::addAccount()
{
    if (!administratorOnly())
        return;
    const QString userName = m_userNameBox->text();
    const QString password = m_passwordBox->text();
    if (userName.isEmpty()) {
        MessageBox::show(this, QStringLiteral("名称不能为空!"), QStringLiteral("提示信息!"), MessageBox::Icon::Warning);
        return;
    }
    if (password.isEmpty()) {
        MessageBox::show(this, QStringLiteral("密码不能为空!"), QStringLiteral("提示信息!"), MessageBox::Icon::Warning);
        return;
    }
    if (!passwordStorable(this, password, QStringLiteral("提示信息!")))
        return;
    AccountStore accounts(m_connection, m_records);
    // Duplicates are refused by name here, although everywhere else rows are acted on by 编号.
    if (accounts.exists(userName)) {
        MessageBox::show(this, QStringLiteral("用户名不能重复!"), QStringLiteral("操作错误!"), MessageBox::Icon::Warning);
        return;
    }
    const QString hash = PasswordHash(password);
    const AccountRole role = m_administratorBox->isChecked() ? AccountRole::Administrator : AccountRole::Operator;
    // An empty hash is taken as a failure and is never stored.
    if (!hash.isEmpty() && accounts.add(userName, hash, role)) {
        loadAccounts();
        MessageBox::show(this, QStringLiteral("添加成功,软件重启后生效."), Notice, MessageBox::Icon::Information);
        m_userNameBox->clear();
        m_passwordBox->clear();
        m_administratorBox->setChecked(false);
    } else {
        MessageBox::show(this, QStringLiteral("添加失败."), Notice, MessageBox::Icon::Information);
    }
    m_userNameBox->setFocus();
}

std::optional<qint64> AccountSettingsWindow::selectedAccount()
{
    const int row = m_list->selectedRow();
    if (row < 0) {
        // Without a selected row the statement would name no account and still report success.
        MessageBox::show(this, QStringLiteral("请先在列表中选中一个用户."), Notice, MessageBox::Icon::Information);
        return std::nullopt;
    }
    return m_model->row(row).recordId;
}

void AccountSettingsWindow::changePassword()
{
    const QString password = m_passwordBox->text();
    // The checks run in this order: both boxes filled, a storable password, a selected row,
    // rights, the typed name against the row, and the old password. Only then is anything written.
    if (m_userNameBox->text().isEmpty()) {
        MessageBox::show(this, QStringLiteral("用户名称不能为空."), QStringLiteral("操作错误!"), MessageBox::Icon::Warning);
        return;
    }
    if (password.isEmpty()) {
        MessageBox::show(this, QStringLiteral("密码不能为空."), QStringLiteral("操作错误!"), MessageBox::Icon::Warning);
        return;
    }
    if (!passwordStorable(this, password, QStringLiteral("操作错误!")))
        return;
    const std::optional<qint64> account = selectedAccount();
    if (!account)
        return;
    // Never true while m_loggedInId is empty, so without a logged-in account in this register
    // every change counts as another user's.
    const bool ownAccount = account == m_loggedInId;
    // For any row but their own, an operator stops here, and administratorOnly shows the reason.
    if (!ownAccount && !administratorOnly())
        return;
    // The password goes to the selected row: a user name typed over it must not be taken for
    // the account being changed.
    if (m_userNameBox->text() != m_model->cellText(m_list->selectedRow(), 0)) {
        // An operator lists only their own row, so for them a mismatch means another user's name
        // was typed.
        const QString text = isAdministrator()
            ? QStringLiteral("用户名与列表中选中的用户不一致,请在列表中选中要改密码的用户.")
            : QStringLiteral("操作员只能修改自己的密码,不能修改其他用户的密码.");
        MessageBox::show(this, text, QStringLiteral("操作错误!"), MessageBox::Icon::Warning);
        return;
    }
    AccountStore accounts(m_connection, m_records);
    // Someone else at the desk of a logged-in operator must not take the account over. An
    // administrator needs no old password for another account, but one typed is checked all the
    // same: a wrong one is never passed over with a success message.
    const bool oldPasswordTyped = !m_oldPasswordBox->text().isEmpty();
    if ((ownAccount || oldPasswordTyped) && !accounts.passwordMatches(*account, m_oldPasswordBox->text())) {
        MessageBox::show(this, QStringLiteral("原密码不对,请输入您现在的密码."), QStringLiteral("操作错误!"), MessageBox::Icon::Warning);
        m_oldPasswordBox->clear();
        m_oldPasswordBox->setFocus();
        return;
    }
    const QString hash = PasswordHash(password);
    // An empty hash counts as a failure without touching the store.
    const AccountStore::Change change =
        hash.isEmpty() ? AccountStore::Change::Failed : accounts.changePassword(*account, hash, m_shownVersions.value(*account));
    // After a change made elsewhere, the list is reloaded, so the next attempt carries the present
    // version.
    if (change == AccountStore::Change::ChangedElsewhere) {
        MessageBox::show(this, ChangedElsewhereText(), QStringLiteral("操作错误!"), MessageBox::Icon::Warning);
        loadAccounts();
    } else if (change == AccountStore::Change::Done) {
        loadAccounts();
        MessageBox::show(this, QStringLiteral("修改成功,软件重启后生效."), Notice, MessageBox::Icon::Information);
        m_userNameBox->clear();
        m_passwordBox->clear();
        m_oldPasswordBox->clear();
        // Checked again, since this may have been the change away from the default password.
        const bool offerChange = isAdministrator() && AdminHasDefaultPassword(accounts);
        m_defaultPasswordNote->setVisible(offerChange);
        m_defaultPasswordButton->setVisible(offerChange);
    } else {
        MessageBox::show(this, QStringLiteral("修改失败."), Notice, MessageBox::Icon::Information);
        loadAccounts(); // the row may have gone in another window
    }
}

void AccountSettingsWindow::deleteAccount()
{
    if (!administratorOnly())
        return;
    const std::optional<qint64> account = selectedAccount();
    if (!account)
        return;
    AccountStore accounts(m_connection, m_records);
    // Refused before the question, and checked again as the row goes.
    if (refuseRemoval(accounts.checkRemoval(*account, m_loggedInId)))
        return;
    const auto answer = MessageBox::show(this, QStringLiteral("确认真的删除此条记录吗?"), QStringLiteral("删除用户"),
                                         MessageBox::Icon::None, MessageBox::Buttons::OkCancel);
    if (answer != MessageBox::Answer::Ok)
        return;
    // The version recorded when the list was filled goes with the removal, so a row renamed,
    // re-ranked or re-passworded elsewhere since then is kept.
    if (refuseRemoval(accounts.remove(*account, m_loggedInId, m_shownVersions.value(*account))))
        return;
    loadAccounts();
    m_userNameBox->clear();
    m_passwordBox->clear();
}

bool AccountSettingsWindow::refuseRemoval(AccountStore::Removal removal)
{
    using Removal = AccountStore::Removal;
    // Every outcome but Allowed shows a message and returns true; the two that may come from
    // another desk's changes also reload the list.
    switch (removal) {
    case Removal::Allowed:
        return false;
    case Removal::LastAccount:
        MessageBox::show(this, QStringLiteral("不能删除最后一个用户,至少要保留一个登录用户."), QStringLiteral("操作错误!"),
                         MessageBox::Icon::Warning);
        break;
    case Removal::LastAdministrator:
        MessageBox::show(this, QStringLiteral("不能删除最后一个管理员,至少要保留一个管理员."), QStringLiteral("操作错误!"),
                         MessageBox::Icon::Warning);
        break;
    case Removal::LoggedIn:
        MessageBox::show(this, QStringLiteral("不能删除当前登录的用户."), QStringLiteral("操作错误!"), MessageBox::Icon::Warning);
        break;
    case Removal::ChangedElsewhere:
        MessageBox::show(this, ChangedElsewhereText(), QStringLiteral("操作错误!"), MessageBox::Icon::Warning);
        loadAccounts();
        break;
    case Removal::Failed:
        MessageBox::show(this, QStringLiteral("删除失败."), Notice, MessageBox::Icon::Information);
        // The row may have gone in another window: the list shows what is on disk.
        loadAccounts();
        break;
    }
    return true;
}

} // namespace vanteo

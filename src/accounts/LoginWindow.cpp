/*
 * Runs the login dialog from start to finish. prepare() chooses the run directory, may stop on an
 * archive folder, lists the register files and the server intakes, and writes an empty register
 * when there is nothing to list. Picking an entry opens that register on the window's own
 * connection, upgrades its account table, lists its user names and may fill in the default admin
 * password. logIn() hands the typed name and password to LoginCheck and accepts the dialog only on
 * Admitted, keeping the account's name, id and role. m_connection and m_records are shared by
 * every pick and closed when the window closes.
 */
#include "accounts/LoginWindow.h"

#include "BuildSettings.h"
#include "accounts/AccountStore.h"
#include "accounts/LoginCheck.h"
#include "data/DatabaseTemplate.h"
#include "data/RegisterAddress.h"
#include "data/RunDirectory.h"
#include "data/ServerRegisters.h"
#include "legacy/JetFile.h"
#include "legacy/ConversionPrompt.h"
#include "ui/MessageBox.h"
#include "ui/Named.h"
#include "ui/OpenFailure.h"

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace vanteo {

namespace {

// Compared exactly with the user box text, so "Admin" or " admin" does not count as this account.
const QString AdminName = QStringLiteral("admin");
// Written into the run directory only when neither files nor server intakes were found.
const QString NewDatabaseName = QStringLiteral("新数据库.mdb");

QString defaultAdminPassword()
{
    return QString::fromUtf8(build::DefaultAdminPassword);
}

} // namespace

// Only builds the controls; nothing is listed until prepare() runs.
LoginWindow::LoginWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("用户登录"));
    setWindowTitle(QStringLiteral("用户登录"));
    setModal(true);
    buildControls();
}

LoginWindow::~LoginWindow()
{
    // Also covers a window destroyed without passing through done().
    closeConnection();
}

void LoginWindow::buildControls()
{
    auto *banner = named<QLabel>(QStringLiteral("标签4"), QStringLiteral("Vanteo 驾校学员管理系统"));
    QFont bannerFont = banner->font();
    bannerFont.setPointSizeF(bannerFont.pointSizeF() * 1.6);
    bannerFont.setBold(true);
    banner->setFont(bannerFont);
    banner->setAlignment(Qt::AlignCenter);

    auto *frame = named<QGroupBox>(QStringLiteral("分组框1"), QStringLiteral("Orvanta系列软件之二"));
    auto *slogan = named<QLabel>(QStringLiteral("透明标签3"),
                                 QStringLiteral("轻松管理学员资料  快速查询学员信息 自动统计人数经费  智能设置报表打印"));
    slogan->setWordWrap(true);

    auto *databaseLabel = named<QLabel>(QStringLiteral("标签3"), QStringLiteral("选择数据库"));
    m_databaseBox = named<QComboBox>(QStringLiteral("组合框年级数据库"));
    m_userBox = named<QComboBox>(QStringLiteral("组合框用户名"));
    m_passwordBox = named<QLineEdit>(QStringLiteral("编辑框密码"));
    m_passwordBox->setEchoMode(QLineEdit::Password);
    // Enter moves between the boxes rather than pressing a default button.
    m_loginButton = NamedButton(QStringLiteral("按钮登录"), QStringLiteral("登录"));
    m_cancelButton = NamedButton(QStringLiteral("按钮2"), QStringLiteral("取消"));
    m_busyPicture = named<QLabel>(QStringLiteral("图片框2"), QStringLiteral("正在验证…"));
    m_busyPicture->hide();

    auto *grid = new QGridLayout(frame);
    grid->addWidget(slogan, 0, 0, 1, 2);
    grid->addWidget(databaseLabel, 1, 0);
    grid->addWidget(m_databaseBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("输入用户名")), 2, 0);
    grid->addWidget(m_userBox, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("输入此密码")), 3, 0);
    grid->addWidget(m_passwordBox, 3, 1);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_busyPicture);
    buttons->addStretch(1);
    buttons->addWidget(m_loginButton);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    const QString pickTip = QStringLiteral("请选择数据库.");
    const QString loginTip = QStringLiteral("管理员输入用户名密码份登录,拥有管理权限.");
    m_databaseBox->setToolTip(pickTip);
    databaseLabel->setToolTip(pickTip);
    banner->setToolTip(pickTip);
    m_userBox->setToolTip(QStringLiteral("admin默认密码为%1.").arg(defaultAdminPassword()));
    m_passwordBox->setToolTip(QStringLiteral("默认用户名admin密码为%1.").arg(defaultAdminPassword()));
    m_loginButton->setToolTip(loginTip);
    slogan->setToolTip(loginTip + QStringLiteral("\r\n游客不需输入用户名密码进入,只有查询权限."));

    // The filters make Enter in either combo box move the focus on, and Enter in the password box
    // clicks the login button.
    m_databaseBox->installEventFilter(this);
    m_userBox->installEventFilter(this);
    // Not raised while a QSignalBlocker is held, which is how prepare() and databasePicked() fill
    // the boxes without reacting to their own changes.
    connect(m_databaseBox, &QComboBox::currentIndexChanged, this, &LoginWindow::databasePicked);
    connect(m_userBox, &QComboBox::currentIndexChanged, this, &LoginWindow::userPicked);
    connect(m_passwordBox, &QLineEdit::returnPressed, m_loginButton, &QPushButton::click);
    connect(m_loginButton, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString RegistersLeftBehindText(const RunDirectoryChoice &choice, const QString &madeNew)
{
    const QString program = QDir::toNativeSeparators(choice.programDirectory);
    const QString run = QDir::toNativeSeparators(choice.path);
    QString text = choice.why == RunDirectoryChoice::Why::ProgramDirectoryReadOnly
                       ? QStringLiteral("本软件所在的文件夹「%1」不能写入，所以数据库文件放在「%2」。").arg(program, run)
                       : QStringLiteral("本软件是作为安装的程序运行的（所在文件夹「%1」只放程序），所以数据库文件放在「%2」。").arg(program, run);
    // Sorted so the list reads the same on every start, e.g. {"b.mdb","a.mdb"} is shown as
    // "a.mdb、b.mdb".
    QStringList names = choice.registersLeftBehind;
    names.sort();
    text += QStringLiteral("\n「%1」里的数据库文件（%2）不在这里，登录时不会列出：要使用它们，请把它们复制到「%3」，"
                           "或把本软件放到可以写入的文件夹中运行。")
                .arg(program, names.join(QStringLiteral("、")), run);
    if (!madeNew.isEmpty())
        text += QStringLiteral("\n「%1」里还没有数据库，已新建一个空的数据库「%2」。").arg(run, madeNew);
    return text;
}

bool IsInsideArchive(const QString &directory)
{
    // Anchored, so each rule must cover a whole folder name: "7za1b2c" matches (7z, letter a, four
    // hex digits), while "7zip" does not, because "p" is not a hex digit.
    static const QRegularExpression unpackFolder(QStringLiteral("^(rar\\$.*|7z[a-z][0-9a-f]{4,}|\\.fr-.+)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // Both separators: a Windows path may reach us as it was typed.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Empty pieces from doubled or leading separators are dropped, so only real folder names are
    // tested.
    const QStringList folders = QDir::fromNativeSeparators(directory).split(separators, Qt::SkipEmptyParts);
    return std::any_of(folders.begin(), folders.end(),
                       [](const QString &folder) { return unpackFolder.match(folder).hasMatch(); });
}

bool LoginWindow::prepare()
{
    const RunDirectoryChoice choice = ChooseRunDirectory();
    const QString runDirectory = choice.path;
    // Asked before anything is listed; any answer other than Yes returns false and the program
    // ends.
    if (IsInsideArchive(runDirectory)) {
        const auto answer = MessageBox::show(
            this, QStringLiteral("在压缩包中运行会影响本软件效果，建议解压后使用；是否在压缩包中继续运行？"),
            QStringLiteral("操作环境提示"), MessageBox::Icon::Information, MessageBox::Buttons::YesNo);
        if (answer != MessageBox::Answer::Yes)
            return false;
    }
    // A trailing slash lets a file name be appended directly when an entry is picked.
    m_runDirectory = runDirectory.endsWith(u'/') ? runDirectory : runDirectory + u'/';

    // Held to the end of prepare(), so neither filling the box nor resetting it to -1 picks a
    // register.
    const QSignalBlocker blocker(m_databaseBox);
    m_databaseBox->addItems(ListDatabaseFiles());
    m_databaseBox->setToolTip(QStringLiteral("请选择数据库.\n数据库文件夹：%1").arg(QDir::toNativeSeparators(runDirectory)));
    const bool noFiles = m_databaseBox->count() == 0;
    bool madeNew = false;
    // addServerIntakes() runs on every start because it is the left operand; a new register is
    // written only when it listed no intakes and there are no files.
    if (addServerIntakes() == 0 && noFiles) {
        madeNew = WriteDatabaseTemplate(m_runDirectory + NewDatabaseName);
        if (madeNew)
            m_databaseBox->insertItem(0, NewDatabaseName);
        else
            MessageBox::show(this, QStringLiteral("暂无数据库文件. "), QStringLiteral("操作提示!"), MessageBox::Icon::Information);
    }
    // Shown after any new register exists, so the text can name it.
    if (!choice.registersLeftBehind.isEmpty())
        MessageBox::show(this, RegistersLeftBehindText(choice, madeNew ? NewDatabaseName : QString()),
                         QStringLiteral("数据库文件夹"), MessageBox::Icon::Warning);
    m_databaseBox->setPlaceholderText(QStringLiteral("请选择数据库"));
    // No entry is selected: the operator must choose a register before any connection opens.
    m_databaseBox->setCurrentIndex(-1);
    m_databaseBox->setFocus();
    return true;
}

int LoginWindow::addServerIntakes()
{
    QStringList unreachable;
    const QList<RegisterAddress> intakes = SchoolIntakes(&unreachable);
    for (const RegisterAddress &intake : intakes)
        m_databaseBox->addItem(intake.displayName(), intake.text());
    // One line that cannot be picked for each server that does not answer; the files stay usable.
    auto *items = qobject_cast<QStandardItemModel *>(m_databaseBox->model());
    // Servers that do not answer add no intake, so they are not part of the returned count.
    for (const QString &server : std::as_const(unreachable)) {
        m_databaseBox->addItem(QStringLiteral("服务器 %1 连接不上，只能使用本机的数据库文件").arg(RegisterAddress::parse(server).serverDisplayName()));
        // Without a standard item model the line stays enabled.
        if (items)
            items->item(m_databaseBox->count() - 1)->setEnabled(false);
    }
    return int(intakes.size());
}

void LoginWindow::databasePicked(int index)
{
    // -1 comes from clearing or resetting the box, which picks nothing.
    if (index < 0)
        return;
    // Intakes on a server carry their address; files are named by their text.
    const QString serverAddress = m_databaseBox->itemData(index).toString();
    m_databasePath = serverAddress.isEmpty() ? m_runDirectory + m_databaseBox->itemText(index) : serverAddress;
    // Only a file path is checked on disk; a server address goes straight to open().
    if (serverAddress.isEmpty() && !QFileInfo(m_databasePath).isFile()) {
        MessageBox::show(this, QStringLiteral("数据库不存在.请重新下载或建立数据库."), QStringLiteral("操作提示"));
        m_loginButton->setEnabled(false);
        return;
    }
    // A file in the older format is only opened once the operator accepts its conversion.
    if (JetFile::inspect(m_databasePath).isJet()) {
        // Nothing of an earlier pick may stay open or listed while the operator decides.
        closeConnection();
        {
            const QSignalBlocker blocker(m_userBox);
            m_userBox->clear();
        }
        m_passwordBox->clear();
        if (!OfferLegacyConversion(this, m_databasePath)) {
            // Not opened; unpicked again, so that the operator can pick it (or another) anew.
            m_databasePath.clear();
            const QSignalBlocker blocker(m_databaseBox);
            m_databaseBox->setCurrentIndex(-1);
            m_databaseBox->setFocus();
            return;
        }
    }
    // A failed open is reported but processing continues, so the user box is still emptied and
    // refilled with whatever the store can read.
    if (!m_connection.open(m_databasePath))
        MessageBox::show(this, OpenFailureText(m_connection, m_databasePath), QStringLiteral("操作提示!"), MessageBox::Icon::Warning);
    AccountStore accounts(m_connection, m_records);
    // A register from before strong passwords gets their columns; a read-only one still logs in.
    accounts.upgradeTable();
    {
        const QSignalBlocker blocker(m_userBox);
        m_userBox->clear();
        m_userBox->addItems(accounts.userNames());
        // The first name is preselected while signals are blocked, so userPicked() cannot clear
        // the password filled in next.
        m_userBox->setCurrentIndex(m_userBox->count() > 0 ? 0 : -1);
    }
    // The default password is filled in only while "admin" still has it.
    m_adminHasDefaultPassword = AdminHasDefaultPassword(accounts);
    if (m_userBox->currentText() == AdminName && m_adminHasDefaultPassword)
        m_passwordBox->setText(defaultAdminPassword());
    else
        m_passwordBox->clear();
    m_userBox->setFocus();
}

void LoginWindow::userPicked(int index)
{
    // Switching to admin keeps the password box as it is; any other name clears it, so the default
    // password is never offered for another account.
    if (index >= 0 && m_userBox->itemText(index) != AdminName)
        m_passwordBox->clear();
    m_passwordBox->setFocus();
}

void LoginWindow::logIn()
{
    // The checks run in box order, and each one focuses the box it found empty.
    if (m_databaseBox->currentIndex() < 0) {
        MessageBox::show(this, QStringLiteral("年级段数据不能为空.."), QStringLiteral("操作提示"));
        m_databaseBox->setFocus();
        return;
    }
    const QString userName = m_userBox->currentText();
    if (userName.isEmpty()) {
        MessageBox::show(this, QStringLiteral("用户名不能为空."), QStringLiteral("操作提示"));
        m_userBox->setFocus();
        return;
    }
    const QString password = m_passwordBox->text();
    if (password.isEmpty()) {
        MessageBox::show(this, QStringLiteral("密码不能为空."), QStringLiteral("操作提示"));
        m_passwordBox->setFocus();
        return;
    }

    // The check runs on this thread; the strong hash may take a noticeable fraction of a second,
    // during which the label is the only sign of work.
    m_busyPicture->show();
    // A converted register may hold the name twice: the password tells which row logs in.
    AccountStore accounts(m_connection, m_records);
    // A new LoginCheck is made for each try; the lockout count lives in the register, not in this
    // window.
    const LoginOutcome outcome = LoginCheck(accounts, *m_clock).attempt(userName, password);
    using Result = LoginOutcome::Result;
    if (outcome.result == Result::Admitted) {
        m_operatorName = userName;
        m_operatorAccountId = outcome.accountId;
        m_operatorRole = outcome.role;
        // Disabled so a second click cannot start another check before accept() closes the window.
        m_loginButton->setEnabled(false);
        accept();
        return;
    }
    const QString notice = QStringLiteral("操作提示!");
    // A locked name gets the remaining lock time; a wrong password gets the wait it just earned,
    // e.g. the fifth wrong try in a row gives 30 s, shown as "30秒".
    if (outcome.result == Result::Locked)
        MessageBox::show(this, QStringLiteral("该用户密码输错次数过多,已暂时锁定,请%1后再试.").arg(WaitText(outcome.wait)), notice,
                         MessageBox::Icon::Warning);
    else if (outcome.wait.count() > 0)
        MessageBox::show(this, QStringLiteral("您输入的口令不对,该用户已连续输错多次,请%1后再试.").arg(WaitText(outcome.wait)), notice,
                         MessageBox::Icon::Warning);
    else
        MessageBox::show(this, QStringLiteral("您输入的口令不对,请重新输入."), notice);
    m_busyPicture->hide();
    // Cleared after every refusal, so the next try always starts from an empty box.
    m_passwordBox->clear();
    m_passwordBox->setFocus();
}

void LoginWindow::done(int result)
{
    // Whichever way the window closes, its record set and connection go with it.
    closeConnection();
    QDialog::done(result);
}

void LoginWindow::closeConnection()
{
    // The record set is built on m_connection, so it closes first.
    m_records.close();
    m_connection.close();
}

bool LoginWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_databaseBox) {
                m_userBox->setFocus();
                // Returning true consumes the key, so the combo box never handles that Enter
                // itself.
                return true;
            }
            if (watched == m_userBox) {
                m_passwordBox->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vanteo

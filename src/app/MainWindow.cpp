/*
 * The application's main window: after the login it builds the menus, the four tab pages (trainee
 * list, trainee form, income and expense ledgers) and the status bar, opens the register and
 * routes every command to the page or helper that carries it out. The constructor only places the
 * window and makes the register watch and link; start runs the login and only then buildWindow, so
 * pages exist only for an operator who was let in. The pages share m_connection and m_records;
 * reopenDatabase and reconnectRegister replace the open register, and changes made by other desks
 * reload the lists once no modal question is open.
 */
#include "app/MainWindow.h"

#include "BuildSettings.h"
#include "accounts/AccountSettingsWindow.h"
#include "accounts/AccountStore.h"
#include "accounts/LoginCheck.h"
#include "accounts/LoginWindow.h"
#include "app/HelpWindow.h"
#include "app/MainActions.h"
#include "app/WindowPlacement.h"
#include "data/Conversions.h"
#include "data/DatabaseTemplate.h"
#include "data/NetworkFileSystem.h"
#include "data/RecordSet.h"
#include "data/RegisterLink.h"
#include "data/RegisterAddress.h"
#include "data/RegisterWatch.h"
#include "data/RunDirectory.h"
#include "data/ServerRegisters.h"
#include "data/SettingsFile.h"
#include "exchange/ImportWindow.h"
#include "exchange/ListExport.h"
#include "insight/UpcomingExams.h"
#include "insightwindows/CheckWindow.h"
#include "insightwindows/StatisticsWindow.h"
#include "insightwindows/UpcomingExamsWindow.h"
#include "exchange/UpdateCheck.h"
#include "legacy/ConversionPrompt.h"
#include "legacy/JetFile.h"
#include "ledger/EntryStore.h"
#include "ledger/LedgerPage.h"
#include "ledger/LedgerTotals.h"
#include "ledger/TypeWindow.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "maintenance/DatabaseFiles.h"
#include "maintenance/NewIntake.h"
#include "maintenance/SwitchDatabaseWindow.h"
#include "register/StudentChanges.h"
#include "register/StudentFields.h"
#include "register/StudentFormPage.h"
#include "register/StudentListPage.h"
#include "register/StudentStore.h"
#include "register/TraineeWrites.h"
#include "reports/PrintSetupWindow.h"
#include "reports/RecordFormPrint.h"
#include "ui/Dialogs.h"
#include "ui/MainPages.h"
#include "ui/MessageBox.h"
#include "ui/OpenFailure.h"
#include "ui/ProgressWindow.h"
#include "ui/StatusParts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QSet>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace vanteo {

namespace {

// The automatic update check waits ten seconds after start; the timer is single-shot.
constexpr int UpdateCheckDelayMs = 10000;
// How long reopenDatabase pauses, still handling events, between closing the old register and
// opening the new one.
constexpr int ReopenWaitMs = 2000;
// How often a change that waits for an open question looks whether it may be shown.
constexpr int ChangesWaitingMs = 300;

// The status bar's last part points out that admin still opens with the build's password.
void ShowDefaultPasswordNote(StatusParts &status, bool adminHasDefaultPassword)
{
    // Count - 1 is the status bar's last part; an empty text clears the note once admin's password
    // has been changed.
    status.setText(StatusParts::Count - 1,
                   adminHasDefaultPassword ? QStringLiteral("admin仍为默认密码,请在登录设置中修改") : QString());
}

} // namespace

MainWindow::MainWindow()
{
    setObjectName(QStringLiteral("窗口"));
    setWindowIcon(ProgramIcon());
    // Where the operator left it, or a size that shows the whole status bar.
    const std::optional<WindowPlacement> kept = LoadWindowPlacement();
    // The kept geometry, if any, goes in with the screens' available areas and the frame margins,
    // from which OpeningGeometry works out where the window opens.
    setGeometry(OpeningGeometry(kept ? std::optional(kept->geometry) : std::nullopt, AvailableScreenAreas(), WindowFrameMargins()));
    FitFrameOnScreenOnceShown(this);
    // Maximizing after the normal geometry is set keeps that geometry as the one restored when the
    // window is un-maximized.
    if (kept && kept->maximized)
        setWindowState(Qt::WindowMaximized);
    // Made here, not in buildWindow: closeConnection, which the destructor runs even when the
    // login was left, stops both of them.
    m_watch = new RegisterWatch(this);
    m_link = new RegisterLink(this);
    connect(m_link, &RegisterLink::lost, this, &MainWindow::showLinkLost);
    connect(m_link, &RegisterLink::reachable, this, &MainWindow::reconnectRegister);
}

void MainWindow::buildWindow()
{
    // Order matters: LedgerTotals writes into the status parts, buildPages hands m_status and
    // m_totals to the pages, and connectCommands needs the actions, pages, timers and update
    // checker already made.
    m_actions = std::make_unique<MainActions>(this);
    m_status = std::make_unique<StatusParts>(statusBar());
    m_totals = std::make_unique<LedgerTotals>(*m_status);
    buildPages();

    // The cover is laid over the toolbar by placeCover whenever a page other than the list is
    // shown; its filled background hides the buttons beneath.
    m_cover = new QLabel(this);
    m_cover->setObjectName(QStringLiteral("标签42"));
    m_cover->setAutoFillBackground(true);
    m_cover->hide();

    m_updateTimer = new QTimer(this);
    m_updateTimer->setObjectName(QStringLiteral("时钟4"));
    m_updateTimer->setSingleShot(true);
    m_updates = std::make_unique<UpdateChecker>(this);
    // The checker opens the website through the same action as the menu, and ends the program
    // through endProgram, which still asks about unsaved form edits.
    m_updates->setOpenWebsite([this] { m_actions->website->trigger(); });
    m_updates->setEndProgram([this] { endProgram(); });

    // Restarted by showOtherDesksTrainees and showOtherDesksLedger while a modal window is open,
    // so they try again every 300 ms.
    m_changesWaiting = new QTimer(this);
    m_changesWaiting->setSingleShot(true);
    m_changesWaiting->setInterval(ChangesWaitingMs);

    connectCommands();
}

MainWindow::~MainWindow()
{
    // Stops the link and watch and closes the register; m_tray is null when the login was left.
    closeConnection();
    if (m_tray)
        m_tray->hide();
}

void MainWindow::buildPages()
{
    auto *centre = new QWidget(this);
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_linkNotice = new QLabel(centre);
    m_linkNotice->setObjectName(QStringLiteral("连接状态"));
    m_linkNotice->setWordWrap(true);
    m_linkNotice->setMargin(6);
    m_linkNotice->setStyleSheet(QStringLiteral("background: #fff3cd; color: #7a4b00;"));
    m_linkNotice->hide();
    m_pages = new QTabWidget(centre);
    m_pages->setObjectName(QStringLiteral("高级选择夹1"));
    layout->addWidget(m_linkNotice);
    layout->addWidget(m_pages);
    setCentralWidget(centre);

    // Added in the order of MainPage's indices.
    m_studentPage = new StudentListPage(m_connection, m_records);
    m_pages->addTab(m_studentPage, QStringLiteral("学员资料"));

    // The change handler works on the list page's view, so the list page must be made first; the
    // form page then uses both.
    m_changes = std::make_unique<StudentChanges>(m_connection, *m_studentPage->list(), *m_status);
    m_formPage = new StudentFormPage(m_records, *m_studentPage->list(), *m_changes);
    m_pages->addTab(m_formPage, QStringLiteral("添加编辑"));

    // Both ledger pages write their totals through the one LedgerTotals, which also holds the
    // trainee fees counted in the income.
    m_incomePage = new LedgerPage(LedgerSide::Income(), *m_totals);
    m_pages->addTab(m_incomePage, QStringLiteral("收入详单"));
    m_expensePage = new LedgerPage(LedgerSide::Expense(), *m_totals);
    m_pages->addTab(m_expensePage, QStringLiteral("支出详单"));
}

void MainWindow::connectCommands()
{
    MainActions &a = *m_actions;
    connect(a.accountSettings, &QAction::triggered, this, &MainWindow::openAccountSettings);
    connect(a.exportExcel, &QAction::triggered, this, &MainWindow::exportCurrentList);
    connect(a.importExcel, &QAction::triggered, this, &MainWindow::importTrainees);
    connect(a.newDatabase, &QAction::triggered, this, &MainWindow::newDatabase);
    connect(a.backupDatabase, &QAction::triggered, this, &MainWindow::backupDatabase);
    connect(a.switchDatabase, &QAction::triggered, this, &MainWindow::switchDatabase);
    connect(a.clearData, &QAction::triggered, this, &MainWindow::clearAllData);
    connect(a.exit, &QAction::triggered, this, &MainWindow::exitProgram);
    connect(a.refresh, &QAction::triggered, this, &MainWindow::refreshStudentList);
    connect(a.checkData, &QAction::triggered, this, &MainWindow::openCheckWindow);
    connect(a.statistics, &QAction::triggered, this, &MainWindow::openStatistics);
    connect(a.upcomingExams, &QAction::triggered, this, &MainWindow::openUpcomingExams);
    // The menu items reach the form page directly; only the toolbar buttons below go through the
    // list-page guard of connectToolButton.
    connect(a.viewStudent, &QAction::triggered, m_formPage, &StudentFormPage::viewSelected);
    connect(a.newStudent, &QAction::triggered, m_formPage, &StudentFormPage::startNew);
    connect(a.editStudent, &QAction::triggered, m_formPage, &StudentFormPage::editSelected);
    connect(a.deleteStudent, &QAction::triggered, this, &MainWindow::deleteStudent);
    connect(a.conditionQuery, &QAction::triggered, m_studentPage, &StudentListPage::showConditionQuery);
    connect(a.timeQuery, &QAction::triggered, m_studentPage, &StudentListPage::showTimeQuery);
    connect(a.sortByColumn, &QAction::triggered, m_studentPage, &StudentListPage::sortBySelectedColumn);
    connect(a.hideColumn, &QAction::triggered, m_studentPage, &StudentListPage::hideSelectedColumn);
    connect(a.showAllColumns, &QAction::triggered, m_studentPage, &StudentListPage::showAllColumns);
    connect(m_studentPage, &StudentListPage::mainPageRequested, this, &MainWindow::showMainPage);
    // A switch away from the form can be turned back by pageChanged when its edits may not be
    // dropped.
    connect(a.incomePage, &QAction::triggered, this, [this] { m_pages->setCurrentIndex(MainPage::Income); });
    connect(a.expensePage, &QAction::triggered, this, [this] { m_pages->setCurrentIndex(MainPage::Expense); });
    connect(a.printPreview, &QAction::triggered, this, &MainWindow::printCurrentPage);
    connect(a.help, &QAction::triggered, this, [this] { OpenHelp(this); });
    connect(a.website, &QAction::triggered, this, [] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(build::WebsiteAddress))); });
    connect(a.checkForUpdate, &QAction::triggered, this, [this] { m_updates->check(UpdateChecker::Mode::FromMenu); });
    connect(a.blog, &QAction::triggered, this, [] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(build::BlogAddress))); });

    // Each toolbar handler runs only while the list page is shown; see connectToolButton.
    connectToolButton(a.accountButton, [this] { openAccountSettings(); });
    connectToolButton(a.refreshButton, [this] { refreshStudentList(); });
    connectToolButton(a.exitButton, [this] { exitProgram(); });
    // 新增, 修改 and 删除 show the list page first, then act as their menu items.
    connectToolButton(a.newButton, [this] { showMainPage(); m_formPage->startNew(); });
    connectToolButton(a.editButton, [this] { showMainPage(); m_formPage->editSelected(); });
    connectToolButton(a.deleteButton, [this] { showMainPage(); deleteStudent(); });
    connectToolButton(a.printButton, [this] { OpenPrintSetup(m_studentPage->list(), this); });

    // pageChanged keeps the form shown while its edits may not be dropped, and shows or hides the
    // toolbar cover.
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::pageChanged);
    connect(m_studentPage, &StudentListPage::statisticsShown, this, &MainWindow::showStatistics);
    connect(m_studentPage, &StudentListPage::columnMenuRequested, this, [this] { m_actions->columnMenu->popup(QCursor::pos()); });
    connect(m_studentPage, &StudentListPage::rowMenuRequested, this, [this] { m_actions->studentMenu->popup(QCursor::pos()); });
    connect(m_studentPage, &StudentListPage::viewRequested, m_formPage, &StudentFormPage::viewSelected);
    connect(m_formPage, &StudentFormPage::pageRequested, m_pages, &QTabWidget::setCurrentIndex);
    connect(m_formPage, &StudentFormPage::feeTotalsChanged, this, &MainWindow::refreshIncomeTotals);
    connect(m_formPage, &StudentFormPage::traineesWritten, this, &MainWindow::queueExamsNote);
    for (LedgerPage *page : {m_incomePage, m_expensePage}) {
        connect(page, &LedgerPage::manageTypesRequested, this, [this, page] {
            // A page that has no entry store yet ignores the request.
            if (!page->store())
                return;
            TypeWindow window(page->side(), *page->store(), this);
            window.exec();
            // However the window was closed, the selector shows what the file now holds.
            page->loadTypes();
        });
        connect(page, &LedgerPage::printRequested, this, [this, page] { OpenPrintSetup(page->list(), this); });
    }
    // The flag is set before the attempt, so a change that must wait for an open question stays
    // pending for the m_changesWaiting retry.
    connect(m_watch, &RegisterWatch::traineesChanged, this, [this] {
        m_traineesChanged = true;
        showOtherDesksTrainees();
    });
    connect(m_watch, &RegisterWatch::ledgerChanged, this, [this] {
        m_ledgerChanged = true;
        showOtherDesksLedger();
    });
    // Both are tried; each returns at once when its flag is clear.
    connect(m_changesWaiting, &QTimer::timeout, this, [this] {
        showOtherDesksTrainees();
        showOtherDesksLedger();
    });
    connect(m_updateTimer, &QTimer::timeout, this, [this] {
        // One automatic update check per run.
        m_updateTimer->stop();
        m_updates->check(UpdateChecker::Mode::Automatic);
    });
}

// The handler is copied into the connection, so a temporary passed at the call site is fine. Away
// from the list page the click only shows and raises the cover over the toolbar and runs nothing.
void MainWindow::connectToolButton(QAction *button, const std::function<void()> &handler)
{
    connect(button, &QAction::triggered, this, [this, handler] {
        if (m_pages->currentIndex() != MainPage::StudentList) {
            m_cover->show();
            m_cover->raise();
            return;
        }
        handler();
    });
}

// The school name comes from the settings file, else the build's default; with a register open the
// caption reads "<school> - <register display name>".
void MainWindow::showCaption()
{
    const QString schoolName = SettingsFile().read(SchoolSection, SchoolNameKey);
    QString caption = schoolName.isEmpty() ? QString::fromUtf8(build::DefaultSchoolName) : schoolName;
    // One register per intake: the caption says which one is open, so nobody works in the wrong year.
    if (!m_state.databasePath.isEmpty())
        caption += QStringLiteral(" - ") + RegisterAddress::parse(m_state.databasePath).displayName();
    setWindowTitle(caption);
}

// Returns false, with nothing built, when the login cannot be prepared or is not accepted. The
// caption is shown once before the login with only the school name, and again once the register is
// known.
bool MainWindow::start()
{
    showCaption();

    LoginWindow login(this);
    if (!login.prepare() || login.exec() != QDialog::Accepted)
        return false;
    // Menus, pages and status bar are built for an operator who has been let in, so the login's
    // password check, deliberately large in memory, does not come on top of them.
    buildWindow();
    // The session state is taken from the login before anything uses it.
    m_state.databasePath = login.databasePath();
    m_state.operatorName = login.operatorName();
    showCaption();
    m_state.operatorAccount = login.operatorAccount();

    m_status->setText(StatusParts::Operator, m_state.operatorName);
    ShowDefaultPasswordNote(*m_status, login.adminHasDefaultPassword());
    // Rights are applied before any page is used, so a non-administrator never sees the database
    // commands enabled.
    applyOperatorRights();
    showMainPage();
    m_studentPage->showConditionQuery();
    m_studentPage->setSelectedHeaderColumn(-1);
    // A failed open only warns: the window still comes up and the loads below run on the unopened
    // connection.
    if (!m_connection.open(m_state.databasePath))
        MessageBox::show(this, OpenFailureText(m_connection, m_state.databasePath), QStringLiteral("操作提示!"), MessageBox::Icon::Warning);
    warnOfSharedFolder(m_state.databasePath);
    // Indexes are ensured before the trainee list is read.
    EnsureTraineeIndexes(m_connection);
    m_studentPage->loadStudentList();
    m_studentPage->loadQueryFields();
    m_expensePage->loadTypes();
    m_incomePage->loadTypes();
    loadLedger();
    m_incomePage->list()->fitAllColumns();
    m_expensePage->list()->fitAllColumns();
    // Watching starts once the register and ledger are loaded.
    watchRegister();

    // The tray icon is made even without a system tray but shown only when one is available; the
    // destructor and endProgram hide it.
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(QString::fromUtf8(build::DefaultSchoolName));
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
    m_updateTimer->start(UpdateCheckDelayMs);
    return true;
}

// Runs modally; the default-password note is rechecked afterwards with a record set and account
// store on the shared connection.
void MainWindow::openAccountSettings()
{
    AccountSettingsWindow window(m_state.databasePath, m_state.operatorAccount, this);
    window.exec();
    // However the window was closed, the note follows admin's password as the register now
    // holds it. The check's answer is kept per accounts, so it is usually read back at once.
    RecordSet records(m_connection);
    AccountStore accounts(m_connection, records);
    ShowDefaultPasswordNote(*m_status, AdminHasDefaultPassword(accounts));
}

// For non-administrators the database actions are disabled with a tooltip saying why; these are
// the same actions as in the database menu and on its button.
void MainWindow::applyOperatorRights()
{
    const bool administrator = m_state.operatorAccount.role == AccountRole::Administrator;
    MainActions &a = *m_actions;
    // The database button opens the database menu, whose items are all administrators' own.
    for (QAction *action : {a.newDatabase, a.backupDatabase, a.switchDatabase, a.clearData, a.databaseButton}) {
        action->setEnabled(administrator);
        if (!administrator)
            action->setToolTip(AdministratorOnlyText());
    }
    // Tooltips inside the database menu are turned on only for non-administrators, whose disabled
    // items then explain themselves.
    a.databaseMenu->setToolTipsVisible(!administrator);
}

// A second guard at the start of the administrators' commands: true for an administrator,
// otherwise a warning and false.
bool MainWindow::administratorOnly()
{
    if (m_state.operatorAccount.role == AccountRole::Administrator)
        return true;
    MessageBox::show(this, AdministratorOnlyText(), QStringLiteral("操作提示!"), MessageBox::Icon::Warning);
    return false;
}

// setCurrentIndex runs pageChanged, which can send the tabs back to the form when its edits may
// not be dropped; the result tells whether the list page is really shown, and callers stop when it
// is false.
bool MainWindow::showMainPage()
{
    if (m_pages->currentIndex() != MainPage::StudentList)
        m_pages->setCurrentIndex(MainPage::StudentList);
    return m_pages->currentIndex() == MainPage::StudentList;
}

void MainWindow::showStatistics(const RegisterStatistics &statistics)
{
    // The three totals are written as text; refreshIncomeTotals reads the fee totals back from
    // these parts.
    m_status->setText(StatusParts::TraineeCount, NumberToText(statistics.count));
    m_status->setText(StatusParts::TrainingFeeTotal, NumberToText(statistics.fee));
    m_status->setText(StatusParts::MiscFeeTotal, NumberToText(statistics.misc));
    // The exams note reads the trainees once more: it follows every fill of the list (start,
    // 刷新, an import, another register, another desk's change), once the list holds every row
    // and shows its totals, so that neither the first screen nor the rest of the list waits for it.
    queueExamsNote();
    // A long register's rows are read after the window is up; its income counts their fees.
    if (statistics.wholeRegister)
        refreshIncomeTotals();
}

void MainWindow::refreshIncomeTotals()
{
    // The ledger counts the fees of every trainee. The status bar's fee totals are those of
    // the list, which a query narrows: the register is then asked.
    if (m_studentPage->listsWholeRegister()) {
        // When the list holds the whole register, the fee totals are read back from the status bar
        // texts that showStatistics wrote; when a failed register read gives no fees, the trainee
        // fees are left as they were and only the totals are refreshed.
        m_totals->setTraineeFees(TextToInt(m_status->text(StatusParts::TrainingFeeTotal)),
                                 TextToInt(m_status->text(StatusParts::MiscFeeTotal)));
    } else if (const std::optional<TraineeFees> fees = ReadTraineeFees(m_connection)) {
        m_totals->setTraineeFees(fees->fee, fees->misc);
    }
    m_totals->refreshIncomeTotals();
}

void MainWindow::clearLedger()
{
    // A page whose file refused the clear says so and goes on showing what the file holds.
    m_incomePage->clearEntries();
    m_expensePage->clearEntries();
}

void MainWindow::loadLedger()
{
    // Each register keeps its own entries; the income load counts the fee totals of the
    // register's trainees, shown by the trainee list loaded before.
    for (LedgerPage *page : {m_expensePage, m_incomePage}) {
        // The register is set before the list is loaded, expense page first, income page second.
        page->setRegister(m_state.databasePath);
        page->loadList();
    }
}

// Returns false, with the current register still open and in use, when the new one cannot be
// opened or its trainee table counted; the trial connection is closed at the end of the block,
// before the switch starts.
bool MainWindow::reopenDatabase(const QString &path)
{
    // Tried on a connection of its own first: a register that cannot be opened or read never
    // takes the place of the one in use.
    {
        DatabaseConnection trial;
        RecordSet trainees(trial);
        if (!trial.open(path)
            || !trainees.open(QStringLiteral("select count(*) from 学员管理"), RecordSet::Source::Statement)) {
            const QString shown = RegisterAddress::parse(m_state.databasePath).displayName();
            MessageBox::show(this, QStringLiteral("%1\n仍在使用原来的登记册「%2」。").arg(OpenFailureText(trial, path), shown),
                             QStringLiteral("操作提示!"), MessageBox::Icon::Warning);
            return false;
        }
    }
    // The list page is marked busy from closing the old register until everything of the new one
    // is loaded.
    m_studentPage->setBusy(true);
    closeConnection();
    // The window keeps handling input and painting while it waits.
    QEventLoop wait;
    QTimer::singleShot(ReopenWaitMs, &wait, &QEventLoop::quit);
    wait.exec();
    // The new path is kept and shown in the caption even when the open below fails; that failure
    // is only warned about and the method still returns true.
    m_state.databasePath = path;
    showCaption();
    if (!m_connection.open(path))
        MessageBox::show(this, OpenFailureText(m_connection, path), QStringLiteral("操作提示!"), MessageBox::Icon::Warning);
    warnOfSharedFolder(path);
    EnsureTraineeIndexes(m_connection);
    showMainPage();
    // The form starts over so that it holds no trainee of the old register.
    m_formPage->startOver();
    m_studentPage->loadStudentList();
    loadLedger();
    watchRegister();
    m_studentPage->setBusy(false);
    return true;
}

// Gives the full path of a new .mdb file in the run directory, e.g. 新年级 gives
// RunDirectoryFile("新年级.mdb"); nullopt when the dialog is cancelled, the name is refused, or a
// file of that name already exists.
std::optional<QString> MainWindow::askDatabaseName(const QString &title, const QString &prompt, const QString &initial)
{
    const std::optional<QString> name = Dialogs::getText(this, title, prompt, initial);
    if (!name)
        return std::nullopt;
    if (const std::optional<QString> refused = RefusedDatabaseName(*name)) {
        MessageBox::show(this, *refused, QStringLiteral("操作提示!"), MessageBox::Icon::Warning);
        return std::nullopt;
    }
    const QString fileName = *name + QStringLiteral(".mdb");
    if (DatabaseNameTaken(fileName)) {
        MessageBox::show(this, QStringLiteral("该文件名已经存在，请重新命名."));
        return std::nullopt;
    }
    return RunDirectoryFile(fileName);
}

void MainWindow::newDatabase()
{
    if (!administratorOnly() || !showMainPage())
        return;
    const QString notice = QStringLiteral("操作提示!");
    std::optional<QString> path;
    // A desk working on a server register makes the new intake there; a local desk writes a
    // template file in the run directory.
    if (RegisterAddress::looksLikeServer(m_state.databasePath)) {
        // A desk on a server makes the new intake on that server.
        const std::optional<QString> name =
            Dialogs::getText(this, QStringLiteral("新建数据库命名"), QStringLiteral("请给服务器上新建的年级命名."), QStringLiteral("新建年级"));
        if (!name)
            return;
        QString message;
        // The server name goes in without askDatabaseName's checks; on failure message holds the
        // text shown.
        path = MakeIntakeBeside(m_state.databasePath, *name, &message);
        if (!path) {
            MessageBox::show(this, message, notice, MessageBox::Icon::Warning);
            return;
        }
    } else {
        path = askDatabaseName(QStringLiteral("新建数据库命名"), QStringLiteral("请给新建数据库命名."), QStringLiteral("新建数据库"));
        if (!path)
            return;
        if (!WriteDatabaseTemplate(*path)) {
            MessageBox::show(this, QStringLiteral("新建数据库失败. "), notice, MessageBox::Icon::Information);
            return;
        }
    }
    // Answering No leaves the new register unused and tells the operator to choose it at the next
    // login.
    if (MessageBox::show(this, QStringLiteral("新建数据库成功,需要切换到新建是数据库吗?"), QStringLiteral("操作提示"),
                         MessageBox::Icon::Information, MessageBox::Buttons::YesNo)
        != MessageBox::Answer::Yes) {
        MessageBox::show(this, QStringLiteral("新建数据库成功,下次登录的时候选择新的数据库登录. "), notice, MessageBox::Icon::Information);
        return;
    }
    // Success is reported only when the switch worked; reopenDatabase shows its own failure
    // message.
    if (reopenDatabase(*path))
        MessageBox::show(this, QStringLiteral("新建数据库成功,已经切换到新的数据库. "), notice, MessageBox::Icon::Information);
}

void MainWindow::backupDatabase()
{
    if (!administratorOnly() || !showMainPage())
        return;
    const std::optional<QString> path = askDatabaseName(QStringLiteral("备份数据库命名"), QStringLiteral("请给备份数据库命名."),
                                                        BackupDefaultName(QDateTime::currentDateTime()));
    if (!path)
        return;
    QString refusal, error;
    // The ledger entries belong to the register, so they go into the backup too.
    const bool copied = BackUpDatabase(m_state.databasePath, *path, &refusal, &error);
    // A refusal ends the backup with its own warning; otherwise copied chooses the message, and a
    // failure appends error to it.
    if (!refusal.isEmpty()) {
        MessageBox::show(this, refusal, QStringLiteral("操作提示!"), MessageBox::Icon::Warning);
        return;
    }
    MessageBox::show(this, copied ? QStringLiteral("备份成功,备份文件保存在本软件同目录下. ") : QStringLiteral("数据库备份失败. ") + error,
                     QStringLiteral("操作提示!"), MessageBox::Icon::Information);
}

void MainWindow::switchDatabase()
{
    if (!administratorOnly() || !showMainPage())
        return;
    // No question first: each register keeps its own ledger, so a switch loses nothing.
    const RegisterAddress current = RegisterAddress::parse(m_state.databasePath);
    // The window is told the current register: a server's display name, or the local file's name.
    SwitchDatabaseWindow window(current.isServer() ? current.displayName() : QFileInfo(m_state.databasePath).fileName(), this);
    window.exec();
    if (window.choice().isEmpty()) {
        MessageBox::show(this, QStringLiteral("没有选择切换数据库."), QStringLiteral("请重新选择"), MessageBox::Icon::Information);
        return;
    }
    // The choice is either a server address, taken as it stands, or a file name in the run
    // directory.
    const QString path = RegisterAddress::looksLikeServer(window.choice()) ? window.choice() : RunDirectoryFile(window.choice());
    // An old Jet-format file is switched to only when OfferLegacyConversion returns true;
    // otherwise the current register stays open.
    if (JetFile::inspect(path).isJet() && !OfferLegacyConversion(this, path))
        return;
    reopenDatabase(path);
}

void MainWindow::clearAllData()
{
    if (!administratorOnly() || !showMainPage())
        return;
    const QString notice = QStringLiteral("操作提示!");
    // Only the listed trainees go: a query may have narrowed the list.
    const std::vector<qint64> listed = m_studentPage->model()->recordIds();
    // The count asked about is that of the listed ids, e.g. 30 when a query shows 30 of 200
    // trainees.
    const QString question = QStringLiteral("本操作将删除列表中的%1名学员并清空收支记录，建议先备份数据库。是否继续本操作？").arg(listed.size());
    if (MessageBox::show(this, question, notice, MessageBox::Icon::Information, MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
        return;
    const bool deleted = DeleteStudentRecords(m_connection, listed);
    MessageBox::show(this, deleted ? QStringLiteral("数据初始化成功.") : QStringLiteral("数据初始化失败，没有删除任何学员."), notice,
                     deleted ? MessageBox::Icon::Information : MessageBox::Icon::Warning);
    showMainPage();
    // Either way the list shows what the register now holds, and the form no deleted trainee.
    m_formPage->startOver();
    m_studentPage->loadStudentList();
    // The ledger is cleared only when the trainees were deleted; a failed deletion leaves the
    // entries as they were.
    if (deleted)
        clearLedger();
    refreshIncomeTotals();
}

void MainWindow::exportCurrentList()
{
    const int page = m_pages->currentIndex();
    // The form page, and any other page, has no list and gets the message below.
    RecordListModel *list = page == MainPage::StudentList ? m_studentPage->model()
        : page == MainPage::Income    ? m_incomePage->list()->listModel()
        : page == MainPage::Expense   ? m_expensePage->list()->listModel()
                                      : nullptr;
    if (!list) {
        MessageBox::show(this, QStringLiteral("没有需要导出的内容."), QStringLiteral("导出失败"), MessageBox::Icon::Information);
        return;
    }
    exportList(list);
}

void MainWindow::exportList(RecordListModel *list)
{
    // Reads every row into the model first, so the file holds the whole list and not only the rows
    // read so far.
    list->readAllRows();
    // The name comes back with the chosen filter's suffix, replacing a file only when asked.
    const QString path = Dialogs::getSaveFileName(this, QStringLiteral("导出Excel"), RunDirectory(), ExportFileFilter());
    if (path.isEmpty())
        return;
    QString error;
    bool exported = false;
    bool cancelled = false;
    {
        // The progress window lives only in this block: cancelled is read before it closes, and
        // the messages below come after it has gone.
        ProgressWindow progress(this, QStringLiteral("导出Excel"), QStringLiteral("正在导出…"), ProgressWindow::Stop::Allowed);
        exported = ExportList(*list, path, &error, progress.callback());
        cancelled = progress.cancelled();
    }
    if (!exported) {
        if (cancelled)
            MessageBox::show(this, QStringLiteral("已取消导出，没有写入文件."), QStringLiteral("操作提示"), MessageBox::Icon::Information);
        else
            MessageBox::show(this, QStringLiteral("导出失败，文件没有写成：%1").arg(error), QStringLiteral("导出失败"),
                             MessageBox::Icon::Warning);
        return;
    }
    MessageBox::show(this, QStringLiteral("恭喜你,导出成功."), QStringLiteral("导出成功"), MessageBox::Icon::Information);
}

void MainWindow::openCheckWindow()
{
    // Each call opens another non-modal window owned by the main window; traineesReread makes it
    // run its checks again whenever the trainees are read anew.
    auto *window = new CheckWindow(m_connection, this);
    connect(this, &MainWindow::traineesReread, window, &CheckWindow::runChecks);
    connect(window, &ListWindow::exportRequested, this, &MainWindow::exportList);
    connect(window, &ListWindow::printRequested, this, [this](RecordListView *list) { OpenPrintSetup(list, this); });
    connect(window, &ListWindow::traineeRequested, this, &MainWindow::viewTrainee);
    window->show();
}

void MainWindow::openUpcomingExams()
{
    auto *window = new UpcomingExamsWindow(m_connection, this);
    connect(this, &MainWindow::traineesReread, window, &UpcomingExamsWindow::findExams);
    connect(window, &ListWindow::exportRequested, this, &MainWindow::exportList);
    connect(window, &ListWindow::printRequested, this, [this](RecordListView *list) { OpenPrintSetup(list, this); });
    connect(window, &ListWindow::traineeRequested, this, &MainWindow::viewTrainee);
    window->show();
}

void MainWindow::openStatistics()
{
    // The registers of the run directory, and the open one wherever it lives.
    QStringList registers{m_state.databasePath};
    const QDir runDirectory(RunDirectory());
    for (const QString &name : ListDatabaseFiles()) {
        const QString path = runDirectory.filePath(name);
        if (QFileInfo(path) != QFileInfo(m_state.databasePath))
            registers.append(path);
    }
    // And the intakes of the school's servers; one that does not answer is left out.
    for (const RegisterAddress &intake : SchoolIntakes()) {
        if (intake.text() != m_state.databasePath)
            registers.append(intake.text());
    }
    auto *window = new StatisticsWindow(registers, m_state.databasePath, this);
    // The registers ticked are counted again whenever the trainees are read anew, as the other
    // insight windows check again.
    connect(this, &MainWindow::traineesReread, window, &StatisticsWindow::tallyChosen);
    connect(window, &StatisticsWindow::exportRequested, this, &MainWindow::exportList);
    connect(window, &StatisticsWindow::printRequested, this, [this](RecordListView *list) { OpenPrintSetup(list, this); });
    window->show();
}

void MainWindow::viewTrainee(qint64 recordId)
{
    RecordListModel *list = m_studentPage->model();
    // All rows are read so that a trainee beyond the rows read so far is found too; rowOfRecord
    // gives a negative row when the id is not listed.
    list->readAllRows();
    const int row = list->rowOfRecord(recordId);
    if (row < 0) {
        // Refreshing brings back a trainee left out of the list, never one deleted since.
        const bool deleted = !TraineeWrites(m_connection).storedTexts(recordId);
        MessageBox::show(this,
                         deleted ? QStringLiteral("该学员已被删除,请重新检查后再查看.")
                                 : QStringLiteral("该学员不在当前列表中，请先刷新显示."),
                         QStringLiteral("操作提示"), MessageBox::Icon::Information);
        return;
    }
    // The form's unsaved edits may keep the list page from showing, and then nothing is selected.
    if (!showMainPage())
        return;
    m_studentPage->list()->selectRow(row);
    m_formPage->viewSelected();
    // The form comes to the front, over the window the trainee was asked from.
    raise();
    activateWindow();
}

void MainWindow::noteExamsSoon()
{
    QSet<qint64> trainees;
    // Exams within two days, today and tomorrow, per the note's text; the set counts each trainee
    // once, e.g. three exams of two trainees give "2 名".
    for (const UpcomingExam &exam : FindUpcomingExams(m_connection, QDate::currentDate(), 2))
        trainees.insert(exam.recordId);
    // Count - 2 is the part before the default-password note; an empty text clears it when nobody
    // has an exam.
    m_status->setText(StatusParts::Count - 2,
                      trainees.isEmpty() ? QString() : QStringLiteral("今明两天有 %1 名学员考试").arg(trainees.size()));
}

void MainWindow::queueExamsNote()
{
    // Calls within one turn of the event loop are merged: a single zero-delay callback writes the
    // note and emits traineesReread once, after the current work, such as a list fill, has
    // finished.
    if (m_examsNoteQueued)
        return;
    m_examsNoteQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_examsNoteQueued = false;
        noteExamsSoon();
        // The open check, upcoming exams and statistics windows listen to this signal and recount.
        Q_EMIT traineesReread();
    });
}

void MainWindow::printCurrentPage()
{
    switch (m_pages->currentIndex()) {
    case MainPage::StudentList:
        // The trainee list is read in full before printing, so the print holds every row.
        m_studentPage->model()->readAllRows();
        OpenPrintSetup(m_studentPage->list(), this);
        break;
    case MainPage::Income: OpenPrintSetup(m_incomePage->list(), this); break;
    case MainPage::Expense: OpenPrintSetup(m_expensePage->list(), this); break;
    // Any other page, that is the form, is printed as a record form on a high-resolution printer.
    default: {
        QPrinter printer(QPrinter::HighResolution);
        PrintRecordForm(m_pages, printer, this);
        break;
    }
    }
}

void MainWindow::importTrainees()
{
    // The list, the status bar's totals and what is computed from them follow the new trainees.
    if (ImportWindow::run(this, m_connection, RunDirectory()))
        refreshStudentList();
}

void MainWindow::refreshStudentList()
{
    showMainPage();
    // When the link is lost or the check fails, the list is not reloaded here; reconnectRegister
    // reloads it once the register can be reached again.
    if (m_link->isLost() || !m_link->check()) {
        MessageBox::show(this, QStringLiteral("%1，正在重新连接；连接恢复后列表会自动重新读取。").arg(m_link->lostReason()),
                         QStringLiteral("操作提示"), MessageBox::Icon::Warning);
        return;
    }
    m_studentPage->loadStudentList();
    refreshIncomeTotals();
}

void MainWindow::pageChanged(int page)
{
    // Leaving the form with edits that may not be dropped sets the form back; that inner call sees
    // page equal to the form, passes this test and keeps m_shownPage on the form, so there is no
    // loop.
    if (m_shownPage == MainPage::StudentForm && page != MainPage::StudentForm && !m_formPage->mayDropEdits()) {
        m_pages->setCurrentIndex(MainPage::StudentForm);
        return;
    }
    m_shownPage = page;
    // Every page except the list gets the cover over the toolbar.
    m_cover->setVisible(page != MainPage::StudentList);
    if (page != MainPage::StudentList) {
        placeCover();
        m_cover->raise();
    }
}

void MainWindow::placeCover()
{
    // The cover lies over the toolbar, so that its buttons cannot be used away from the list page.
    if (m_cover)
        m_cover->setGeometry(m_actions->toolBar->geometry());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // m_formPage is null when the login was left, and then the window closes without asking.
    if (m_formPage && !m_formPage->mayDropEdits()) {
        event->ignore();
        return;
    }
    // normalGeometry is saved with the maximized flag, so a maximized window keeps its restored
    // size for the next start; a hidden window saves nothing.
    if (isVisible())
        SaveWindowPlacement({normalGeometry(), isMaximized()});
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeCover();
}

void MainWindow::closeConnection()
{
    // The link and watch are stopped before the record set and connection they use are closed.
    m_link->stop();
    if (m_linkNotice) // not there when the login was left
        m_linkNotice->hide();
    m_watch->stop();
    m_records.close();
    m_connection.close();
}

void MainWindow::watchRegister()
{
    QStringList entryFiles;
    // For a file register the two ledger entry files beside it are watched as well; a server
    // register watches only the connection.
    if (!m_connection.isServer()) {
        for (const LedgerSide *side : {&LedgerSide::Income(), &LedgerSide::Expense()})
            entryFiles.append(EntryFilePath(*side, m_state.databasePath));
    }
    m_watch->start(m_connection, entryFiles);
    m_link->watch(m_connection);
}

void MainWindow::showLinkLost(const QString &reason)
{
    m_linkNotice->setText(QStringLiteral("%1。正在自动重新连接，列表和正在填写的内容都保留着；连接恢复之前保存不了。").arg(reason));
    m_linkNotice->show();
}

void MainWindow::reconnectRegister()
{
    m_watch->stop();
    m_records.close();
    // When the register still cannot be opened, the link is told to keep trying, and the watch
    // stays stopped until a later attempt succeeds.
    if (!m_connection.open(m_state.databasePath)) {
        m_link->keepTrying();
        return;
    }
    watchRegister();
    m_linkNotice->hide();
    // The ledger's own connection to a server went down with it.
    for (LedgerPage *page : {m_expensePage, m_incomePage})
        page->setRegister(m_state.databasePath);
    // What other desks changed meanwhile, as their changes are shown.
    m_traineesChanged = m_ledgerChanged = true;
    showOtherDesksTrainees();
    showOtherDesksLedger();
}

void MainWindow::showOtherDesksTrainees()
{
    // A pending change waits while the link is lost; the flag stays set, so reconnectRegister
    // shows it later.
    if (!m_traineesChanged || m_link->isLost())
        return;
    // Not under a question the clerk is answering: the rows it is about stay where they are.
    if (QApplication::activeModalWidget()) {
        m_changesWaiting->start();
        return;
    }
    m_traineesChanged = false;
    // The list is reread keeping the view, then the income totals follow the new fees.
    m_studentPage->reloadKeepingView();
    refreshIncomeTotals();
}

void MainWindow::showOtherDesksLedger()
{
    if (!m_ledgerChanged || m_link->isLost())
        return;
    if (QApplication::activeModalWidget()) {
        m_changesWaiting->start();
        return;
    }
    m_ledgerChanged = false;
    for (LedgerPage *page : {m_expensePage, m_incomePage})
        page->loadList();
}

void MainWindow::warnOfSharedFolder(const QString &path)
{
    // Only local file paths on a network file system are warned about; server addresses and local
    // disks pass silently.
    if (RegisterAddress::parse(path).isServer() || !OnNetworkFileSystem(path))
        return;
    MessageBox::show(this,
                     QStringLiteral("数据库文件在网络共享的文件夹里(NFS/SMB)，几台电脑同时使用它可能把数据写坏。"
                                    "多台电脑共用一个年级时，请把年级放到服务器上，各台电脑都登录服务器上的年级。"),
                     QStringLiteral("操作提示!"), MessageBox::Icon::Warning);
}

void MainWindow::deleteStudent()
{
    if (!showMainPage())
        return;
    // Totals and the exams note are refreshed only when a trainee was really deleted.
    if (m_changes->deleteSelected(this)) {
        refreshIncomeTotals();
        queueExamsNote();
    }
}

void MainWindow::exitProgram()
{
    // Unsaved form edits that may not be dropped keep the program running; otherwise the register
    // is closed before the window.
    if (!m_formPage->mayDropEdits())
        return;
    closeConnection();
    close();
    QApplication::quit();
}

void MainWindow::endProgram()
{
    if (!m_formPage->mayDropEdits())
        return;
    closeConnection();
    // Unlike exitProgram, the tray icon is hidden here before the window closes.
    if (m_tray)
        m_tray->hide();
    close();
    QApplication::quit();
}

} // namespace vanteo

#include "app/MainWindow.h"

#include "BuildSettings.h"
#include "accounts/AccountSettingsWindow.h"
#include "accounts/LoginWindow.h"
#include "app/HelpWindow.h"
#include "app/MainActions.h"
#include "ui/StatusParts.h"
#include "data/Conversions.h"
#include "data/RunDirectory.h"
#include "data/SettingsFile.h"
#include "lists/ReportListModel.h"
#include "lists/ReportListView.h"
#include "register/StudentChanges.h"
#include "register/StudentFields.h"
#include "register/StudentFormPage.h"
#include "register/StudentListPage.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace vanteo {

namespace {

constexpr int UpdateCheckDelayMs = 10000;

ReportListView *ledgerList(const QString &name, QWidget *page)
{
    auto *list = new ReportListView(new ReportListModel({}, page), page);
    list->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    // The entry controls of the ledger stand above the list.
    layout->setContentsMargins(2, 49, 2, 2);
    layout->addWidget(list, 1);
    return list;
}

} // namespace

MainWindow::MainWindow()
{
    setObjectName(QStringLiteral("窗口"));
    setWindowIcon(ProgramIcon());
    resize(696, 492);

    m_actions = std::make_unique<MainActions>(this);
    m_status = std::make_unique<StatusParts>(statusBar());
    buildPages();

    m_cover = new QLabel(this);
    m_cover->setObjectName(QStringLiteral("标签42"));
    m_cover->setAutoFillBackground(true);
    m_cover->hide();

    m_updateTimer = new QTimer(this);
    m_updateTimer->setObjectName(QStringLiteral("时钟4"));
    m_updateTimer->setSingleShot(true);

    connectCommands();
}

MainWindow::~MainWindow()
{
    closeConnection();
    if (m_tray)
        m_tray->hide();
}

void MainWindow::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("高级选择夹1"));
    setCentralWidget(m_pages);

    m_studentPage = new StudentListPage(m_connection, m_records);
    m_pages->addTab(m_studentPage, QStringLiteral("学员资料"));

    m_changes = std::make_unique<StudentChanges>(m_connection, m_records, *m_studentPage->list(), *m_status);
    m_formPage = new StudentFormPage(m_records, *m_studentPage->list(), *m_changes);
    m_pages->addTab(m_formPage, QStringLiteral("添加编辑"));

    auto *incomePage = new QWidget;
    m_incomeList = ledgerList(QStringLiteral("收入信息列表"), incomePage);
    m_pages->addTab(incomePage, QStringLiteral("收入详单"));

    auto *expensePage = new QWidget;
    m_expenseList = ledgerList(QStringLiteral("支出信息列表"), expensePage);
    m_pages->addTab(expensePage, QStringLiteral("支出详单"));
}

void MainWindow::connectCommands()
{
    MainActions &a = *m_actions;
    connect(a.accountSettings, &QAction::triggered, this, &MainWindow::openAccountSettings);
    connect(a.exit, &QAction::triggered, this, &MainWindow::exitProgram);
    connect(a.refresh, &QAction::triggered, this, &MainWindow::refreshStudentList);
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
    connect(a.incomePage, &QAction::triggered, this, [this] { m_pages->setCurrentIndex(2); });
    connect(a.expensePage, &QAction::triggered, this, [this] { m_pages->setCurrentIndex(3); });
    connect(a.help, &QAction::triggered, this, &MainWindow::showHelp);
    connect(a.website, &QAction::triggered, this, [] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(build::WebsiteAddress))); });
    connect(a.blog, &QAction::triggered, this, [] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(build::BlogAddress))); });

    connectToolButton(0, [this] { openAccountSettings(); });
    connectToolButton(10, [this] { refreshStudentList(); });
    connectToolButton(13, [this] { exitProgram(); });
    // Buttons 4 to 6 show the list page first, then act as their menu items.
    connectToolButton(4, [this] { showMainPage(); m_formPage->startNew(); });
    connectToolButton(5, [this] { showMainPage(); m_formPage->editSelected(); });
    connectToolButton(6, [this] { showMainPage(); deleteStudent(); });
    connectToolButton(12, [] {});

    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::pageChanged);
    connect(m_studentPage, &StudentListPage::statisticsShown, this, &MainWindow::showStatistics);
    connect(m_studentPage, &StudentListPage::columnMenuRequested, this, [this] { m_actions->columnMenu->popup(QCursor::pos()); });
    connect(m_studentPage, &StudentListPage::rowMenuRequested, this, [this] { m_actions->studentMenu->popup(QCursor::pos()); });
    connect(m_studentPage, &StudentListPage::viewRequested, m_formPage, &StudentFormPage::viewSelected);
    connect(m_formPage, &StudentFormPage::pageRequested, m_pages, &QTabWidget::setCurrentIndex);
    connect(m_formPage, &StudentFormPage::feeTotalsChanged, this, &MainWindow::refreshIncomeTotals);
    connect(m_updateTimer, &QTimer::timeout, this, [this] {
        // One automatic update check per run.
        m_updateTimer->stop();
    });
}

void MainWindow::connectToolButton(int index, const std::function<void()> &handler)
{
    connect(m_actions->toolButtons[index], &QAction::triggered, this, [this, handler] {
        if (m_pages->currentIndex() != 0) {
            m_cover->show();
            m_cover->raise();
            return;
        }
        handler();
    });
}

bool MainWindow::start()
{
    const QString schoolName = SettingsFile().read(SchoolSection, SchoolNameKey);
    setWindowTitle(schoolName.isEmpty() ? QString::fromUtf8(build::DefaultSchoolName) : schoolName);

    LoginWindow login(this);
    if (!login.prepare() || login.exec() != QDialog::Accepted)
        return false;
    m_state.databasePath = login.databasePath();
    m_state.operatorName = login.operatorName();

    m_status->setText(StatusParts::Operator, m_state.operatorName);
    showMainPage();
    m_studentPage->showConditionQuery();
    m_studentPage->setSelectedHeaderColumn(-1);
    m_connection.open(m_state.databasePath);
    EnsureStudentNumberIndex(m_connection);
    m_studentPage->loadStudentList();
    m_studentPage->loadQueryFields();
    refreshBalance();
    m_incomeList->fitAllColumns();
    m_expenseList->fitAllColumns();

    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(QString::fromUtf8(build::DefaultSchoolName));
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
    m_updateTimer->start(UpdateCheckDelayMs);
    return true;
}

void MainWindow::openAccountSettings()
{
    AccountSettingsWindow window(m_state.databasePath, this);
    window.exec();
}

void MainWindow::showMainPage()
{
    if (m_pages->currentIndex() != 0)
        m_pages->setCurrentIndex(0);
}

void MainWindow::showStatistics(const RegisterStatistics &statistics)
{
    m_status->setText(StatusParts::TraineeCount, NumberToText(statistics.count));
    m_status->setText(StatusParts::TrainingFeeTotal, NumberToText(statistics.fee));
    m_status->setText(StatusParts::MiscFeeTotal, NumberToText(statistics.misc));
}

void MainWindow::refreshIncomeTotals()
{
    // The fee totals are read back from what the status bar shows.
    const float fees = float(TextToInt(m_status->text(StatusParts::TrainingFeeTotal)))
        + float(TextToInt(m_status->text(StatusParts::MiscFeeTotal)));
    m_totalIncome = fees + m_otherIncomeTotal;
    m_status->setText(StatusParts::TotalIncome, FormatAmount(m_totalIncome));
    refreshBalance();
}

void MainWindow::refreshBalance()
{
    m_balance = m_totalIncome - m_totalExpense;
    m_status->setText(StatusParts::Balance, FormatAmount(m_balance));
}

void MainWindow::refreshStudentList()
{
    showMainPage();
    m_studentPage->loadStudentList();
    refreshIncomeTotals();
}

void MainWindow::pageChanged(int page)
{
    m_cover->setVisible(page != 0);
    if (page != 0) {
        placeCover();
        m_cover->raise();
    }
}

void MainWindow::placeCover()
{
    // The cover lies over the toolbar, so that its buttons cannot be used away from page 0.
    m_cover->setGeometry(m_actions->toolBar->geometry());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeCover();
}

void MainWindow::closeConnection()
{
    m_records.close();
    m_connection.close();
}

void MainWindow::deleteStudent()
{
    showMainPage();
    if (m_changes->deleteSelected(this))
        refreshIncomeTotals();
}

void MainWindow::exitProgram()
{
    closeConnection();
    close();
    QApplication::quit();
}

void MainWindow::showHelp()
{
    const QString chm = RunDirectoryFile(QStringLiteral("Vanteo帮助文件.chm"));
    if (QFileInfo::exists(chm)) {
        for (const QString &viewer : {QStringLiteral("hh"), QStringLiteral("xchm"), QStringLiteral("kchmviewer")}) {
            const QString program = QStandardPaths::findExecutable(viewer);
            if (!program.isEmpty() && QProcess::startDetached(program, {chm}))
                return;
        }
    }
    HelpWindow::showHelp(this);
}

} // namespace vanteo

#pragma once

#include "app/AppState.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QLabel;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace vanteo {

struct MainActions;
struct RegisterStatistics;
class ReportListModel;
class ReportListView;
class StatusParts;
class StudentChanges;
class StudentFormPage;
class StudentListPage;

// The main window "窗口": four pages, menu bar, toolbar, status bar, tray icon and timer. It owns
// the main connection to the register file and hands each command to the page that owns it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // Runs the start-up sequence; false when the program is to end without showing the window.
    bool start();

    const AppState &appState() const { return m_state; }
    StudentListPage *studentPage() const { return m_studentPage; }
    StudentFormPage *formPage() const { return m_formPage; }

    // Makes page "学员资料" current.
    void showMainPage();
    // Recomputes total income and balance from the shown fee totals and the ledger values.
    void refreshIncomeTotals();
    void refreshBalance();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPages();
    void connectCommands();
    // A toolbar button only works while page "学员资料" is current.
    void connectToolButton(int index, const std::function<void()> &handler);
    void openAccountSettings();
    void showStatistics(const RegisterStatistics &statistics);
    void pageChanged(int page);
    void placeCover();
    void refreshStudentList();
    void deleteStudent();
    void exitProgram();
    void showHelp();
    void closeConnection();

    AppState m_state;
    DatabaseConnection m_connection;
    RecordSet m_records{m_connection};

    std::unique_ptr<MainActions> m_actions;
    std::unique_ptr<StatusParts> m_status;
    QTabWidget *m_pages = nullptr;
    StudentListPage *m_studentPage = nullptr;
    std::unique_ptr<StudentChanges> m_changes;
    StudentFormPage *m_formPage = nullptr;
    ReportListView *m_incomeList = nullptr;
    ReportListView *m_expenseList = nullptr;
    QLabel *m_cover = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer *m_updateTimer = nullptr;

    // Ledger values combined with the register's fee totals.
    float m_otherIncomeTotal = 0.0f;
    float m_totalIncome = 0.0f;
    float m_totalExpense = 0.0f;
    float m_balance = 0.0f;
};

} // namespace vanteo

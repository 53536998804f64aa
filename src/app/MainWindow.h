#pragma once

#include "app/AppState.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace vanteo {

struct MainActions;
class LedgerPage;
class LedgerTotals;
class RegisterLink;
class RegisterWatch;
struct RegisterStatistics;
class RecordListModel;
class RecordListView;
class StatusParts;
class StudentChanges;
class StudentFormPage;
class StudentListPage;
class UpdateChecker;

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

    // Makes page "学员资料" current; false when the clerk chose to go on editing on the record
    // form, which then stays current.
    bool showMainPage();
    // Recomputes total income and balance from the shown fee totals and the ledger values.
    void refreshIncomeTotals();
    // Empties both entry files of the open register and shows what they then hold, with the
    // totals that follow (the trainee fees still count as income).
    void clearLedger();

Q_SIGNALS:
    // The trainees were read anew (a fill of the list, another register, a change, a delete):
    // the open 数据检查 and 待考名单 windows follow, so none shows another register's figures.
    void traineesReread();

protected:
    // Keeps the window's size and position for the next run.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Everything the logged-in operator works with: menus, toolbar, pages, status bar, timers.
    void buildWindow();
    void buildPages();
    // The school's name, then the name of the open register.
    void showCaption();
    void connectCommands();
    // A toolbar button only works while page "学员资料" is current.
    void connectToolButton(QAction *button, const std::function<void()> &handler);
    void openAccountSettings();
    // Disables, with a tooltip saying why, the commands an operator may not use.
    void applyOperatorRights();
    // True for an administrator; for an operator shows why the command is refused.
    bool administratorOnly();
    void showStatistics(const RegisterStatistics &statistics);
    // A page leaving the record form with unsaved edits asks first, and goes back to the form
    // when the clerk keeps them.
    void pageChanged(int page);
    void placeCover();
    void refreshStudentList();
    void deleteStudent();
    void exportCurrentList();
    void exportList(RecordListModel *list);
    void importTrainees();
    // 数据检查, 待考名单 and 统计分析: non-modal windows whose lists export and print as the trainee
    // list does; a double-click on a row opens that trainee on the record form.
    void openCheckWindow();
    void openUpcomingExams();
    void openStatistics();
    void viewTrainee(qint64 recordId);
    // How many trainees of the open register have an exam today or tomorrow, on the status bar.
    void noteExamsSoon();
    // Counts again for the note once the window has answered: a burst of changes reads the
    // register once.
    void queueExamsNote();
    void printCurrentPage();
    void newDatabase();
    void backupDatabase();
    void switchDatabase();
    void clearAllData();
    // Closes the main connection, waits with the busy picture up, then opens path, lists its
    // trainees and shows its ledger. False, with the current register still in use, when path
    // cannot be opened.
    bool reopenDatabase(const QString &path);
    // Shows the ledger of the open register: its entry lists and the true totals.
    void loadLedger();
    // A register name asked for and checked: the full path of the new file, or nothing.
    std::optional<QString> askDatabaseName(const QString &title, const QString &prompt, const QString &initial);
    void exitProgram();
    // The update page's order to end: like exitProgram, and the tray icon goes too.
    void endProgram();
    void closeConnection();
    // From now on the windows follow what other desks change in the open register.
    void watchRegister();
    // Another desk changed the trainees, or the ledger entries: shown as a 刷新 would, but
    // without disturbing this desk (its view of the list, an edit on the form).
    void showOtherDesksTrainees();
    void showOtherDesksLedger();
    // The register stopped answering: says so above the pages; the list, the totals and the
    // form's text stay as they are until it answers again.
    void showLinkLost(const QString &reason);
    // It answers again: the main connection opens anew, listens again and reads what changed.
    void reconnectRegister();
    // A register file in a folder shared over the network: says once that several desks need a
    // server register. The file is still opened.
    void warnOfSharedFolder(const QString &path);

    AppState m_state;
    DatabaseConnection m_connection;
    RecordSet m_records{m_connection};

    std::unique_ptr<MainActions> m_actions;
    std::unique_ptr<StatusParts> m_status;
    QTabWidget *m_pages = nullptr;
    StudentListPage *m_studentPage = nullptr;
    std::unique_ptr<StudentChanges> m_changes;
    StudentFormPage *m_formPage = nullptr;
    std::unique_ptr<LedgerTotals> m_totals;
    LedgerPage *m_incomePage = nullptr;
    LedgerPage *m_expensePage = nullptr;
    QLabel *m_cover = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer *m_updateTimer = nullptr;
    std::unique_ptr<UpdateChecker> m_updates;
    RegisterWatch *m_watch = nullptr;
    RegisterLink *m_link = nullptr;
    QLabel *m_linkNotice = nullptr;
    // A change that came while a question was open, shown once it is answered.
    QTimer *m_changesWaiting = nullptr;
    bool m_traineesChanged = false;
    bool m_ledgerChanged = false;
    bool m_examsNoteQueued = false;
    int m_shownPage = 0;
};

} // namespace vanteo

#pragma once

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace vanteo {

// The menu bar, the toolbar and the pop-up menus of the main window, with every command as an
// action named by its caption.
struct MainActions
{
    explicit MainActions(QMainWindow *window);

    // "&T.系统设置"
    QAction *accountSettings, *exportExcel, *importExcel, *exit;
    // "&S.数据库操作"
    QMenu *databaseMenu;
    QAction *newDatabase, *backupDatabase, *switchDatabase, *clearData;
    // "&X.学员管理"
    QMenu *studentMenu;
    QAction *viewStudent, *newStudent, *editStudent, *deleteStudent, *refresh;
    QAction *checkData, *statistics, *upcomingExams;
    // "&S.收支管理"
    QAction *incomePage, *expensePage;
    // "&N.隐藏栏目"
    QMenu *columnMenu;
    QAction *sortByColumn, *hideColumn, *showAllColumns;
    // "&L.打印"
    QAction *printPreview;
    // "&G.关于"
    QAction *help, *website, *blog, *checkForUpdate;
    // "查询筛选菜单", only a pop-up
    QMenu *queryMenu;
    QAction *conditionQuery, *timeQuery;

    // Toolbar "工具条1", its buttons left to right (separators between some of them).
    QToolBar *toolBar;
    QAction *accountButton, *databaseButton, *newButton, *editButton, *deleteButton, *queryButton, *refreshButton,
        *printButton, *exitButton;
};

} // namespace vanteo

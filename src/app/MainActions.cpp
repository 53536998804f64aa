/*
 * Builds the main window's menu bar, pop-up menus and toolbar, and keeps each command's QAction in
 * a MainActions field so the window can connect and enable them. The local helpers item and menu
 * give every action and menu its caption as object name. The database menu is used twice, on the
 * menu bar and as the drop-down of the 数据库操作 button, while the query menu is never put on the bar
 * and only drops down from the 查询筛选 button. Toolbar buttons take standard style icons and a
 * tooltip.
 */
#include "app/MainActions.h"

#include "ui/StandardIcon.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace vanteo {

namespace {

// The caption goes into the object name unchanged, accelerator marker and prefix included, e.g.
// "&E.登录设置".
QAction *item(QMenu *menu, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(caption);
    return action;
}

// The window is the parent and owner, which matters for queryMenu since no menu bar takes it over.
QMenu *menu(QWidget *parent, const QString &caption)
{
    auto *created = new QMenu(caption, parent);
    created->setObjectName(caption);
    return created;
}

} // namespace

MainActions::MainActions(QMainWindow *window)
{
    QMenuBar *bar = window->menuBar();

    QMenu *system = menu(window, QStringLiteral("&T.系统设置"));
    accountSettings = item(system, QStringLiteral("&E.登录设置"));
    system->addSeparator();
    exportExcel = item(system, QStringLiteral("&H.导出Excel"));
    importExcel = item(system, QStringLiteral("&I.导入Excel"));
    system->addSeparator();
    exit = item(system, QStringLiteral("&T.退出"));
    bar->addMenu(system);

    databaseMenu = menu(window, QStringLiteral("&S.数据库操作"));
    newDatabase = item(databaseMenu, QStringLiteral("&1.新建数据库"));
    backupDatabase = item(databaseMenu, QStringLiteral("&2.备份数据库"));
    switchDatabase = item(databaseMenu, QStringLiteral("&3.切换数据库"));
    databaseMenu->addSeparator();
    clearData = item(databaseMenu, QStringLiteral("&4.初始化数据"));
    bar->addMenu(databaseMenu);

    studentMenu = menu(window, QStringLiteral("&X.学员管理"));
    viewStudent = item(studentMenu, QStringLiteral("&C.查看信息"));
    studentMenu->addSeparator();
    newStudent = item(studentMenu, QStringLiteral("&Z.新增信息"));
    editStudent = item(studentMenu, QStringLiteral("&F.修改信息"));
    deleteStudent = item(studentMenu, QStringLiteral("&D.删除信息"));
    studentMenu->addSeparator();
    refresh = item(studentMenu, QStringLiteral("&X.刷新显示"));
    studentMenu->addSeparator();
    checkData = item(studentMenu, QStringLiteral("&J.数据检查"));
    statistics = item(studentMenu, QStringLiteral("&T.统计分析"));
    upcomingExams = item(studentMenu, QStringLiteral("&K.待考名单"));
    bar->addMenu(studentMenu);

    QMenu *ledger = menu(window, QStringLiteral("&S.收支管理"));
    incomePage = item(ledger, QStringLiteral("&R.收入管理"));
    expensePage = item(ledger, QStringLiteral("&A.支出管理"));
    bar->addMenu(ledger);

    columnMenu = menu(window, QStringLiteral("&N.隐藏栏目"));
    sortByColumn = item(columnMenu, QStringLiteral("&P.按该列排序"));
    columnMenu->addSeparator();
    hideColumn = item(columnMenu, QStringLiteral("&Y.隐藏该列"));
    showAllColumns = item(columnMenu, QStringLiteral("&Q.取消所有隐藏"));
    bar->addMenu(columnMenu);

    QMenu *print = menu(window, QStringLiteral("&L.打印"));
    printPreview = item(print, QStringLiteral("&G.打印预览"));
    bar->addMenu(print);

    QMenu *about = menu(window, QStringLiteral("&G.关于"));
    help = item(about, QStringLiteral("&H.帮助"));
    website = item(about, QStringLiteral("&V.官网"));
    blog = item(about, QStringLiteral("&R.博客"));
    checkForUpdate = item(about, QStringLiteral("&X.升级"));
    bar->addMenu(about);

    // Made like the other menus but never passed to addMenu, so it appears only as the drop-down
    // of the query button below.
    queryMenu = menu(window, QStringLiteral("查询筛选菜单"));
    conditionQuery = item(queryMenu, QStringLiteral("按条件模糊查询"));
    timeQuery = item(queryMenu, QStringLiteral("按时间精确查询"));

    toolBar = new QToolBar(QStringLiteral("工具条1"), window);
    toolBar->setObjectName(QStringLiteral("工具条1"));
    // Small icons with the caption under each, as the buttons are laid out below.
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Not movable, not floatable, and with PreventContextMenu the right-click is not passed on to
    // the main window, so the operator cannot move, float or hide the toolbar from its menu.
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    window->addToolBar(Qt::TopToolBarArea, toolBar);

    // An empty tip falls back to the caption, as for 刷新 and 退出系统 below; the caption also becomes
    // the object name, as in the menus.
    auto button = [&](const QString &caption, const QString &tip, QStyle::StandardPixmap icon) {
        QAction *action = toolBar->addAction(StandardIcon(icon), caption);
        action->setObjectName(caption);
        action->setToolTip(tip.isEmpty() ? caption : tip);
        return action;
    };
    // widgetForAction gives the widget the toolbar made for the action; when that is not a
    // QToolButton no menu is attached. InstantPopup makes a click open the menu at once instead of
    // triggering the action.
    auto dropDown = [&](QAction *action, QMenu *popup) {
        // The button gets the menu, not the action: an action's menu would take over the menu's
        // own title.
        if (auto *tool = qobject_cast<QToolButton *>(toolBar->widgetForAction(action)))
        {
            tool->setMenu(popup);
            tool->setPopupMode(QToolButton::InstantPopup);
        }
    };

    accountButton = button(QStringLiteral("登录设置"), QStringLiteral("登录账户的增删修改权限设置等"), QStyle::SP_DialogYesButton);
    toolBar->addSeparator();
    databaseButton = button(QStringLiteral("数据库操作"), QStringLiteral("新建备份恢复初始化数据库等"), QStyle::SP_DriveHDIcon);
    // The menu holds the same QAction objects as the menu bar's database menu, so enabling or
    // disabling an item changes it in both places.
    dropDown(databaseButton, databaseMenu);
    toolBar->addSeparator();
    newButton = button(QStringLiteral("新增"), QStringLiteral("新增学员"), QStyle::SP_FileDialogNewFolder);
    editButton = button(QStringLiteral("修改"), QStringLiteral("编辑学员资料"), QStyle::SP_FileDialogDetailedView);
    deleteButton = button(QStringLiteral("删除"), QStringLiteral("删除学员"), QStyle::SP_TrashIcon);
    toolBar->addSeparator();
    queryButton = button(QStringLiteral("查询筛选"), QStringLiteral("查询学员资料"), QStyle::SP_FileDialogContentsView);
    dropDown(queryButton, queryMenu);
    toolBar->addSeparator();
    // No tip is given, so the tooltip is the caption itself.
    refreshButton = button(QStringLiteral("刷新"), {}, QStyle::SP_BrowserReload);
    toolBar->addSeparator();
    printButton = button(QStringLiteral("打印"), QStringLiteral("打印功能更多自主设置"), QStyle::SP_FileIcon);
    exitButton = button(QStringLiteral("退出系统"), {}, QStyle::SP_DialogCloseButton);
}

} // namespace vanteo

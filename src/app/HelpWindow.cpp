/*
 * Opens help as the run directory's compiled help file in an external viewer or, when that fails,
 * in one in-program window that browses pages stored as Qt resources. OpenHelp tries the listed
 * viewers in order and falls back to HelpWindow::showHelp, which reuses a help window already
 * parented to the owner. ProgramIcon gathers three resource pictures into one icon.
 */
#include "app/HelpWindow.h"

#include "data/RunDirectory.h"
#include "ui/ScreenPlacement.h"

#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QVBoxLayout>

// The pages are compiled into a static library; without this reference the linker drops them
// from the executable.
static void initHelpPages()
{
    Q_INIT_RESOURCE(resources);
}

namespace vanteo {

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // Registers the resources before the browser's source is set below, so the qrc path to
    // index.html can be resolved.
    initHelpPages();
    setObjectName(QStringLiteral("帮助窗口"));
    setWindowTitle(QStringLiteral("帮助"));
    PlaceWindow(this, QSize(560, 420));
    auto *browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("帮助内容"));
    browser->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
}

void HelpWindow::showHelp(QWidget *owner)
{
    // findChild searches the owner's children recursively, so a window made on an earlier call is
    // shown and raised again instead of being created twice.
    auto *window = owner->findChild<HelpWindow *>();
    if (!window)
        window = new HelpWindow(owner);
    window->show();
    window->raise();
    window->activateWindow();
}

void OpenHelp(QWidget *owner)
{
    const QString chm = RunDirectoryFile(QStringLiteral("Vanteo帮助文件.chm"));
    if (QFileInfo::exists(chm)) {
        for (const QString &viewer : {QStringLiteral("hh"), QStringLiteral("xchm"), QStringLiteral("kchmviewer")}) {
            const QString program = QStandardPaths::findExecutable(viewer);
            // The first viewer that is found and starts ends the search; a name that is not
            // installed or fails to start moves on to the next, and if none starts the built-in
            // window is shown.
            if (!program.isEmpty() && QProcess::startDetached(program, {chm}))
                return;
        }
    }
    HelpWindow::showHelp(owner);
}

QIcon ProgramIcon()
{
    // The menu entry's own pictures, read as a size is drawn.
    QIcon icon;
    for (int size : {16, 32, 64})
        icon.addFile(QStringLiteral(":/icons/%1/vanteo.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace vanteo

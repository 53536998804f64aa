#include "app/HelpWindow.h"

#include "ui/ScreenPlacement.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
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
    auto *window = owner->findChild<HelpWindow *>();
    if (!window)
        window = new HelpWindow(owner);
    window->show();
    window->raise();
    window->activateWindow();
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x1f, 0x6f, 0xb5));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
        QFont font = painter.font();
        font.setPixelSize(size * 3 / 4);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("驾"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace vanteo

#include "reports/RecordFormPrint.h"

#include "ui/Dialogs.h"

#include <QPainter>

#include <algorithm>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

namespace vanteo {

bool PrintRecordForm(QWidget *page, QPrinter &printer, QWidget *dialogParent)
{
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!Dialogs::print(dialogParent, &printer))
        return false;

    // The page renders itself, so the picture is whole even where other windows cover it.
    const QWidget *window = page->window();
    const QPixmap picture = window->isVisible() && !window->isMinimized() ? page->grab() : QPixmap();

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    if (!picture.isNull()) {
        // Screen pixels keep their proportions and fill the printable width at most.
        const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
        const double scale = std::min(area.width() / picture.width(), area.height() / picture.height());
        painter.drawPixmap(QRectF(1, 1, picture.width() * scale, picture.height() * scale), picture,
                           QRectF(picture.rect()));
    }
    return painter.end();
}

} // namespace vanteo

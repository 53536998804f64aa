/*
 * Prints a record page as one scaled picture, and takes that picture without the text selections
 * in the page's fields. PrintRecordForm proposes A3 portrait and lets the print dialog decide. It
 * grabs the page through RecordFormPicture only while the page's window is shown, then draws the
 * picture scaled to fit the printable area.
 */
#include "reports/RecordFormPrint.h"

#include "ui/Dialogs.h"

#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include <algorithm>

namespace vanteo {

bool PrintRecordForm(QWidget *page, QPrinter &printer, QWidget *dialogParent)
{
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!Dialogs::print(dialogParent, &printer))
        return false;

    // The page renders itself, so the picture is whole even where other windows cover it.
    const QWidget *window = page->window();
    const QPixmap picture = window->isVisible() && !window->isMinimized() ? RecordFormPicture(page) : QPixmap();

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    if (!picture.isNull()) {
        // Screen pixels keep their proportions and fill the printable width at most.
        const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
        // The smaller of the two ratios keeps the picture's proportions: a 1000x500 picture on a
        // 4000x6000 area scales by min(4, 12) = 4 and is drawn 4000x2000.
        const double scale = std::min(area.width() / picture.width(), area.height() / picture.height());
        painter.drawPixmap(QRectF(1, 1, picture.width() * scale, picture.height() * scale), picture,
                           QRectF(picture.rect()));
    }
    return painter.end();
}

QPixmap RecordFormPicture(QWidget *page)
{
    struct Selection
    {
        QLineEdit *field;
        int start;
        int length;
    };
    QList<Selection> selections;
    for (QLineEdit *field : page->findChildren<QLineEdit *>()) {
        if (field->hasSelectedText()) {
            // Each selection is recorded before it is cleared, so the grab below shows none and
            // the loop after it restores every one.
            selections.append({field, field->selectionStart(), field->selectionLength()});
            field->deselect();
        }
    }
    const QPixmap picture = page->grab();
    for (const Selection &selection : std::as_const(selections))
        selection.field->setSelection(selection.start, selection.length);
    return picture;
}

} // namespace vanteo

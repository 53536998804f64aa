#include "reports/LineStylePicture.h"

#include <QPainter>

namespace vanteo {

QPixmap LineStylePicture(int style)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    // A table of four rows and three columns; the header row is shaded.
    constexpr int Left = 1, Top = 2, Right = 14, Bottom = 13;
    constexpr int Rows[] = {5, 8, 11};
    constexpr int Columns[] = {5, 10};
    painter.fillRect(Left, Top, Right - Left, Rows[0] - Top, QColor(0xC0, 0xC0, 0xC0));
    painter.drawRect(Left, Top, Right - Left, Bottom - Top);
    painter.drawLine(Left, Rows[0], Right, Rows[0]); // every style rules off the header
    const bool horizontalRules = style == 1 || style == 3;
    const bool verticalRules = style == 1 || style == 4;
    if (horizontalRules) {
        for (int y : Rows)
            painter.drawLine(Left, y, Right, y);
    }
    if (verticalRules) {
        for (int x : Columns)
            painter.drawLine(x, Top, x, Bottom);
    }
    return picture;
}

} // namespace vanteo

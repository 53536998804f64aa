#include "reports/ColourButton.h"

#include "ui/Dialogs.h"

#include <QPixmap>

namespace vanteo {

QColor ColourFromBgr(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int BgrFromColour(const QColor &colour)
{
    return colour.red() | colour.green() << 8 | colour.blue() << 16;
}

ColourButton::ColourButton(QWidget *parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setIconSize(QSize(40, 12));
    setColour(m_colour);
    connect(this, &QPushButton::clicked, this, &ColourButton::pick);
}

void ColourButton::setColour(int colour)
{
    m_colour = colour;
    QPixmap swatch(iconSize());
    swatch.fill(ColourFromBgr(colour));
    setIcon(swatch);
}

void ColourButton::pick()
{
    if (const auto chosen = Dialogs::getColor(this, ColourFromBgr(m_colour)))
        setColour(BgrFromColour(*chosen));
}

} // namespace vanteo

/*
 * A push button that shows its 0xBBGGRR colour as a swatch icon and, when clicked, replaces it
 * with the colour chosen in the colour dialog.
 */
#include "reports/ColourButton.h"

#include "ui/Dialogs.h"

#include <QPixmap>

namespace vanteo {

ColourButton::ColourButton(QWidget *parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setIconSize(QSize(40, 12));
    // The swatch is sized from iconSize(), so the icon size is set first; this paints the white
    // default.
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
    // A cancelled dialog gives no value and leaves the colour as it was.
    if (const auto chosen = Dialogs::getColor(this, ColourFromBgr(m_colour)))
        setColour(BgrFromColour(*chosen));
}

} // namespace vanteo

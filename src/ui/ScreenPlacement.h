#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace vanteo {

// The available areas of the screens (without panels and docks), the primary one first.
QList<QRect> AvailableScreenAreas();

// The frame (caption and borders) the window system draws around this program's windows, as
// measured on the given window when it is shown, else on any shown window of the program; none
// while no window is shown yet (the window system tells it only once a window is up).
QMargins WindowFrameMargins(const QWidget *shownWindow = nullptr);

// The geometry (without the frame) a window of that geometry gets so that, frame included, it
// lies within the screen area: no larger than the area less the frame, and moved in by as
// little as needed.
QRect FitOnScreen(const QRect &geometry, const QMargins &frame, const QRect &screenArea);

// Sizes a window that is about to be shown to wanted (or less, on a smaller screen) and places
// it centred over the window of its parent (else on the primary screen), wholly on that screen
// with its frame. A dialog placed here is not moved again by Qt when shown.
void PlaceWindow(QWidget *window, QSize wanted);

} // namespace vanteo

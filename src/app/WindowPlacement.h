#pragma once

#include "ui/ScreenPlacement.h"

#include <QList>
#include <QRect>

#include <optional>

namespace vanteo {

// The main window's size and position, kept per user between runs.
struct WindowPlacement
{
    QRect geometry; // the normal (not maximized) geometry, without the frame
    bool maximized = false;
};

// The size the window opens at when nothing usable was kept: room for the status bar's parts.
inline constexpr QSize DefaultWindowSize{1000, 700};

// Where the window opens on screens with the given available areas (the first is the primary
// one), given the frame the window system draws around it: the kept geometry, moved wholly onto
// the screen where its caption can be grabbed and shrunk to it, else the kept size (or the
// default one), shrunk to the primary screen and centred on it. The frame always lies on the
// screen too.
QRect OpeningGeometry(const std::optional<QRect> &kept, const QList<QRect> &availableScreens, const QMargins &frame = {});

// The frame is known only once a window is up, so a window placed before it is shown may have
// its caption or borders off the screen: once the window system tells the frame, the window is
// moved and shrunk (as OpeningGeometry does) so that its frame lies on its screen. Maximized
// windows are left as they are.
void FitFrameOnScreenOnceShown(QWidget *window);

std::optional<WindowPlacement> LoadWindowPlacement();
// A failed write is ignored: the next run opens at the default size.
void SaveWindowPlacement(const WindowPlacement &placement);

} // namespace vanteo

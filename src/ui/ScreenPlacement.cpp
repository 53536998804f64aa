/*
 * Sizes and places windows so that each one, with its frame, lies wholly on one screen.
 * PlaceWindow takes the parent's top-level window as its anchor, but only while that window is
 * shown. It uses the anchor's screen, or else the primary screen, and centres the wanted size over
 * the anchor or over the screen's available area. FitOnScreen then shrinks and shifts that
 * rectangle, using the frame margins that WindowFrameMargins measured on shown windows. No state
 * is kept between calls.
 */
#include "ui/ScreenPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vanteo {

namespace {

QMargins FrameOf(const QWidget &window)
{
    // geometry() leaves the frame out and frameGeometry() includes it, so each margin is the
    // difference on its own side.
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QMargins Widest(const QMargins &a, const QMargins &b)
{
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

} // namespace

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

QMargins WindowFrameMargins(const QWidget *shownWindow)
{
    if (shownWindow && shownWindow->isVisible())
        return FrameOf(*shownWindow->window());
    // The widest frame of the shown windows: a window placed by it stays on the screen whichever
    // kind of frame it gets.
    QMargins widest;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            widest = Widest(widest, FrameOf(*window));
    }
    return widest;
}

QRect FitOnScreen(const QRect &geometry, const QMargins &frame, const QRect &screenArea)
{
    // The room is the area less the frame, but never under 1×1. Example: a 1920×1040 area with
    // 8-pixel borders and a 30-pixel caption leaves 1904×1002.
    const QSize room = screenArea.marginsRemoved(frame).size().expandedTo(QSize(1, 1));
    // framed is the outer rectangle. Its top-left moves out by the left and top margins, and its
    // size is first capped to room, then grown by the frame again.
    QRect framed(geometry.topLeft() - QPoint(frame.left(), frame.top()), geometry.size().boundedTo(room).grownBy(frame));
    if (framed.right() > screenArea.right())
        framed.moveRight(screenArea.right());
    if (framed.bottom() > screenArea.bottom())
        framed.moveBottom(screenArea.bottom());
    // Last, so that the caption stays on the screen when nothing else can.
    if (framed.left() < screenArea.left())
        framed.moveLeft(screenArea.left());
    if (framed.top() < screenArea.top())
        framed.moveTop(screenArea.top());
    return framed.marginsRemoved(frame);
}

void PlaceWindow(QWidget *window, QSize wanted)
{
    const QWidget *anchor = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // A hidden parent window counts as no parent, so the window is centred on the primary screen
    // instead.
    if (anchor && !anchor->isVisible())
        anchor = nullptr;
    const QScreen *screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the area is just the wanted size at the origin, so the window keeps
    // its wanted size.
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), wanted);
    QRect geometry(QPoint(0, 0), wanted);
    geometry.moveCenter(anchor ? anchor->frameGeometry().center() : area.center());
    window->setGeometry(FitOnScreen(geometry, WindowFrameMargins(anchor), area));
}

} // namespace vanteo

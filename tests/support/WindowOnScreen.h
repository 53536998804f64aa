#pragma once

// Where a window opened: wholly on its screen with its frame, and centred over the window of its
// parent. For tests of windows that place themselves.

#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace vanteo::test {

// Empty when the shown window lies wholly on its screen's free area, frame included, and its
// centre is over the centre of its parent's window; else what is wrong, for QVERIFY2.
inline QString PlacementFault(const QWidget *window)
{
    const auto text = [](const QRect &r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    const QRect framed = window->frameGeometry();
    const QRect screen = window->screen()->availableGeometry();
    if (!screen.contains(framed))
        return QStringLiteral("%1 at %2 is not within the screen's %3").arg(window->windowTitle(), text(framed), text(screen));
    const QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // The frame's caption is thicker than its borders: a few pixels off the centre still count.
    if (parent && (framed.center() - parent->frameGeometry().center()).manhattanLength() > 24)
        return QStringLiteral("%1 at %2 is not centred over its parent at %3")
            .arg(window->windowTitle(), text(framed), text(parent->frameGeometry()));
    return {};
}

} // namespace vanteo::test

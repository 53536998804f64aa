#include "app/WindowPlacement.h"

#include "data/UserSettings.h"

namespace vanteo {

namespace {

const QString StoreFile = QStringLiteral("Vanteo/窗口.ini");
const QString GeometryKey = QStringLiteral("主窗口/位置");
const QString MaximizedKey = QStringLiteral("主窗口/最大化");

// A window counts as on a screen when a strip of its top (where its caption is) can be
// grabbed there.
constexpr int GrabWidth = 100;
constexpr int GrabHeight = 30;

bool ReachableOn(const QRect &window, const QRect &screen)
{
    const QRect top(window.left(), window.top(), window.width(), std::min(window.height(), GrabHeight));
    const QRect visible = top.intersected(screen);
    return visible.width() >= std::min(GrabWidth, window.width()) && visible.height() >= std::min(GrabHeight, window.height());
}

} // namespace

QRect OpeningGeometry(const std::optional<QRect> &kept, const QList<QRect> &availableScreens, const QMargins &frame)
{
    const QRect primary = availableScreens.value(0, QRect(QPoint(0, 0), DefaultWindowSize));
    const bool usable = kept && kept->isValid();
    if (usable) {
        for (const QRect &screen : availableScreens) {
            if (ReachableOn(*kept, screen))
                return FitOnScreen(*kept, frame, screen);
        }
    }
    QRect opening(QPoint(0, 0), usable ? kept->size() : DefaultWindowSize);
    opening.moveCenter(primary.center());
    return FitOnScreen(opening, frame, primary);
}

std::optional<WindowPlacement> LoadWindowPlacement()
{
    const auto store = OpenUserSettings(StoreFile);
    const QRect geometry = store->value(GeometryKey).toRect();
    if (!geometry.isValid())
        return std::nullopt;
    return WindowPlacement{geometry, store->value(MaximizedKey, false).toBool()};
}

void SaveWindowPlacement(const WindowPlacement &placement)
{
    const auto store = OpenUserSettings(StoreFile);
    store->setValue(GeometryKey, placement.geometry);
    store->setValue(MaximizedKey, placement.maximized);
    store->sync();
}

} // namespace vanteo

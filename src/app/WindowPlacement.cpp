#include "app/WindowPlacement.h"

#include "data/UserSettings.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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

// Waits on a window's first events after it is shown until its frame is known, fits it once,
// and goes. The window system tells the frame on its own time, when the window is exposed at
// the latest; exposures go to the window's handle.
class FrameFitter : public QObject
{
public:
    explicit FrameFitter(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        QWindow *handle = m_window->windowHandle();
        if (watched == m_window && type == QEvent::Show && handle)
            handle->installEventFilter(this);
        if ((watched != m_window && watched != handle) || !m_window->isVisible()
            || (type != QEvent::Show && type != QEvent::Expose && type != QEvent::Move && type != QEvent::Resize))
            return false;
        const QMargins frame = WindowFrameMargins(m_window);
        if (frame.isNull())
            return false;
        m_window->removeEventFilter(this);
        if (handle)
            handle->removeEventFilter(this);
        if (!(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            const QRect fitted = FitOnScreen(m_window->geometry(), frame, m_window->screen()->availableGeometry());
            if (fitted != m_window->geometry())
                m_window->setGeometry(fitted);
        }
        deleteLater();
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void FitFrameOnScreenOnceShown(QWidget *window)
{
    new FrameFitter(window);
}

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

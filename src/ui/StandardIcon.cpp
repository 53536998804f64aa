/*
 * Wraps one of the style's standard icons in a QIconEngine that asks the style only when the icon
 * is painted or measured. The style's small pixmap is read first and kept. The full standard icon
 * is read only when a size larger than that pixmap is needed. paint and pixmap both go through
 * scaledPixmap, and actualSize and isNull make the same choice between the two sources.
 * StandardIcon hands a new engine to QIcon, which then owns it.
 */
#include "ui/StandardIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyleOption>

#include <optional>

namespace vanteo {

namespace {

class StandardIconEngine : public QIconEngine
{
public:
    explicit StandardIconEngine(QStyle::StandardPixmap which) : m_which(which) {}

    QIconEngine *clone() const override { return new StandardIconEngine(*this); }
    QString key() const override { return QStringLiteral("vanteo.standard"); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The device's pixel ratio keeps the pixmap sharp on high-density screens; without a
        // device, one pixel per point is assumed.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qreal(1);
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The style's small picture serves every size it covers; a larger one (a large icon or
        // a high-density screen) takes the full icon.
        const QPixmap small = smallPixmap();
        // The comparison is in device pixels. A 16×16 request at ratio 2 needs 32×32, so a
        // 16-pixel small picture falls through to the full icon.
        if (small.isNull() || small.width() < size.width() * scale || small.height() < size.height() * scale)
            return fullIcon().pixmap(size, scale, mode, state);
        const QSize fitted = (size * scale).boundedTo(small.size());
        // Scaling is skipped when the small picture already has the fitted size, so it is not
        // blurred.
        QPixmap shown = small.size() == fitted ? small : small.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Normal || mode == QIcon::Active)
            return shown;
        // Other modes, such as Disabled and Selected, are derived from the normal picture by the
        // style, using the application palette.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, shown, &option);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap small = smallPixmap();
        if (!small.isNull() && small.width() >= size.width() && small.height() >= size.height())
            return small.size().scaled(size, Qt::KeepAspectRatio).boundedTo(small.size());
        return fullIcon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return fullIcon().availableSizes(mode, state);
    }

    bool isNull() override { return smallPixmap().isNull() && fullIcon().isNull(); }

private:
    const QPixmap &smallPixmap()
    {
        // The style is asked only once. The optional also caches a null pixmap, so a style without
        // this picture is not asked again.
        if (!m_small)
            m_small = QApplication::style()->standardPixmap(m_which);
        return *m_small;
    }

    const QIcon &fullIcon()
    {
        if (!m_full)
            m_full = QApplication::style()->standardIcon(m_which);
        return *m_full;
    }

    QStyle::StandardPixmap m_which;
    std::optional<QPixmap> m_small;
    std::optional<QIcon> m_full;
};

} // namespace

QIcon StandardIcon(QStyle::StandardPixmap which)
{
    return QIcon(new StandardIconEngine(which));
}

} // namespace vanteo

/*
 * Draws a three-quarter ring that turns while the widget is shown. A timer started in showEvent
 * and stopped in hideEvent steps the angle and repaints, so a hidden indicator takes no ticks.
 * Mouse events pass through it.
 */
#include "ui/BusyIndicator.h"

#include <QPainter>
#include <QTimer>

namespace vanteo {

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 30 degrees every 50 ms gives one full turn every 600 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height()) - 16;
    const QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setPen(QPen(QColor(0x1f, 0x6f, 0xb5), 10, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negative start
    // moves the 270-degree arc clockwise as m_angle grows.
    painter.drawArc(ring, -m_angle * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    m_timer->start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

} // namespace vanteo

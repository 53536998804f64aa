#include "ui/StatusParts.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>

namespace vanteo {

// A part that is as wide as its text; a value part may be narrowed when the bar is short of
// room, and then shows its text elided, the whole of it in its tooltip. text() always holds the
// whole text.
class StatusParts::PartLabel : public QLabel
{
public:
    PartLabel(const QString &text, bool narrowable, QWidget *parent) : QLabel(text, parent), m_narrowable(narrowable)
    {
        // A caption sits close to its value; the room after a value parts it from the next caption.
        setContentsMargins(0, 0, narrowable ? 6 : 0, 0);
    }

    void showText(const QString &text)
    {
        setText(text);
        updateTip();
    }

    QSize sizeHint() const override
    {
        QSize size = QLabel::sizeHint();
        if (m_narrowable)
            size.setWidth(std::max(size.width(), leastWidth()));
        return size;
    }

    QSize minimumSizeHint() const override
    {
        QSize size = QLabel::minimumSizeHint();
        if (m_narrowable)
            size.setWidth(leastWidth());
        return size;
    }

    bool elided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        updateTip();
    }

    void paintEvent(QPaintEvent *event) override
    {
        if (!elided()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        const QRect room = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }

private:
    // A value is never narrower than a character and the ellipsis, whatever it holds: the bar's
    // least width then does not change with the values.
    int leastWidth() const
    {
        const QMargins margins = contentsMargins();
        return fontMetrics().horizontalAdvance(QStringLiteral("0…")) + margins.left() + margins.right();
    }

    void updateTip() { setToolTip(elided() ? text() : QString()); }

    bool m_narrowable;
};

namespace {

// The bar lays its parts out without holding the window to their least widths. This holds it,
// so a narrow window elides values instead of cutting captions; the least width is known once
// the bar has laid out its size grip.
class LeastWidthKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) {
            auto *bar = static_cast<QWidget *>(watched);
            const int least = bar->minimumSizeHint().width();
            if (bar->minimumWidth() != least)
                bar->setMinimumWidth(least);
        }
        return false;
    }
};

} // namespace

StatusParts::StatusParts(QStatusBar *bar)
{
    static constexpr const char16_t *captions[Count] = {
        u"操作员", u"", u"当前人数", u"", u"培训费合计", u"", u"学杂费合计", u"", u"其他收入",
        u"", u"收入合计", u"", u"支出合计", u"", u"余额", u"", u"", u"",
    };
    bar->setObjectName(QStringLiteral("状态条1"));
    bar->setSizeGripEnabled(true);
    for (int index = 0; index < Count; ++index) {
        // Odd parts hold values; the captions stay whole so every value keeps its name.
        auto *part = new PartLabel(QString::fromUtf16(captions[index]), index % 2 == 1, bar);
        part->setObjectName(QStringLiteral("状态条1_%1").arg(index));
        // The last part takes the rest of the bar.
        bar->addWidget(part, index == Count - 1 ? 1 : 0);
        m_parts.append(part);
    }
    bar->installEventFilter(new LeastWidthKeeper(bar));
}

QString StatusParts::text(int part) const
{
    return m_parts.value(part) ? m_parts[part]->text() : QString();
}

void StatusParts::setText(int part, const QString &text)
{
    if (PartLabel *label = m_parts.value(part))
        label->showText(text);
}

} // namespace vanteo

#include "ui/StatusParts.h"

#include <QLabel>
#include <QStatusBar>

#include <algorithm>

namespace vanteo {

// Lays the parts out in lines across the bar, each part as wide as its whole text: a caption
// stays on the line of its value, and a pair or note that no longer fits on a line starts the
// next one. The bar grows a line rather than cutting a value or the notes at the end.
class StatusParts::PartsFlow : public QWidget
{
public:
    explicit PartsFlow(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void addUnit(const QList<QLabel *> &unit) { m_units.append(unit); }

    // Places the parts again for the present width and texts; the bar follows a new height.
    void arrange()
    {
        // Before the bar has its width, lines counted for a stray width would hold the window
        // that tall.
        if (!isVisible())
            return;
        const int lines = place(width(), true);
        const int height = lines * lineHeight() + (lines - 1) * LineSpacing;
        if (height != this->height() || minimumHeight() != height) {
            setFixedHeight(height);
            updateGeometry();
        }
    }

    QSize sizeHint() const override { return QSize(widestUnit(), minimumHeight()); }
    QSize minimumSizeHint() const override { return QSize(widestUnit(), minimumHeight()); }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        arrange();
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    static constexpr int LineSpacing = 2;

    static int unitWidth(const QList<QLabel *> &unit)
    {
        int total = 0;
        for (const QLabel *label : unit)
            total += label->sizeHint().width();
        return total;
    }

    int widestUnit() const
    {
        int widest = 0;
        for (const QList<QLabel *> &unit : m_units)
            widest = std::max(widest, unitWidth(unit));
        return widest;
    }

    int lineHeight() const
    {
        int tallest = fontMetrics().height();
        for (const QList<QLabel *> &unit : m_units)
            for (const QLabel *label : unit)
                tallest = std::max(tallest, label->sizeHint().height());
        return tallest;
    }

    // Returns the number of lines the parts take at this width; moves them when asked.
    int place(int room, bool move)
    {
        const int height = lineHeight();
        int lines = 1;
        int x = 0;
        for (const QList<QLabel *> &unit : m_units) {
            const int needed = unitWidth(unit);
            if (x > 0 && x + needed > room) {
                ++lines;
                x = 0;
            }
            for (QLabel *label : unit) {
                const int width = label->sizeHint().width();
                if (move)
                    label->setGeometry(x, (lines - 1) * (height + LineSpacing), width, height);
                x += width;
            }
        }
        return lines;
    }

    QList<QList<QLabel *>> m_units;
};

StatusParts::StatusParts(QStatusBar *bar)
{
    static constexpr const char16_t *captions[Count] = {
        u"操作员", u"", u"当前人数", u"", u"培训费合计", u"", u"学杂费合计", u"", u"其他收入",
        u"", u"收入合计", u"", u"支出合计", u"", u"余额", u"", u"", u"",
    };
    bar->setObjectName(QStringLiteral("状态条1"));
    bar->setSizeGripEnabled(true);
    m_flow = new PartsFlow(bar);
    QList<QLabel *> pair;
    for (int index = 0; index < Count; ++index) {
        auto *part = new QLabel(QString::fromUtf16(captions[index]), m_flow);
        part->setObjectName(QStringLiteral("状态条1_%1").arg(index));
        m_parts.append(part);
        // A little room parts a caption from its value, more a value or note from the next caption.
        const bool caption = index < FirstNote && index % 2 == 0;
        part->setContentsMargins(0, 0, caption ? 4 : 12, 0);
        pair.append(part);
        if (!caption) {
            m_flow->addUnit(pair);
            pair.clear();
        }
    }
    bar->addWidget(m_flow, 1);
}

QString StatusParts::text(int part) const
{
    return m_parts.value(part) ? m_parts[part]->text() : QString();
}

void StatusParts::setText(int part, const QString &text)
{
    QLabel *label = m_parts.value(part);
    if (!label)
        return;
    label->setText(text);
    // A note may be long; its whole text is also at hand as a tooltip.
    if (part >= FirstNote)
        label->setToolTip(text);
    m_flow->arrange();
}

} // namespace vanteo

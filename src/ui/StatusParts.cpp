#include "ui/StatusParts.h"

#include <QLabel>
#include <QStatusBar>

namespace vanteo {

StatusParts::StatusParts(QStatusBar *bar)
{
    struct Layout { const char16_t *text; int width; };
    static constexpr Layout layout[Count] = {
        {u"操作员", 45}, {u"", 50}, {u"当前人数", 60}, {u"", 40}, {u"培训费合计", 75}, {u"", 70},
        {u"学杂费合计", 75}, {u"", 70}, {u"其他收入", 60}, {u"", 70}, {u"收入合计", 60}, {u"", 70},
        {u"支出合计", 60}, {u"", 70}, {u"余额", 35}, {u"", 75}, {u"", 100}, {u"", 0},
    };
    bar->setObjectName(QStringLiteral("状态条1"));
    bar->setSizeGripEnabled(true);
    for (int part = 0; part < Count; ++part) {
        auto *label = new QLabel(QString::fromUtf16(layout[part].text), bar);
        label->setContentsMargins(3, 0, 3, 0);
        label->setObjectName(QStringLiteral("状态条1_%1").arg(part));
        if (layout[part].width > 0)
            label->setMinimumWidth(layout[part].width);
        // The last part takes the rest of the bar.
        bar->addWidget(label, part == Count - 1 ? 1 : 0);
        m_parts.append(label);
    }
}

QString StatusParts::text(int part) const
{
    return m_parts.value(part) ? m_parts[part]->text() : QString();
}

void StatusParts::setText(int part, const QString &text)
{
    if (QLabel *label = m_parts.value(part))
        label->setText(text);
}

} // namespace vanteo

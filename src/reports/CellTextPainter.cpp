#include "reports/CellTextPainter.h"

#include <QPainter>
#include <QRectF>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace vanteo {

namespace {

// Layouts kept per font. Most texts of a long list are met once (numbers, names); the ones
// that repeat (dates, sexes, fees) are laid out again after a clear.
constexpr qsizetype MaxLayoutsPerFont = 2048;

// The width QPainter::drawText gives a line that does not wrap.
constexpr qreal UnwrappedLineWidth = 0x01000000;

// Characters QPainter::drawText rewrites or breaks lines at: carriage return, line feed, tab,
// the length-variant separator, and the other control and separator characters.
bool IsPlainLine(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

} // namespace

CellTextPainter::CellTextPainter(QPainter &painter)
    : m_painter(painter), m_direction(painter.layoutDirection())
{
}

void CellTextPainter::setFont(const QFont &font)
{
    m_painter.setFont(font);
    // Layouts are made in the painter's font as the device resolves it, as QPainter's own are.
    const QFont deviceFont = m_painter.font();
    const auto found = std::find_if(m_fonts.begin(), m_fonts.end(),
                                    [&deviceFont](const FontLayouts &f) { return f.font == deviceFont; });
    if (found != m_fonts.end()) {
        m_current = std::size_t(found - m_fonts.begin());
    } else {
        m_fonts.push_back(FontLayouts{deviceFont, {}});
        m_current = m_fonts.size() - 1;
    }
}

const QTextLayout *CellTextPainter::singleLine(const QString &text)
{
    FontLayouts &font = m_fonts[m_current];
    if (const auto found = font.layouts.constFind(text); found != font.layouts.constEnd())
        return found->get();
    if (font.layouts.size() >= MaxLayoutsPerFont)
        font.layouts.clear();
    if (font.layouts.capacity() < MaxLayoutsPerFont)
        font.layouts.reserve(MaxLayoutsPerFont);
    // A right-to-left line is placed by its leading spaces too; QPainter places those itself.
    if (m_direction == Qt::LayoutDirectionAuto && text.isRightToLeft()) {
        font.layouts.insert(text, nullptr);
        return nullptr;
    }
    // As QPainter::drawText sets up a text that does not wrap.
    auto layout = std::make_shared<QTextLayout>(text, font.font);
    QTextOption option;
    option.setTextDirection(m_direction);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(UnwrappedLineWidth);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    if (layout->lineCount() != 1)
        layout.reset();
    font.layouts.insert(text, layout);
    return layout.get();
}

void CellTextPainter::drawText(const QRectF &rect, int flags, const QString &text)
{
    if (text.isEmpty())
        return;
    const QTextLayout *layout = nullptr;
    if (m_direction != Qt::RightToLeft && !m_fonts.empty() && !(flags & Qt::TextWordWrap) && IsPlainLine(text))
        layout = singleLine(text);
    if (layout == nullptr) {
        m_painter.drawText(rect, flags, text);
        return;
    }
    // The placement QPainter::drawText computes for one line.
    const QTextLine line = layout->lineAt(0);
    const qreal width = std::max<qreal>(0, line.naturalTextWidth());
    const qreal height = line.ascent() + line.descent();
    qreal yOffset = 0;
    if (flags & Qt::AlignBottom)
        yOffset = rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        yOffset = (rect.height() - height) / 2;
    qreal xOffset = 0;
    if (flags & Qt::AlignRight)
        xOffset = rect.width() - width;
    else if (flags & Qt::AlignHCenter)
        xOffset = (rect.width() - width) / 2;
    // A text that does not fit is clipped to its rectangle.
    const bool clip = !rect.contains(QRectF(rect.x() + xOffset, rect.y() + yOffset, width, height));
    if (clip) {
        m_painter.save();
        m_painter.setClipRect(rect, Qt::IntersectClip);
    }
    const qreal advance = line.horizontalAdvance();
    qreal lineX = 0;
    if (flags & Qt::AlignRight)
        lineX = rect.width() - advance;
    else if (flags & Qt::AlignHCenter)
        lineX = (rect.width() - advance) / 2;
    line.draw(&m_painter, QPointF(rect.x() + lineX, rect.y() + yOffset));
    if (clip)
        m_painter.restore();
}

} // namespace vanteo

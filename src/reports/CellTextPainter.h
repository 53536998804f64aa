#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <deque>

class QPainter;
class QRectF;

namespace vanteo {

// Draws texts into rectangles exactly as QPainter::drawText(rect, flags, text) does, for a
// painter that draws thousands of table cells. A text on one line is shaped once per font and
// drawn from that layout wherever it comes again, whatever the rectangle, alignment or clip;
// shaping is most of the cost of a cell. Wrapped texts and texts holding line breaks, tabs or
// other control characters go through QPainter::drawText itself.
class CellTextPainter
{
public:
    explicit CellTextPainter(QPainter &painter);

    // Sets the painter's font for the texts drawn next.
    void setFont(const QFont &font);
    // painter.drawText(rect, flags, text) in the font set last; flags are an alignment and
    // optionally Qt::TextWordWrap.
    void drawText(const QRectF &rect, int flags, const QString &text);

private:
    // nullptr for a text that is not one line.
    using Layouts = QHash<QString, std::shared_ptr<const QTextLayout>>;
    struct FontLayouts
    {
        QFont font;
        Layouts layouts;
    };

    // The layout of a text that makes exactly one line in the current font, or nullptr.
    const QTextLayout *singleLine(const QString &text);

    QPainter &m_painter;
    Qt::LayoutDirection m_direction; // the painter's, which QPainter::drawText lays texts out in
    std::deque<FontLayouts> m_fonts;
    std::size_t m_current = 0; // index in m_fonts; m_fonts is empty until a font is set
};

} // namespace vanteo

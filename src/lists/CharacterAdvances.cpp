/*
 * Fills the per-character advance table that estimate reads. The constructor learns all 128 ASCII
 * advances up front, because estimate's four-at-a-time path reads them without checking for
 * Unknown; learn measures any other character the first time it appears.
 */
#include "lists/CharacterAdvances.h"

#include <algorithm>
#include <limits>

namespace vanteo {

CharacterAdvances::CharacterAdvances(const QFont &font) : m_font(font), m_metrics(font), m_advances(0x10000, Unknown)
{
    for (char16_t c = 0; c < 0x80; ++c)
        learn(c);
}

bool CharacterAdvances::surelyFits(QStringView text, int width)
{
    for (QChar c : text) {
        if (c.isSurrogate())
            return false;
    }
    return estimate(text) + text.size() <= width;
}

int CharacterAdvances::learn(char16_t c)
{
    // Clamped so that the value fits the qint16 table and can never equal Unknown (-1).
    const int advance = std::clamp(m_metrics.horizontalAdvance(QChar(c)), 0, int(std::numeric_limits<qint16>::max()));
    m_advances[c] = qint16(advance);
    return advance;
}

} // namespace vanteo

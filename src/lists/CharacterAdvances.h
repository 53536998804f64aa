#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QStringView>

#include <cstring>
#include <vector>

namespace vanteo {

// Text widths in a font estimated as the sum of each character's advance, from a table filled
// as characters first come: fitting a column of 100,000 cells, or telling whether a cell's text
// fits, costs a look-up per character instead of a text layout. Shaping (kerning, ligatures)
// and the rounding of each advance can make a text's true width differ by up to a pixel per
// character, so the estimate ranks texts and rules out elision with that much room to spare.
class CharacterAdvances
{
public:
    explicit CharacterAdvances(const QFont &font);

    const QFont &font() const { return m_font; }
    // Inline: fitting a column calls it for every cell.
    int estimate(QStringView text)
    {
        const char16_t *c = text.utf16();
        const char16_t *end = c + text.size();
        const qint16 *advances = m_advances.data();
        int width = 0;
        // Digits, dates and amounts, most of a register, are ASCII, whose advances are known:
        // four characters at a time without a check each.
        while (end - c >= 4) {
            quint64 four;
            std::memcpy(&four, c, sizeof four);
            if (four & 0xFF80FF80FF80FF80ULL)
                break;
            width += advances[c[0]] + advances[c[1]] + advances[c[2]] + advances[c[3]];
            c += 4;
        }
        for (; c != end; ++c) {
            int advance = advances[*c];
            if (advance == Unknown)
                advance = learn(*c);
            width += advance;
        }
        return width;
    }
    // True when the text surely fits in width pixels: its estimate with a pixel per character
    // to spare, and no character outside the basic plane (drawn from another font at a width
    // its two halves do not tell).
    bool surelyFits(QStringView text, int width);

private:
    static constexpr qint16 Unknown = -1;

    int learn(char16_t c);

    QFont m_font;
    QFontMetrics m_metrics;
    // Half the size of ints, so that more of it stays in the processor's cache.
    std::vector<qint16> m_advances;
};

} // namespace vanteo

#include "app/showntext.h"

#include <algorithm>

namespace {

bool hiddenFormatting(char16_t c)
{
    return (c >= 0x80 && c <= 0x9F)  // C1 controls
           || c == 0x061C  // Arabic letter mark
           || c == 0x200B || c == 0x200E || c == 0x200F  // zero width space, LRM, RLM (joiners are script)
           || (c >= 0x2028 && c <= 0x202E)  // separators, embeddings, overrides
           || (c >= 0x2060 && c <= 0x2069)  // word joiner .. isolates
           || c == 0xFEFF;  // zero width no-break space
}

bool standsIn(char16_t c)
{
    return c < 0x20 || c == 0x7F || hiddenFormatting(c);
}

const QString kOpen = QStringLiteral("<U+");

}  // namespace

QString shownText(const QString& outside)
{
    QString out;
    out.reserve(outside.size());
    for (const QChar ch : outside) {
        const char16_t c = ch.unicode();
        // The code point in words, not a symbol: the control pictures are missing from many fonts.
        if (standsIn(c))
            out += kOpen + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')) + QLatin1Char('>');
        else
            out += ch;
    }
    return out;
}

QString nameFromShownText(const QString& boxText, const QString& original)
{
    if (boxText == shownText(original))
        return original;
    QString out;
    out.reserve(boxText.size());
    constexpr qsizetype kStandInLength = 8;  // "<U+202E>"
    for (qsizetype i = 0; i < boxText.size();) {
        if (boxText.mid(i, 3) == kOpen && i + kStandInLength <= boxText.size()
            && boxText.at(i + kStandInLength - 1) == QLatin1Char('>')) {
            const QString digits = boxText.mid(i + 3, 4);
            const bool upperHex = std::all_of(digits.cbegin(), digits.cend(), [](QChar d) {
                return (d >= QLatin1Char('0') && d <= QLatin1Char('9'))
                       || (d >= QLatin1Char('A') && d <= QLatin1Char('F'));
            });
            const uint c = upperHex ? digits.toUInt(nullptr, 16) : 0x41;
            // Only the exact form shownText writes: "<U+0041>" typed by hand stays text.
            if (upperHex && standsIn(char16_t(c))) {
                out += QChar(char16_t(c));
                i += kStandInLength;
                continue;
            }
        }
        out += boxText.at(i);
        ++i;
    }
    return out;
}

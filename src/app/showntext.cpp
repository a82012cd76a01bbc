#include "app/showntext.h"

namespace {

bool hiddenFormatting(char16_t c)
{
    return (c >= 0x80 && c <= 0x9F)                       // C1 controls
           || c == 0x061C                                 // Arabic letter mark
           || c == 0x200B || c == 0x200E || c == 0x200F   // zero width space, LRM, RLM (joiners are script)
           || (c >= 0x2028 && c <= 0x202E)                // separators, embeddings, overrides
           || (c >= 0x2060 && c <= 0x2069)                // word joiner .. isolates
           || c == 0xFEFF;                                // zero width no-break space
}

}  // namespace

QString shownText(const QString& outside)
{
    QString out;
    out.reserve(outside.size());
    for (const QChar ch : outside) {
        const char16_t c = ch.unicode();
        // The code point in words, not a symbol: the control pictures are missing from many fonts.
        if (c < 0x20 || c == 0x7F || hiddenFormatting(c))
            out += QStringLiteral("<U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'))
                   + QLatin1Char('>');
        else
            out += ch;
    }
    return out;
}

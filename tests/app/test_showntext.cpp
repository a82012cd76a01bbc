/*
 * Checks both directions of showing names. shownText writes each control, bidirectional-formatting
 * or invisible character as the literal text <U+XXXX>, so a name cannot hide or reorder itself on
 * screen. nameFromShownText turns an edited box back into the real name, using the original name
 * the box was shown from. The second test relies on the first test's exact form: four uppercase
 * hex digits between "<U+" and ">".
 */
#include "app/showntext.h"

#include <gtest/gtest.h>

TEST(ShownText, EveryCharacterThatHidesOrReordersTextShowsAsItself)
{
    // The cases cover C0 controls with DEL, C1 controls such as U+0085, the line separator, bidi
    // marks, embeddings, overrides and isolates, and the zero-width space and byte-order mark.
    // Markup, accents, CJK and emoji stay untouched. So do the zero-width joiner and non-joiner,
    // which scripts and emoji sequences need.
    struct Case {
        const char* what;
        QString outside, shown;
    } cases[] = {
        {"plain names are left alone", QStringLiteral("Björk – Jóga 日本語 🎵.mp3"),
         QStringLiteral("Björk – Jóga 日本語 🎵.mp3")},
        {"markup is only text here", QStringLiteral("<h1>BIG</h1>"), QStringLiteral("<h1>BIG</h1>")},
        {"a newline would split a row", QStringLiteral("a\nb.mp3"), QStringLiteral("a<U+000A>b.mp3")},
        {"C0 controls and DEL", QString::fromUtf16(u"\u0001\t\r\u001B\u007F"),
         QStringLiteral("<U+0001><U+0009><U+000D><U+001B><U+007F>")},
        {"a right-to-left override would show songexe.jpg", QStringLiteral("song\u202Egpj.exe"),
         QStringLiteral("song<U+202E>gpj.exe")},
        {"marks, embeddings and isolates", QStringLiteral("\u200Fa\u202Ab\u2066c\u2069\u061C"),
         QStringLiteral("<U+200F>a<U+202A>b<U+2066>c<U+2069><U+061C>")},
        {"invisible characters that make two names look alike", QStringLiteral("a\u200B.mp3\uFEFF"),
         QStringLiteral("a<U+200B>.mp3<U+FEFF>")},
        {"line separators and C1 controls", QStringLiteral("x\u2028y\u0085"), QStringLiteral("x<U+2028>y<U+0085>")},
        {"joiners belong to scripts and emoji", QStringLiteral("\u0645\u200C\u06CC \U0001F469\u200D\U0001F467"),
         QStringLiteral("\u0645\u200C\u06CC \U0001F469\u200D\U0001F467")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownText(c.outside).toStdString(), c.shown.toStdString()) << c.what;
}

TEST(ShownText, AnEditedBoxGivesTheNameItStandsFor)
{
    const QString evil = QStringLiteral("\u202Eevil");
    // A box equal to shownText of the original yields the original exactly, even when the original
    // holds literal "<U+202E>" text. Otherwise the <U+XXXX> text turns back into its character
    // only in the exact uppercase form with a closing '>' and only for a code point shownText
    // would replace. So "<U+0041>", lowercase forms and an unclosed tail stay as typed.
    struct Case {
        const char* what;
        QString box, original, name;
    } cases[] = {
        {"left alone: the name as it was", QStringLiteral("<U+202E>evil"), evil, evil},
        {"left alone, a name that holds stand-in text itself", QStringLiteral("a<U+202E>b"),
         QStringLiteral("a<U+202E>b"), QStringLiteral("a<U+202E>b")},
        {"typed after a stand-in: the character, never its stand-in", QStringLiteral("<U+202E>evil2"), evil,
         QStringLiteral("\u202Eevil2")},
        {"a control in the middle", QStringLiteral("a<U+000A>b!"), QStringLiteral("a\nb"), QStringLiteral("a\nb!")},
        {"typed anew", QStringLiteral("MUSIC"), evil, QStringLiteral("MUSIC")},
        {"a stand-in removed", QStringLiteral("evil"), evil, QStringLiteral("evil")},
        {"a code point that is never stood in for stays text", QStringLiteral("<U+0041>x"), evil,
         QStringLiteral("<U+0041>x")},
        {"not the form stand-ins take", QStringLiteral("<U+202e>x <U+202E <u+202E>"), evil,
         QStringLiteral("<U+202e>x <U+202E <u+202E>")},
        {"cut short at the end", QStringLiteral("x<U+202E"), evil, QStringLiteral("x<U+202E")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameFromShownText(c.box, c.original).toStdString(), c.name.toStdString()) << c.what;
}

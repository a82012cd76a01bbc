#pragma once
#include <QString>

// Text that came from outside the program (a file or folder name, a volume label) as
// it may be shown: control characters and the characters that reorder text or hide
// themselves (bidirectional controls, line and paragraph separators, zero-width
// spaces) show as their code point, a newline as "<U+000A>", a right-to-left override
// as "<U+202E>". So no name can pass for another or spill over two rows. Only for
// showing: the name itself stays as it is.
QString shownText(const QString& outside);

// What an edit box that was filled with shownText(original) holds now: original itself
// while the box still shows exactly that, otherwise the box's text with every stand-in
// shownText makes turned back into its character. So a name the person left alone is
// kept as it was, and a stand-in is never taken as the name's own letters.
QString nameFromShownText(const QString& boxText, const QString& original);

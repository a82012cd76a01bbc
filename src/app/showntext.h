#pragma once
#include <QString>

// Text that came from outside the program (a file or folder name, a volume label) as
// it may be shown: control characters and the characters that reorder text or hide
// themselves (bidirectional controls, line and paragraph separators, zero-width
// spaces) show as their code point, a newline as "<U+000A>", a right-to-left override
// as "<U+202E>". So no name can pass for another or spill over two rows. Only for
// showing: the name itself stays as it is.
QString shownText(const QString& outside);

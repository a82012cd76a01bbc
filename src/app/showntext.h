#pragma once
#include <QString>

// Text that came from outside the program (a file or folder name, a volume label) as
// it may be shown: control characters become the visible control pictures (U+2400...,
// a newline shows as U+240A), and the characters that reorder text or hide themselves
// (bidirectional controls, line and paragraph separators, C1 controls) show as
// "<U+202E>". So no name can pass for another or spill over two rows. Only for
// showing: the name itself stays as it is.
QString shownText(const QString& outside);

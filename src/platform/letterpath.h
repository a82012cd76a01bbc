#pragma once
#include <QString>
#include <QStringList>

class Volumes;

// A path as the program speaks of it: a drive letter, a colon, then names separated by
// '\' or '/' ("F:\Music\a.mp3", "f:/Music/a.mp3"). "F:", "F:\" and "F:/" are the root of
// drive F. Anything else (an empty text, a native path, "\\server\share") is no letter
// path: isValid() is false, text() empty, and it names no drive.
class LetterPath {
public:
    LetterPath() = default;
    explicit LetterPath(const QString& text);

    // The root "X:\" of a drive letter (upper-cased); invalid for anything but A-Z.
    static LetterPath rootOf(QChar letter);
    // The letter form of a native path; invalid where it has none (a name holding '\').
    static LetterPath fromNative(Volumes& volumes, const QString& native);

    // The program's one rule for a name inside a folder given as text: the name follows
    // a folder ending in '\' directly, anything else gets a '\' between ("F:\" + "a.mp3"
    // is "F:\a.mp3", "F:\Music" + "a.mp3" is "F:\Music\a.mp3"). The folder is kept as it
    // is, so a remembered "C:\Music\" stays what it was.
    static QString join(const QString& folder, const QString& name);
    // What follows the last '\' of a text ("C:\Music\a.mp3" -> "a.mp3"); a bare name is
    // its own.
    static QString fileNameOf(const QString& text);

    bool isValid() const { return !letter_.isNull(); }
    QChar letter() const { return letter_; }
    LetterPath root() const;
    bool isRoot() const { return isValid() && names_.isEmpty(); }
    // The names below the root, outermost first; empty for a root.
    const QStringList& names() const { return names_; }
    // The last name; empty for a root.
    QString name() const { return names_.isEmpty() ? QString() : names_.last(); }

    // "F:\Music\a.mp3": upper-case letter, '\' between names, no trailing '\' but the root's.
    QString text() const;
    // The root as "F:\", or "F:/" where a caller's contract names that form.
    enum class Separator { Backslash, Slash };
    QString rootText(Separator separator = Separator::Backslash) const;

    LetterPath joined(const QString& name) const;
    bool onSameDrive(const LetterPath& other) const { return isValid() && letter_ == other.letter_; }

    // The native path through the drive map; empty when the letter is not in use.
    QString toNative(Volumes& volumes) const;

    friend bool operator==(const LetterPath&, const LetterPath&) = default;

private:
    QChar letter_;
    QStringList names_;
};

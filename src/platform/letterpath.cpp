/*
 * Parses letter paths into an upper-case letter and a list of names, rebuilds text with '\'
 * separators, and converts to and from native paths through Volumes.
 */
#include "platform/letterpath.h"

#include "platform/volumes.h"

LetterPath::LetterPath(const QString& text)
{
    // Shorter than two characters, or no ':' second: letter_ stays null and the path is invalid.
    if (text.size() < 2 || text.at(1) != QLatin1Char(':'))
        return;
    const QChar l = text.at(0).toUpper();
    if (l < QLatin1Char('A') || l > QLatin1Char('Z'))
        return;
    letter_ = l;
    QString rest = text.mid(2);
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // SkipEmptyParts drops doubled and trailing separators: "f:/Music//a.mp3/" gives the names
    // Music and a.mp3.
    names_ = rest.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

LetterPath LetterPath::rootOf(QChar letter)
{
    return LetterPath(QString(letter) + QLatin1Char(':'));
}

LetterPath LetterPath::fromNative(Volumes& volumes, const QString& native)
{
    return LetterPath(volumes.toLetter(native));
}

QString LetterPath::join(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('\\')) ? folder + name : folder + QLatin1Char('\\') + name;
}

QString LetterPath::fileNameOf(const QString& text)
{
    return text.section(QLatin1Char('\\'), -1);
}

LetterPath LetterPath::root() const
{
    LetterPath r;
    r.letter_ = letter_;
    return r;
}

QString LetterPath::text() const
{
    if (!isValid())
        return {};
    return rootText() + names_.join(QLatin1Char('\\'));
}

QString LetterPath::rootText(Separator separator) const
{
    if (!isValid())
        return {};
    return QString(letter_) + QLatin1Char(':') + QLatin1Char(separator == Separator::Slash ? '/' : '\\');
}

LetterPath LetterPath::joined(const QString& name) const
{
    // Parses the joined text again, so a name holding '\' or '/' adds several names.
    return LetterPath(join(text(), name));
}

QString LetterPath::toNative(Volumes& volumes) const
{
    return isValid() ? volumes.toNative(text()) : QString();
}

/*
 * Path helpers for drive-letter paths. rootOf extracts the drive root through LetterPath, and wide
 * turns a path into backslash form. leadsOff walks a path from a root one name at a time, asking
 * the file system about each step.
 */
#include "platform/windows/volumes/pathbeneath_windows.h"

#include "platform/letterpath.h"

#include <QDir>
#include <windows.h>

namespace winpath {

std::wstring rootOf(const QString& path)
{
    const LetterPath p(QDir::toNativeSeparators(path));
    return p.isValid() ? p.root().text().toStdWString() : std::wstring();
}

std::wstring wide(const QString& nativePath)
{
    return QDir::toNativeSeparators(nativePath).toStdWString();
}

bool leadsOff(const QString& root, const QString& path)
{
    const QString base = QDir::cleanPath(QDir::fromNativeSeparators(root));
    const QString target = QDir::cleanPath(QDir::fromNativeSeparators(path));
    // The prefix ends in exactly one '/', whether the root is "F:/" or a folder such as
    // "F:/Music".
    QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (target.compare(base, Qt::CaseInsensitive) == 0)
        return false;
    if (!target.startsWith(prefix, Qt::CaseInsensitive))
        return true;
    // A '..' that cleanPath could not remove escapes the root. A missing step ends the walk with
    // false, since nothing below it exists to be a reparse point.
    const QStringList names = target.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString walked = prefix;
    for (const QString& name : names) {
        if (name == QLatin1String(".."))
            return true;
        walked += name;
        const DWORD attributes = GetFileAttributesW(wide(walked).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return false;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return true;
        walked += QLatin1Char('/');
    }
    return false;
}

}  // namespace winpath

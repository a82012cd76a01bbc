/*
 * Lists a folder's entries with FindFirstFileW and FindNextFileW and hands each one to the
 * callback with its name, size and whether it is an ordinary file. Names beginning with a dot are
 * left out.
 */
#include "platform/folderentries.h"

#include <QDir>
#include <windows.h>

bool readFolderEntries(const QString& nativeFolder, const std::function<void(const FolderEntry&)>& each)
{
    const std::wstring pattern =
        QDir::toNativeSeparators(QDir(nativeFolder).filePath(QStringLiteral("*"))).toStdWString();
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        FolderEntry entry;
        entry.name = QString::fromWCharArray(found.cFileName);
        // This also drops the "." and ".." entries.
        if (entry.name.startsWith(QLatin1Char('.')))
            continue;
        entry.ordinary = !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        if (entry.ordinary && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            // A link counts as what it leads to.
            WIN32_FILE_ATTRIBUTE_DATA target{};
            const std::wstring path = QDir::toNativeSeparators(QDir(nativeFolder).filePath(entry.name)).toStdWString();
            entry.ordinary = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &target)
                             && !(target.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
            // A link that counts as a file reports its target's size, not its own.
            found.nFileSizeHigh = target.nFileSizeHigh;
            found.nFileSizeLow = target.nFileSizeLow;
        }
        entry.size = qint64((uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
        each(entry);
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return true;
}

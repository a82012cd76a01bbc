/*
 * Lists a folder's ordinary files with their sizes from readFolderEntries. Entries that cannot be
 * named go to the unreadable list; the rest are sorted by name. The name-only overload wraps the
 * full listing and keeps just the names.
 */
#include "transfer/filelisting.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/folderentries.h"

bool listOrdinaryFiles(const QString& nativeFolder, QList<ListedFile>* files, const std::function<void()>& pass,
                       QStringList* unreadable)
{
    // The output is cleared first, so it is empty whenever the function returns false.
    files->clear();
    const QFileInfo folder(nativeFolder);
    if (nativeFolder.isEmpty() || !folder.isDir() || !folder.isReadable())
        return false;
    const QDir base(nativeFolder);
    QList<ListedFile> found;
    const bool read = readFolderEntries(nativeFolder, [&](const FolderEntry& e) {
        if (e.ordinary) {
            if (!e.namable) {
                if (unreadable)
                    unreadable->append(base.filePath(e.name));
            } else {
                found.append({e.name, e.size});
            }
        }
        // pass runs for every entry, including the ones that are skipped.
        if (pass)
            pass();
    });
    // If the read fails, the files gathered so far are dropped and files stays empty.
    if (!read)
        return false;
    std::vector<qsizetype> order(size_t(found.size()));
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted instead of the entries themselves. Case-insensitive ties are broken by
    // exact comparison, so "A.mp3" comes before "a.mp3".
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const QString& x = found.at(a).name;
        const QString& y = found.at(b).name;
        const int c = x.compare(y, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : x < y;
    });
    files->reserve(found.size());
    // Moving is allowed here because found is not used again.
    for (qsizetype i : order)
        files->append(std::move(found[i]));
    return true;
}

bool listOrdinaryFiles(const QString& nativeFolder, QStringList* names)
{
    names->clear();
    QList<ListedFile> files;
    if (!listOrdinaryFiles(nativeFolder, &files))
        return false;
    for (const ListedFile& f : files)
        names->append(f.name);
    return true;
}

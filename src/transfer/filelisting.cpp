#include "transfer/filelisting.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <numeric>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

bool listOrdinaryFiles(const QString& nativeFolder, QList<ListedFile>* files, const std::function<void()>& pass,
                       QStringList* unreadable)
{
    files->clear();
    const QFileInfo folder(nativeFolder);
    if (nativeFolder.isEmpty() || !folder.isDir() || !folder.isReadable())
        return false;
    // Read by bytes: Qt's own listing skips, without a word, names that are not valid text.
    DIR* dir = ::opendir(QFile::encodeName(nativeFolder).constData());
    if (!dir)
        return false;
    const QDir base(nativeFolder);
    QList<ListedFile> found;
    while (const struct dirent* e = ::readdir(dir)) {
        const QByteArray raw(e->d_name);
        // Dot-files are hidden files, and "." and ".." are no files.
        if (raw.startsWith('.'))
            continue;
        // Asked of the folder by name, so each answer costs no walk of the whole path.
        // A link counts as what it leads to; a dangling one is no file.
        struct stat st {};
        const bool ordinary = ::fstatat(::dirfd(dir), raw.constData(), &st, 0) == 0 && S_ISREG(st.st_mode);
        if (ordinary) {
            const QString name = QFile::decodeName(raw);
            if (QFile::encodeName(name) != raw) {
                if (unreadable)
                    unreadable->append(base.filePath(name));
            } else {
                found.append({name, qint64(st.st_size)});
            }
        }
        if (pass)
            pass();
    }
    ::closedir(dir);
    std::vector<qsizetype> order(size_t(found.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const QString& x = found.at(a).name;
        const QString& y = found.at(b).name;
        const int c = x.compare(y, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : x < y;
    });
    files->reserve(found.size());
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

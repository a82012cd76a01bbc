#include "transfer/filelisting.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <numeric>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

bool listOrdinaryFiles(const QString& nativeFolder, QFileInfoList* files, const std::function<void()>& pass,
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
    QFileInfoList found;
    QStringList names;
    while (const struct dirent* e = ::readdir(dir)) {
        const QByteArray raw(e->d_name);
        // Dot-files are hidden files, and "." and ".." are no files.
        if (raw.startsWith('.'))
            continue;
        const QString name = QFile::decodeName(raw);
        if (QFile::encodeName(name) != raw) {
            struct stat st {};
            if (unreadable && ::fstatat(::dirfd(dir), raw.constData(), &st, 0) == 0 && S_ISREG(st.st_mode))
                unreadable->append(base.filePath(name));
        } else {
            const QFileInfo fi(base.filePath(name));
            if (fi.isFile()) {
                fi.size();  // read now, while the entry is fresh, and kept with it
                found.append(fi);
                names.append(name);
            }
        }
        if (pass)
            pass();
    }
    ::closedir(dir);
    std::vector<qsizetype> order(size_t(found.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const QString& x = names.at(a);
        const QString& y = names.at(b);
        const int c = x.compare(y, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : x < y;
    });
    files->reserve(found.size());
    for (qsizetype i : order)
        files->append(found.at(i));
    return true;
}

bool listOrdinaryFiles(const QString& nativeFolder, QStringList* names)
{
    names->clear();
    QFileInfoList files;
    if (!listOrdinaryFiles(nativeFolder, &files))
        return false;
    for (const QFileInfo& fi : files)
        names->append(fi.fileName());
    return true;
}

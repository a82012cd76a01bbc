#include "platform/folderentries.h"

#include <QByteArray>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

bool readFolderEntries(const QString& nativeFolder, const std::function<void(const FolderEntry&)>& each)
{
    // Read by bytes: Qt's own listing skips, without a word, names that are not valid text.
    DIR* dir = ::opendir(QFile::encodeName(nativeFolder).constData());
    if (!dir)
        return false;
    while (const struct dirent* e = ::readdir(dir)) {
        const QByteArray raw(e->d_name);
        // Dot-files are hidden files, and "." and ".." are no files.
        if (raw.startsWith('.'))
            continue;
        // Asked of the folder by name, so each answer costs no walk of the whole path.
        struct stat st {};
        FolderEntry entry;
        entry.ordinary = ::fstatat(::dirfd(dir), raw.constData(), &st, 0) == 0 && S_ISREG(st.st_mode);
        if (entry.ordinary) {
            entry.name = QFile::decodeName(raw);
            entry.namable = QFile::encodeName(entry.name) == raw;
            entry.size = qint64(st.st_size);
        }
        each(entry);
    }
    ::closedir(dir);
    return true;
}

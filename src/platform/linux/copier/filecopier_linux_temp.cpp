/*
 * Creates the hidden file a copy is written into beside its destination, and clears a folder of
 * such files that earlier copies left behind. A temporary name is a dot, a prefix of the
 * destination name, a fixed marker and six random letters or digits, and isTempName accepts only
 * that exact shape. A mutex-guarded multiset of device and inode pairs records temporaries still
 * in use: holdTemp adds one when a file is created and releaseTemp takes one away. removeLeftovers
 * deletes a matching regular file only if it is neither in that set nor open in this process.
 */
#include "platform/linux/copier/filecopier_linux_temp.h"

#include "platform/linux/copier/filecopier_linux_worker.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace copier {

namespace {
// Keeps the temporary name within NAME_MAX whatever the destination name's length.
constexpr int kTempNameStem = 200;
constexpr char kMarker[] = ".korvane-";
// sizeof counts the terminating NUL, so this is the nine visible characters.
constexpr int kMarkerSize = int(sizeof(kMarker)) - 1;
constexpr int kRandomSize = 6;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Cuts a name to at most max bytes without splitting a UTF-8 sequence.
QByteArray utf8Prefix(const QByteArray& name, int max)
{
    if (name.size() <= max)
        return name;
    int n = max;
    // Steps back over continuation bytes (10xxxxxx) so the cut lands just before a lead byte: if
    // name[max] is the second byte of a two-byte character, n drops by one and the whole character
    // is left out.
    while (n > 0 && (uchar(name[n]) & 0xC0) == 0x80)
        --n;
    return name.left(n);
}

using FileId = std::pair<dev_t, ino_t>;
std::mutex heldLock;
std::multiset<FileId> held;  // copies in hand; one file may be counted by two copiers

// What this process has open, read once per sweep.
std::set<FileId> openHere()
{
    std::set<FileId> open;
    // Without a readable /proc the set is empty, and only held files are spared.
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return open;
    while (const struct dirent* e = ::readdir(fds)) {
        struct stat st {};
        const QByteArray link = QByteArray("/proc/self/fd/") + e->d_name;
        if (e->d_name[0] != '.' && ::stat(link.constData(), &st) == 0)
            open.insert({st.st_dev, st.st_ino});
    }
    ::closedir(fds);
    return open;
}
}  // namespace

bool isTempName(const QByteArray& n)
{
    // The name is dot, stem, marker, six random characters: ".a.korvane-abc123" has 17 bytes,
    // giving stem 17 - 1 - 9 - 6 = 1, the smallest accepted.
    const int stem = n.size() - 1 - kMarkerSize - kRandomSize;
    // The c test matters because strchr also finds the terminating NUL, which would let a zero
    // byte pass.
    return stem >= 1 && stem <= kTempNameStem && n.startsWith('.') && n.mid(1 + stem, kMarkerSize) == QByteArray(kMarker)
           && std::all_of(n.end() - kRandomSize, n.end(), [](char c) { return c && std::strchr(kAlphabet, c); });
}

void holdTemp(dev_t device, ino_t inode)
{
    std::lock_guard<std::mutex> g(heldLock);
    held.insert({device, inode});
}

void releaseTemp(dev_t device, ino_t inode)
{
    std::lock_guard<std::mutex> g(heldLock);
    // Only one occurrence is erased, so a file held by two copiers stays held until both release
    // it.
    if (auto at = held.find({device, inode}); at != held.end())
        held.erase(at);
}

int removeLeftovers(int dirFd, std::set<QString>* notFiles)
{
    // A second descriptor is opened because closedir closes the one fdopendir was given, and dirFd
    // must stay open for the caller.
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    std::vector<QByteArray> names;
    while (const struct dirent* e = ::readdir(dir)) {
        const QByteArray n(e->d_name);
        if (isTempName(n))
            names.push_back(n);
        else if (notFiles && e->d_type != DT_REG && e->d_type != DT_LNK && n != "." && n != "..")
            notFiles->insert(QFile::decodeName(n).toCaseFolded());
    }
    ::closedir(dir);
    if (names.empty())
        return 0;

    const std::set<FileId> open = openHere();
    int removed = 0;
    for (const QByteArray& n : names) {
        struct stat st {};
        if (::fstatat(dirFd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const FileId id{st.st_dev, st.st_ino};
        {
            // Held while it is removed, so a copy cannot take it between the check and the removal.
            std::lock_guard<std::mutex> g(heldLock);
            // The lock is kept through the unlink so that holdTemp cannot add this file between
            // the check and the removal.
            if (held.count(id) || open.count(id))
                continue;
            if (::unlinkat(dirFd, n.constData(), 0) == 0)
                ++removed;
        }
    }
    return removed;
}

bool Worker::createTemp(TempFile& temp, const QByteArray& name, mode_t mode)
{
    // The alphabet has 62 characters and sizeof counts its NUL, so the highest index is sizeof -
    // 2.
    std::uniform_int_distribution<int> pick(0, int(sizeof(kAlphabet)) - 2);
    const QByteArray stem = '.' + utf8Prefix(name, kTempNameStem) + kMarker;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = stem;
        for (int i = 0; i < kRandomSize; ++i)
            candidate += kAlphabet[pick(random_)];
        const int fd = ::openat(temp.dirFd, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            struct stat st {};
            // If fstat fails the file is still used but never held, so a sweep could take it.
            if (::fstat(fd, &st) == 0) {
                holdTemp(st.st_dev, st.st_ino);
                temp.held = {st.st_dev, st.st_ino};
            }
            temp.fd = fd;
            temp.name = candidate;
            return true;
        }
        // Any error other than a name clash ends the attempts at once, leaving openat's errno for
        // the caller.
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

}  // namespace copier

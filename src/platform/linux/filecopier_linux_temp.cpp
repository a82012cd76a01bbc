/*
 * Creates each copy's temporary file beside its destination, named '.', a prefix of the
 * destination name, ".korvane-" and six random letters, opened with O_EXCL so no existing file is
 * taken. Before a temp is made, older temps of the same stem in that folder are removed, unless
 * this process still holds them open. Folder listings are cached by device and inode for ten
 * seconds, so many copies into one folder share one scan.
 */
#include "platform/linux/filecopier_linux_worker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>

// The temporary files a copy is written to, and the leftovers of copies cut short.
namespace copier {

namespace {
// Keeps the temporary name within NAME_MAX whatever the destination name's length.
constexpr int kTempNameStem = 200;

// Cuts a name to at most max bytes without splitting a UTF-8 sequence.
QByteArray utf8Prefix(const QByteArray& name, int max)
{
    if (name.size() <= max)
        return name;
    int n = max;
    // Step back over continuation bytes so the cut falls before a lead byte: "abcé" with max 4 has
    // a continuation at byte 4, so n becomes 3 and "abc" is kept.
    while (n > 0 && (uchar(name[n]) & 0xC0) == 0x80)
        --n;
    return name.left(n);
}
}  // namespace

// True when this process still holds the file open: a copy in flight or awaiting its commit.
bool Worker::heldOpenHere(const struct stat& file)
{
    // Each open descriptor of this process is a link here; stat follows it to the file.
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return true;  // cannot tell: leave it
    bool held = false;
    while (const struct dirent* e = ::readdir(fds)) {
        struct stat st {};
        const QByteArray link = QByteArray("/proc/self/fd/") + e->d_name;
        if (e->d_name[0] != '.' && ::stat(link.constData(), &st) == 0 && st.st_dev == file.st_dev
            && st.st_ino == file.st_ino)
            held = true;
    }
    ::closedir(fds);
    return held;
}


// A temp starts with '.', has the marker just before its last six bytes, and those six are all
// from alphabet; the c test keeps NUL out, since strchr finds the terminator. Example:
// ".a.korvane-Xy12Ab", 17 bytes, is one.
bool Worker::isTempName(const QByteArray& n, const char* alphabet)
{
    static const QByteArray marker(".korvane-");
    return n.size() > marker.size() + 7 && n.startsWith('.')
           && n.mid(n.size() - 6 - marker.size(), marker.size()) == marker
           && std::all_of(n.end() - 6, n.end(), [&](char c) { return c && std::strchr(alphabet, c); });
}

// The folder's cached record, reread when missing or more than ten seconds old; null when the
// folder cannot be read.
Worker::FolderLeftovers* Worker::leftoversOf(int dirFd, const char* alphabet)
{
    struct stat dirSt {};
    if (::fstat(dirFd, &dirSt) != 0)
        return nullptr;
    const auto now = std::chrono::steady_clock::now();
    auto key = std::make_pair(dirSt.st_dev, dirSt.st_ino);
    auto it = leftovers.find(key);
    if (it != leftovers.end() && now - it->second.readAt < std::chrono::seconds(10))
        return &it->second;
    FolderLeftovers fresh;
    fresh.readAt = now;
    // Read through a duplicate, since closedir closes the descriptor fdopendir took and dirFd must
    // stay open.
    const int fd = ::dup(dirFd);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    ::rewinddir(dir);
    while (const struct dirent* e = ::readdir(dir)) {
        const QByteArray n(e->d_name);
        // Keyed by the name without its six letters, so every temp of one destination shares a
        // key.
        if (isTempName(n, alphabet))
            fresh.byStem.emplace(n.left(n.size() - 6), n);
    }
    ::closedir(dir);
    return &(leftovers[key] = std::move(fresh));
}

void Worker::removeLeftovers(int dirFd, const QByteArray& stem, const char* alphabet)
{
    FolderLeftovers* folder = leftoversOf(dirFd, alphabet);
    if (!folder)
        return;
    auto [first, last] = folder->byStem.equal_range(stem);
    for (auto it = first; it != last;) {
        struct stat st {};
        const QByteArray& n = it->second;
        // Not following links: a symlink with a temp name is judged as itself, a non-regular file,
        // and so kept.
        if (::fstatat(dirFd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            it = folder->byStem.erase(it);  // gone already
            continue;
        }
        // Kept in the record when it is no regular file, is held open here, or cannot be unlinked.
        if (S_ISREG(st.st_mode) && !heldOpenHere(st) && ::unlinkat(dirFd, n.constData(), 0) == 0) {
            it = folder->byStem.erase(it);
            continue;
        }
        ++it;
    }
}

bool Worker::createTemp(TempFile& temp, const QByteArray& name, mode_t mode)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // sizeof counts the terminator, so the last index is sizeof - 2, choosing among 62 letters and
    // digits.
    std::uniform_int_distribution<int> pick(0, int(sizeof(alphabet)) - 2);
    // At most 1 + 200 + 9 bytes; with the six letters 216, within NAME_MAX.
    const QByteArray stem = '.' + utf8Prefix(name, kTempNameStem) + ".korvane-";
    removeLeftovers(temp.dirFd, stem, alphabet);
    // O_EXCL makes a clash fail with EEXIST instead of opening another's file; only that error is
    // retried, up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = stem;
        for (int i = 0; i < 6; ++i)
            candidate += alphabet[pick(random)];
        const int fd = ::openat(temp.dirFd, candidate.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            temp.fd = fd;
            temp.name = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    // After 100 clashes the caller sees EEXIST.
    errno = EEXIST;
    return false;
}

}  // namespace copier

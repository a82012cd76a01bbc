/*
 * Opens a path under a root folder one component at a time, each openat made relative to the
 * descriptor of the folder before it, so that no symbolic link and no other mounted file system is
 * crossed. openBeneath splits and walks the path, step checks each opened component on its own
 * descriptor, and leadsOff turns the result into a yes or no.
 */
#include "platform/linux/volumes/pathbeneath.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace beneath {

namespace {

// Each step is checked on the descriptor it opened, so a link swapped in after the
// check cannot be followed.
int step(int at, const QByteArray& name, int flags, dev_t device, bool folder)
{
    // O_NOFOLLOW makes a link at this part either fail or, with O_PATH, open the link itself,
    // which the fstat below then turns into ELOOP.
    const int fd = ::openat(at, name.constData(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link asked for as a folder is refused as "not a folder": say what it is.
        struct stat st {};
        if (errno == ENOTDIR && ::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            errno = ELOOP;
        return -1;
    }
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISLNK(st.st_mode))
        error = ELOOP;
    else if (st.st_dev != device)
        error = EXDEV;
    else if (folder && !S_ISDIR(st.st_mode))
        error = ENOTDIR;
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

int openBeneath(const QByteArray& root, const QByteArray& path, int flags)
{
    QByteArray base = root;
    // Trailing slashes are dropped so the prefix test below works: "/mnt/usb//" becomes
    // "/mnt/usb", while "/" stays as it is.
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    QByteArray rest;
    // A path equal to root, with or without a trailing slash, is root itself. Any other path must
    // start with root plus a slash, so with base "/mnt/usb" the path "/mnt/usb2/x" is refused with
    // EXDEV.
    if (path == base || path == base + '/')
        rest = ".";
    else if (path.startsWith(base == "/" ? base : base + '/'))
        rest = path.mid(base.size());
    else {
        errno = EXDEV;
        return -1;
    }
    QList<QByteArray> parts;
    for (const QByteArray& p : rest.split('/'))
        if (!p.isEmpty() && p != ".")
            parts.append(p);
    // Any ".." is refused outright rather than resolved, since it could climb above root.
    for (const QByteArray& p : parts) {
        if (p == "..") {
            errno = EXDEV;
            return -1;
        }
    }

    int at = ::open(base.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0)
        return -1;
    struct stat rootSt {};
    if (::fstat(at, &rootSt) != 0) {
        const int e = errno;
        ::close(at);
        errno = e;
        return -1;
    }
    if (parts.isEmpty()) {
        ::close(at);
        // A path naming root itself opens root with the caller's flags, and the device check then
        // passes trivially.
        return step(AT_FDCWD, base, flags, rootSt.st_dev, false);
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        const int next = step(at, parts.at(i), last ? flags : O_PATH, rootSt.st_dev, !last);
        // errno is saved before close, which may change it, so the caller sees the error from the
        // step.
        const int e = errno;
        ::close(at);
        if (next < 0) {
            errno = e;
            return -1;
        }
        at = next;
    }
    return at;
}

}  // namespace beneath

namespace beneath {

bool leadsOff(const QByteArray& root, const QByteArray& path)
{
    const int fd = openBeneath(root, path, O_PATH);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ELOOP || errno == EXDEV;
}

}  // namespace beneath

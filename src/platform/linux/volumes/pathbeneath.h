#pragma once
#include <QByteArray>

namespace beneath {

// Opens path, which must lie inside the folder root, reaching each part of it from
// root without following a symbolic link (the last part included) and without
// entering another mounted file system. flags are open(2)'s; O_NOFOLLOW and
// O_CLOEXEC are added. Returns the descriptor, or -1 with errno: ELOOP for a link
// on the way, EXDEV for a path outside root or on another file system.
int openBeneath(const QByteArray& root, const QByteArray& path, int flags);

}  // namespace beneath

namespace beneath {

// Whether path, inside root, can only be reached by following a link or by entering
// another file system (openBeneath's ELOOP or EXDEV). A missing path does not lead off.
bool leadsOff(const QByteArray& root, const QByteArray& path);

}  // namespace beneath

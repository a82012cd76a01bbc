#pragma once
#include <QByteArray>
#include <QString>
#include <set>
#include <sys/types.h>

// The temporary files copies are written to: ".NAME.korvane-XXXXXX" beside the destination.
namespace copier {

// Whether the name is one this copier makes for a temporary file, exactly.
bool isTempName(const QByteArray& name);

// A temporary file of a copy in hand in this process, from its creation until it is
// renamed or removed; never taken for a leftover, even while it is not open.
void holdTemp(dev_t device, ino_t inode);
void releaseTemp(dev_t device, ino_t inode);

// Removes what copies cut short left in the folder: its regular files with a temporary
// name of ours that no copy in hand holds and this process does not have open. Nothing
// else is touched, whatever it is called. Returns how many were removed. With notFiles,
// also tells the case-folded names in the folder that are not plain files (or may not be).
int removeLeftovers(int dirFd, std::set<QString>* notFiles = nullptr);

}  // namespace copier

#pragma once
#include "devices/module2.h"

#include <QList>
#include <QString>
#include <cstdint>

// What a list of files takes on the drive it is copied to, as the drive counts it:
// each file in whole clusters, and the folder's entries for that many names (the
// folder grows by whole clusters too) where the file system's layout is known
// ("exfat", "vfat", "ext2/3/4"; any other type counts the files' clusters only).
// All files go into one folder.
struct FileToPlace {
    QString name;  // the name it gets on the drive
    qint64 size = 0;
};
FixedBytes spaceNeeded(const QList<FileToPlace>& files, uint64_t clusterBytes, const QString& fileSystem);

// The 32-byte entries (exFAT, FAT) or bytes (ext) one name takes in its folder.
uint64_t folderBytesOfName(const QString& name, const QString& fileSystem);

#pragma once
#include <QString>
#include <functional>

// One entry of a folder as the system lists it.
struct FolderEntry {
    QString name;
    qint64 size = 0;
    // A plain file; a link counts as what it leads to, a dangling one is no file.
    bool ordinary = false;
    // False for a name the system stores in bytes that are not valid text: such a file
    // cannot be named to the system through name.
    bool namable = true;
};

// Calls each for every entry of the folder but hidden ones (names starting with '.'),
// in the system's order. False when the folder cannot be read.
bool readFolderEntries(const QString& nativeFolder, const std::function<void(const FolderEntry&)>& each);

#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The hidden file list of a copy list page (File1): the ordinary files of a
// folder, by name. Subfolders, hidden files (names starting with '.'), devices,
// pipes, sockets and dangling links are left out. False when the folder cannot be listed.
bool listOrdinaryFiles(const QString& nativeFolder, QStringList* names);

// One file of a listing: its name in the folder and its size in bytes (a link's: its
// file's), read while the listing ran.
struct ListedFile {
    QString name;
    qint64 size = 0;
};

// The same files with their sizes. pass, when given, is called after every entry, so a
// long listing can let events run. Files whose names are not valid text here cannot be
// named to the system through a QString: they go to unreadable, when given, as they are
// shown (the bad bytes as U+FFFD), never silently.
bool listOrdinaryFiles(const QString& nativeFolder, QList<ListedFile>* files, const std::function<void()>& pass = {},
                       QStringList* unreadable = nullptr);

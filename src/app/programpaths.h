#pragma once
#include <QString>

// Joins the program folder with a literal such as "\Data\intro.mp3" or
// "/Config.ini": both separators mean the native one.
QString programFile(const QString& programFolder, const QString& literal);

// A file the program writes, named by its literal inside the program folder ("/Config.ini",
// "/Data/Path.ini", "\\Update.ini"): there, or by its name alone in userFolder when one is
// given (the program folder cannot be written).
QString writtenFile(const QString& programFolder, const QString& userFolder, const QString& literal);

// Where the program writes its files when its folder cannot be written, as when it is
// installed from a package: configHome/korvane, made on first use, its Config.ini seeded
// from the program folder's so each person has a first run of their own. Empty when the
// program folder can be written, or when there is no configHome to fall back on.
QString userFolderFor(const QString& programFolder, bool programFolderWritable, const QString& configHome);

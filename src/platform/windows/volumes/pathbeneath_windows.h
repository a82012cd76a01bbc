#pragma once
#include <QString>

namespace winpath {

// The drive root of a letter path or native path ("F:\Music" -> L"F:\\"); empty for
// anything without a drive letter.
std::wstring rootOf(const QString& path);

// A native path in the form Windows' own calls take: '\' between names.
std::wstring wide(const QString& nativePath);

// Whether path, inside the folder root, can only be reached through a reparse point (a
// symbolic link, a junction, a volume mounted in a folder): the last part, or a folder on
// the way from root. A path outside root leads off; a missing one does not.
bool leadsOff(const QString& root, const QString& path);

}  // namespace winpath

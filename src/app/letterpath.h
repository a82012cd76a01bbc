#pragma once
#include <QString>

// A name inside a folder given in letter form: "F:\" + "a.mp3" is "F:\a.mp3",
// "F:\Music" + "a.mp3" is "F:\Music\a.mp3".
QString letterPathJoin(const QString& folder, const QString& name);

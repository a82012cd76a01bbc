#pragma once
#include <QByteArray>
#include <QString>

// Proves that nativeFolder can be written: creates a file that did not exist
// before (designedName when it is free, a unique name beside it otherwise),
// writes content, closes it and deletes it again. A user's own file of the
// designed name is never opened. False when any step fails, including a delete
// that does not go through.
bool probeWritable(const QString& nativeFolder, const QString& designedName, const QByteArray& content);

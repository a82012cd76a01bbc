#pragma once
#include <QByteArray>
#include <QString>

class Cursor;

// Proves that nativeFolder can be written: creates a file that did not exist
// before (designedName when it is free, a unique name beside it otherwise),
// writes content, closes it and deletes it again. A user's own file of the
// designed name is never opened. False when any step fails, including a delete
// that does not go through, and when the drive does not answer within the bound of a
// query (driveBound::kQuery). Called on the window's thread it lets the window paint
// meanwhile, showing the busy pointer through cursor (when given) if it takes long.
bool probeWritable(const QString& nativeFolder, const QString& designedName, const QByteArray& content,
                   Cursor* cursor = nullptr);

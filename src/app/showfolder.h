#pragma once
#include <QString>

class QWidget;
struct Platform;

// Shows a folder (letter form) in the desktop's file manager. When nothing can
// show it (no file manager, no folder handler, the drive gone) the person is told
// in a box naming the folder, rather than left clicking a button that does nothing.
void showFolder(const Platform& platform, QWidget* owner, const QString& letterFolder);

// The text of that box.
QString folderNotShownText(const QString& letterFolder);

/*
 * Opens a letter-form folder in the platform's file manager, or reports in a message box that it
 * could not be shown.
 */
#include "app/showfolder.h"

#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/volumes.h"

QString folderNotShownText(const QString& letterFolder)
{
    return QStringLiteral("The folder ") + letterFolder
           + QStringLiteral(" could not be opened. No file manager could be started to show it.");
}

void showFolder(const Platform& platform, QWidget* owner, const QString& letterFolder)
{
    // An empty folder skips conversion. An empty native path and a failed open both fall through
    // to the message.
    const QString native = letterFolder.isEmpty() ? QString() : platform.volumes->toNative(letterFolder);
    if (!native.isEmpty() && platform.desktop->openFolder(native))
        return;
    platform.dialogs->message(owner, folderNotShownText(letterFolder), QString(), Dialogs::Icon::Exclamation,
                              Dialogs::Buttons::Ok);
}

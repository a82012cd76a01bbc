#include "platform/systemplatform_ui.h"

#include "platform/network_http.h"
#include "platform/qt/qtcursor.h"
#include "platform/qt/qtdialogs.h"
#include "platform/windows/copier/filecopier_windows.h"
#include "platform/windows/desktop/desktop_windows.h"
#include "platform/windows/desktop/instanceguard_mutex.h"
#include "platform/windows/desktop/systemregistry_windows.h"
#include "platform/windows/media/mcimusicplayer.h"
#include "platform/windows/volumes/windowsformatter.h"
#include "platform/windows/volumes/windowsvolumes.h"

// Built in this order and torn down in reverse: the volumes show the pointer while a
// drive is slow and the formatter keeps a reference to the volumes.
struct SystemPlatform::Services {
    QtDialogs dialogs;
    WindowsDesktop desktop;
    QtCursor cursor;
    MutexInstanceGuard instanceGuard;
    MciMusicPlayer music;
    WindowsVolumes volumes{&cursor};
    WindowsFormatter formatter{volumes};
    WindowsFileCopier fileCopier;
    WindowsSystemRegistry registry;
    HttpNetwork network;
};

SystemPlatform::SystemPlatform(const QString& programFolder) : services_(std::make_unique<Services>())
{
    wire(platform_, *services_, programFolder);
}

SystemPlatform::~SystemPlatform() = default;

#include "platform/systemplatform_ui.h"

#include "platform/linux/copier/filecopier_linux.h"
#include "platform/linux/desktop/instanceguard_lockfile.h"
#include "platform/linux/volumes/linuxformatter.h"
#include "platform/linux/volumes/linuxvolumes.h"
#include "platform/linux/modules/loadedmodules.h"
#include "platform/linux/desktop/systemregistry_linux.h"
#include "platform/qt/qtcursor.h"
#include "platform/qt/qtdialogs.h"

namespace {
LinuxVolumes::Config showingPointer(Cursor* cursor)
{
    LinuxVolumes::Config c;
    c.cursor = cursor;
    return c;
}
}  // namespace

// Members are built in this order and torn down in reverse: the volumes show the
// pointer while a drive is slow and the formatter keeps a reference to the volumes,
// so each comes after what it uses.
struct SystemPlatform::Services {
    explicit Services(const QString& programFolder)
        : desktop(programFolder), music(programFolder), network(programFolder)
    {}
    QtDialogs dialogs;
    LoadedDesktop desktop;
    QtCursor cursor;
    LockFileInstanceGuard instanceGuard;
    LoadedMusicPlayer music;
    LinuxVolumes volumes{showingPointer(&cursor)};
    LinuxFormatter formatter{volumes};
    LinuxFileCopier fileCopier;
    LinuxSystemRegistry registry;
    LoadedNetwork network;
};

SystemPlatform::SystemPlatform(const QString& programFolder) : services_(std::make_unique<Services>(programFolder))
{
    wire(platform_, *services_, programFolder);
}

SystemPlatform::~SystemPlatform() = default;

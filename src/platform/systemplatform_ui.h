#pragma once
#include "platform/platform.h"

#include <memory>

// The program's own services: this system's backends (linux/ or windows/, as the build
// chooses) and the Qt ones, built in the order they need and owned for as long as this
// lives. Build it after the QApplication (the volume map watches the mount table through
// the event loop) and keep it until every window that was handed platform() is gone.
class SystemPlatform {
public:
    explicit SystemPlatform(const QString& programFolder);
    ~SystemPlatform();
    SystemPlatform(const SystemPlatform&) = delete;
    SystemPlatform& operator=(const SystemPlatform&) = delete;

    // Every service set.
    Platform& platform() { return platform_; }

private:
    struct Services;
    // Points the set at each service of s and at the program's folder.
    template <typename S>
    static void wire(Platform& p, S& s, const QString& programFolder)
    {
        p.volumes = &s.volumes;
        p.formatter = &s.formatter;
        p.dialogs = &s.dialogs;
        p.desktop = &s.desktop;
        p.cursor = &s.cursor;
        p.instanceGuard = &s.instanceGuard;
        p.network = &s.network;
        p.registry = &s.registry;
        p.fileCopier = &s.fileCopier;
        p.music = &s.music;
        p.programFolder = programFolder;
    }
    std::unique_ptr<Services> services_;
    Platform platform_;
};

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
    std::unique_ptr<Services> services_;
    Platform platform_;
};

#pragma once
#include "platform/platform.h"

#include <memory>

// The program's own services: the Linux backends and the Qt ones, built in the order
// they need and owned for as long as this lives. Build it after the QApplication (the
// volume map watches the mount table through the event loop) and keep it until every
// window that was handed platform() is gone.
class LinuxPlatform {
public:
    explicit LinuxPlatform(const QString& programFolder);
    ~LinuxPlatform();
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    // Every service set.
    Platform& platform() { return platform_; }

private:
    struct Services;
    std::unique_ptr<Services> services_;
    Platform platform_;
};

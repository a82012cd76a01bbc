#pragma once
#include "platform/volumes.h"

class WindowsVolumes;

// Formats through the shell's own Format window (SHFormatDrive): the person confirms the
// file system and starts it there; the label asked for is written afterwards.
class WindowsFormatter : public Formatter {
public:
    explicit WindowsFormatter(WindowsVolumes& volumes) : volumes_(volumes) {}
    bool canFormat(const QString& fileSystem, QString* why) override;
    bool format(const QString& root, const Options& options, QString* why) override;
    QString currentFileSystem(const QString& root) override;

private:
    WindowsVolumes& volumes_;
};

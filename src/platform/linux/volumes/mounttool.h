#pragma once
#include "platform/linux/volumes/mounttable.h"

#include <QString>
#include <QStringList>

// Running the system's own programs: label tools, mkfs, mount helpers.
struct ToolRun {
    bool started = false;
    int exitCode = -1;
    QString output;  // standard output and error together
    bool ok() const { return started && exitCode == 0; }
};

// Looks in PATH and the sbin folders, where mkfs and label tools live.
QString findTool(const QString& name);
ToolRun runTool(const QStringList& command, int timeoutMs = 120000);

// The reason given when something on the computer still holds the drive open.
QString driveInUseText();
// The reason given when the system's policy does not let this user do it.
QString systemRefusedText();
// The reason given when the drive has not answered within the time it is given.
QString driveSilentText();

// What a failed tool run means, in words for the person at the drive: a busy drive
// or a refusal says so, anything else is `otherwise`. The tool's own words go to
// standard error, for whoever diagnoses it.
QString plainReason(const ToolRun& run, const QString& otherwise);

// Unmounts exactly this mount (never lazily). False with a reason; a busy drive says so.
// Without root only the user's own FUSE mounts and the mounts the system lets users
// undo can be unmounted.
bool unmountEntry(const MountEntry& mount, QString* why);
// The programs with a file, folder or program open under any of the mount points
// (read from <rootPrefix>/proc), as "name (process 123)", in process order.
QStringList processesUsing(const QString& rootPrefix, const QStringList& mountPoints);
// Waits until nothing holds the device open any more (a FUSE daemon lingers for a moment).
bool waitDeviceFree(const QString& deviceNode, int timeoutMs = 5000);

// Mounts `device`, holding file system `fsType` (libblkid's name), at `mountPoint`
// with the flags and owner of `was`: the kernel's driver where it has one,
// else the file system's FUSE helper.
bool mountDevice(const QString& device, const QString& fsType, const QString& mountPoint, const MountEntry& was,
                 const QString& rootPrefix, QString* why);

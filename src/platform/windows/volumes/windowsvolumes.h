#pragma once
#include "platform/volumes.h"

class Cursor;

// Drives through the system's own calls: drive letters are real here, a native path is
// the letter path itself (with '/' as Qt writes it).
class WindowsVolumes : public Volumes {
public:
    // cursor shows the busy pointer while a drive is slow to answer; may be null.
    explicit WindowsVolumes(Cursor* cursor = nullptr) : cursor_(cursor) {}

    uint32_t logicalDrives() override;
    DriveType driveType(const QString& root) override;
    bool clusterFigures(const QString& root, ClusterFigures* out) override;
    bool spaceCounts(const QString& root, SpaceCounts* out) override;
    bool volumeLabel(const QString& root, QString* label) override;
    bool setVolumeLabel(const QString& root, const QString& label, QString* why) override;
    QString storableName(const QString& root, const QString& name) override;
    uint64_t largestFile(const QString& root, QString* fileSystem) override;
    std::function<EjectResult()> ejectWork(const QString& root) override;
    QString toNative(const QString& letterPath) override;
    QString toLetter(const QString& nativePath) override;
    bool leadsOffDrive(const QString& root, const QString& nativePath) override;

    // The file system's name as the volume reports it ("FAT32", "exFAT", "NTFS"); empty
    // when the drive cannot be read.
    QString fileSystemName(const QString& root);

private:
    Cursor* cursor_;
};

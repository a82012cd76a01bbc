#pragma once
#include "platform/drivewait.h"
#include "platform/linux/volumes/drivemap.h"
#include "platform/linux/volumes/udisksclient.h"
#include "platform/volumes.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
struct FsRules;

// Drive letters over the mounted volumes of this computer. The mount table is
// re-read only when the kernel says it changed, so logicalDrives() costs next to
// nothing and never touches a drive.
class LinuxVolumes : public QObject, public Volumes {
    Q_OBJECT
public:
    struct Config {
        QString rootPrefix;  // "" for the running system; a fixture tree with proc/ and sys/ in tests
        QString homeDir;  // empty: the person's home
        bool useUDisks = true;
        // Shows the busy pointer while a drive is slow to answer; may be null.
        Cursor* cursor = nullptr;
    };

    explicit LinuxVolumes(QObject* parent = nullptr);
    explicit LinuxVolumes(Config config, QObject* parent = nullptr);
    ~LinuxVolumes() override;

    uint32_t logicalDrives() override;
    DriveType driveType(const QString& root) override;
    bool clusterFigures(const QString& root, ClusterFigures* out) override;
    bool spaceCounts(const QString& root, SpaceCounts* out) override;
    bool volumeLabel(const QString& root, QString* label) override;
    bool setVolumeLabel(const QString& root, const QString& label, QString* why) override;
    QString storableName(const QString& root, const QString& name) override;
    uint64_t largestFile(const QString& root, QString* fileSystem) override;
    QString toNative(const QString& letterPath) override;
    QString toLetter(const QString& nativePath) override;
    std::function<EjectResult()> ejectWork(const QString& root) override;
    bool leadsOffDrive(const QString& root, const QString& nativePath) override;

    // Reads the mount table now, whether or not the kernel said it changed.
    void refresh();
    // The drive behind a root as the table stands now; nothing when the letter is free.
    std::optional<MappedDrive> drive(const QString& root);
    // The file system's own type ("vfat" for a FUSE-mounted FAT drive), empty when unknown.
    QString fileSystemType(const MappedDrive& d);
    // UDisks2 when it is to be used and runs; null otherwise.
    UDisksClient* udisks();
    const DriveMap& map() const { return map_; }

    // Unmounts the drive, runs `work` on the free device, then mounts it again where it
    // was (through UDisks2 when `viaUDisks`), keeping its letter. Mounts again even when
    // `work` fails. False with the first reason.
    bool whileUnmounted(const MappedDrive& d, bool viaUDisks, const std::function<bool(QString*)>& work, QString* why);

    // One drive operation at a time: a second one is refused while the first runs.
    bool operationRunning() const { return busy_; }

signals:
    void mountsChanged();

private:
    void reload();
    void ensureFresh();
    QByteArray readMountInfo();
    bool readLabel(const MappedDrive& d, QString* label);
    // The label the drive at root holds now, read from the device itself where it can be.
    bool readBackLabel(const QString& root, QString* label);
    QString probedType(const MappedDrive& d);
    // The rules of the file system behind root, asked of the drive once per mount; null
    // when unknown.
    const FsRules* rulesOf(const QString& root);
    bool statDrive(const MappedDrive& d, struct statvfs* st);
    // How a question to the drive is waited for: through its file system (its mount) or
    // straight from its device. Each is bounded on its own: a stopped FUSE daemon blocks the
    // first, not the second.
    DriveWait onMount(const MappedDrive& d, driveBound::Span bound = driveBound::kQuery) const;
    DriveWait onDevice(const MappedDrive& d, driveBound::Span bound = driveBound::kQuery) const;
    // A client of its own for work that may outlive this object; nothing when UDisks2 is not used.
    std::optional<UDisksClient> udisksForWork();

    Config config_;
    DriveMap map_;
    int fd_ = -1;
    // A change seen by one open of the table is not seen again by it: the notifier's polls
    // and ensureFresh() each have an open of their own, so neither takes a change from the other.
    int watchFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    bool dirty_ = true;
    bool busy_ = false;
    std::unique_ptr<UDisksClient> udisks_;
    QHash<QString, QString> typeOfMount_;  // "mount id:key" -> fileSystemType()
    friend class LinuxFormatter;
};

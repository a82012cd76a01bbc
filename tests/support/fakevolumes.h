#pragma once
#include "platform/volumes.h"

#include <QMap>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// Drive letters mapped onto folders of the test's choosing, with a declared type,
// label and capacity. C: is "/" (fixed) unless a test says otherwise.
class FakeVolumes : public Volumes {
public:
    struct Drive {
        DriveType type = Removable;
        QString folder;  // native folder the letter's root maps to
        QString label;
        bool labelReadable = true;
        bool readable = true;  // false: space and cluster queries fail with zeros
        SpaceCounts space;
        ClusterFigures clusters;
        QString fileSystem;  // as libblkid names it ("vfat"); its rules decide names and file sizes
        QString refuseLabelWhy;  // non-empty: setVolumeLabel fails with this reason
        // What an eject of it does; an ejected drive's letter goes once the work is done.
        EjectResult::Outcome ejectOutcome = EjectResult::Ejected;
        QStringList ejectHolders;
        QString ejectWhy;
    };

    FakeVolumes();

    // Adds (or replaces) a drive; figures derive clusters from space when unset.
    Drive& add(QChar letter, const Drive& drive);
    Drive& add(QChar letter, DriveType type, const QString& folder, const QString& label = {}, uint64_t total = 0,
               uint64_t available = 0);
    void remove(QChar letter);
    Drive* drive(QChar letter);

    // Capacity in bytes: fills space counts and matching cluster figures (512-byte sectors, 8 per cluster).
    static void setCapacity(Drive& d, uint64_t total, uint64_t available, uint64_t totalFree = 0);

    int logicalDrivesCalls = 0;
    QList<QPair<QString, QString>> setLabelCalls;  // (root, label)
    QStringList spaceQueries;  // roots as given
    std::function<void()> onToLetter;  // called by each toLetter: a slow drive map
    QStringList ejectCalls;  // roots as given
    int ejectMilliseconds = 0;  // how long the eject work takes
    std::atomic<bool> ejectRanOnUiThread{false};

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

private:
    Drive* forRoot(const QString& root);
    // Drops the letters whose eject work has finished, as the mount table would.
    void applyEjects();
    QMap<QChar, Drive> drives_;
    QList<QPair<QChar, std::shared_ptr<std::atomic<bool>>>> ejecting_;
};

#pragma once
#include "platform/letterpath.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// Drives as the program speaks of them: letter roots such as "F:\" ("F:/" and
// "F:" are accepted too). The backend keeps the map between letters and the
// system's mounted volumes.
//
// What asks a drive itself (its space, label, links, a rename) may be called on the
// window's thread: the backend asks off it, within a bound (platform/drivewait.h), and a
// drive that does not answer in time counts as one that cannot be read.
class Volumes {
public:
    // The system's drive type codes: where one is kept or shown as a number, it is this.
    enum class DriveType { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };
    // Volumes::Removable and so on (`using enum` here trips g++ 12 inside templates).
    static constexpr DriveType Unknown = DriveType::Unknown, NoRootDir = DriveType::NoRootDir,
                               Removable = DriveType::Removable, Fixed = DriveType::Fixed, Remote = DriveType::Remote,
                               CdRom = DriveType::CdRom, RamDisk = DriveType::RamDisk;

    struct ClusterFigures {
        uint64_t sectorsPerCluster = 0;
        uint64_t bytesPerSector = 0;
        uint64_t freeClusters = 0;  // clusters the user may still write
        uint64_t totalClusters = 0;
    };
    struct SpaceCounts {
        uint64_t available = 0;  // bytes the user may write
        uint64_t total = 0;
        uint64_t totalFree = 0;  // including any reserve
    };

    virtual ~Volumes() = default;

    // Bit n is set while letter 'A' + n is in use. Cheap enough to call every tick;
    // never blocks on a drive.
    virtual uint32_t logicalDrives() = 0;

    // NoRootDir for a letter not in use.
    virtual DriveType driveType(const QString& root) = 0;

    // False, with zeros, when the drive cannot be read.
    virtual bool clusterFigures(const QString& root, ClusterFigures* out) = 0;
    virtual bool spaceCounts(const QString& root, SpaceCounts* out) = 0;

    // The volume label; false (and an empty label) when it cannot be read.
    virtual bool volumeLabel(const QString& root, QString* label) = 0;

    // Gives the volume a new label. False, with a reason in plain words, when the
    // file system refuses the name or the label cannot be written; the label read
    // back afterwards is the one the drive really has.
    virtual bool setVolumeLabel(const QString& root, const QString& label, QString* why) = 0;

    // The name a file called `name` is stored under on the drive at root: `name` itself,
    // or, where the drive's file system refuses some of its characters, a safe name made
    // from it. `name` when the drive cannot be read.
    virtual QString storableName(const QString& root, const QString& name) = 0;

    // The largest file the drive at root can hold, in bytes, and its file system's name
    // ("FAT32"); 0 when its file system sets no such limit, or the drive cannot be read.
    virtual uint64_t largestFile(const QString& root, QString* fileSystem) = 0;

    // How a safe removal went.
    struct EjectResult {
        enum Outcome { Ejected, Busy, Failed };
        Outcome outcome = Failed;
        QString label;  // the volume's name as it was; may be empty
        QStringList holders;  // Busy: the programs with files open on it, "name (process 123)"
        QString why;  // Failed: the reason in plain words
    };
    // Prepares the safe removal of the drive at root on the calling thread. The work
    // it returns unmounts the drive and powers it off where the system can; it takes
    // seconds, may run on any thread and touches nothing of this object. A busy drive
    // stays mounted. Once ejected, the letter goes as it does when a stick is pulled.
    virtual std::function<EjectResult()> ejectWork(const QString& root) = 0;

    // "F:\Music\a.mp3" -> native path; empty when the letter is not in use.
    virtual QString toNative(const QString& letterPath) = 0;

    // Native path -> letter form ("C:\..." when no better drive holds it); empty
    // when the path cannot be written in letter form (a name holding '\').
    virtual QString toLetter(const QString& nativePath) = 0;

    // Whether nativePath, taken as a path on the removable drive at root, leads off it:
    // it, or a folder on the way from the drive's root, is a symbolic link, or it lies
    // on another file system (another drive mounted inside it, too). False when root is
    // not a removable drive, and for paths that do not exist; true when the drive does
    // not answer, so nothing follows what could not be checked.
    virtual bool leadsOffDrive(const QString& root, const QString& nativePath) = 0;

    // The native root of the removable drive that holds letterPath; empty for any
    // other drive. Nothing the program does may follow a link off such a drive.
    QString removableRootOf(const QString& letterPath)
    {
        const QString root = LetterPath(letterPath).rootText();
        return !root.isEmpty() && driveType(root) == Removable ? toNative(root) : QString();
    }
};

// Formats removable drives.
class Formatter {
public:
    struct Options {
        QString fileSystem;  // "vfat", "exfat", "ntfs", "ext4"
        QString label;
        bool quick = true;
    };
    virtual ~Formatter() = default;
    // File systems this machine can make; a missing one comes with the reason.
    virtual bool canFormat(const QString& fileSystem, QString* why) = 0;
    // Formats the drive at root (unmounting and mounting it again, keeping its
    // letter). Returns when done, false with a reason in plain words; the caller's
    // window events run meanwhile (so a window must not act on the drive map then).
    virtual bool format(const QString& root, const Options& options, QString* why) = 0;
    // The file system the drive at root holds now ("vfat", "exfat", ...); empty when unknown.
    virtual QString currentFileSystem(const QString& root) = 0;
};

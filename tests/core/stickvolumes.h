/*
 * Implements Volumes over a two-drive map for tests. logicalDrives sets bits 2 and 5, and
 * driveType answers from the first letter of a root. toNative and toLetter translate paths against
 * the stick folder and the file system root. leadsOffDrive relies on removableRootOf and
 * beneath::leadsOff. storableName and largestFile apply fsRules for F: only when stickFileSystem
 * is set.
 */
#pragma once
#include "platform/fsrules.h"
#include "platform/linux/volumes/pathbeneath.h"
#include "platform/volumes.h"

#include <QDir>
#include <QFile>

// The drive map of a computer with one stick, for tests that link no fakes: C:\ is
// the whole file system, F:\ a removable drive at a folder of the test's. Only the
// map answers; space, labels and ejects read as unreadable.
class StickVolumes : public Volumes {
public:
    // cleanPath drops a trailing slash so the prefix checks in toLetter match.
    explicit StickVolumes(const QString& stickFolder) : stick_(QDir::cleanPath(stickFolder)) {}

    // The stick's file system, as libblkid names it ("exfat"); empty: one that takes every name.
    QString stickFileSystem;

    // Bit n stands for the letter 'A' + n: bit 2 is C and bit 5 is F.
    uint32_t logicalDrives() override { return (1u << 2) | (1u << 5); }
    DriveType driveType(const QString& root) override
    {
        const QChar c = root.isEmpty() ? QChar() : root.at(0).toUpper();
        // Only the first character counts, in either case; an empty root and every other letter
        // give NoRootDir.
        return c == QLatin1Char('C') ? Fixed : c == QLatin1Char('F') ? Removable : NoRootDir;
    }
    // Each comma expression clears the output and then returns false.
    bool clusterFigures(const QString&, ClusterFigures* out) override { return (*out = {}, false); }
    bool spaceCounts(const QString&, SpaceCounts* out) override { return (*out = {}, false); }
    bool volumeLabel(const QString&, QString* label) override { return (label->clear(), false); }
    bool setVolumeLabel(const QString&, const QString&, QString* why) override
    {
        *why = QStringLiteral("No label can be set here.");
        return false;
    }
    QString storableName(const QString& root, const QString& name) override
    {
        const FsRules* rules = stickRules(root);
        return rules ? rules->storableName(name) : name;
    }
    uint64_t largestFile(const QString& root, QString* fileSystem) override
    {
        const FsRules* rules = stickRules(root);
        *fileSystem = rules ? rules->displayName : QString();
        return rules ? rules->largestFile : 0;
    }
    std::function<EjectResult()> ejectWork(const QString&) override
    {
        // The eject work does nothing and returns a default-built result.
        return [] { return EjectResult{}; };
    }

    QString toNative(const QString& letterPath) override
    {
        const DriveType type = driveType(letterPath.left(1));
        // Examples: "F:\\Music" gives the stick folder plus "/Music", "C:\\etc" gives "/etc", and
        // "Q:\\x" or "F" give an empty string.
        if (type == NoRootDir || letterPath.size() < 2 || letterPath.at(1) != QLatin1Char(':'))
            return {};
        QString rest = letterPath.mid(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QDir::cleanPath((type == Removable ? stick_ : QString()) + QLatin1Char('/') + rest);
    }
    QString toLetter(const QString& nativePath) override
    {
        // A native name holding a backslash has no drive-letter form.
        if (nativePath.contains(QLatin1Char('\\')))
            return {};
        const QString path = QDir::cleanPath(nativePath);
        QString letter = QStringLiteral("C:") + path;
        // With stick_ "/tmp/s", "/tmp/s/a" gives "F:\\a" and "/tmp/s" gives "F:\\", while
        // "/tmp/sx" is not under the stick and gives "C:\\tmp\\sx".
        if (path == stick_ || path.startsWith(stick_ + QLatin1Char('/')))
            letter = QStringLiteral("F:\\") + path.mid(stick_.size() + 1);
        return letter.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    bool leadsOffDrive(const QString& root, const QString& nativePath) override
    {
        // With no native root for the drive the answer is false; otherwise both paths are compared
        // as encoded bytes.
        const QString rootNative = removableRootOf(root);
        return !rootNative.isEmpty() && beneath::leadsOff(QFile::encodeName(rootNative), QFile::encodeName(nativePath));
    }

private:
    const FsRules* stickRules(const QString& root)
    {
        // F: with no file system named gets no rules, so names pass unchanged and largestFile
        // reports 0.
        return driveType(root) == Removable && !stickFileSystem.isEmpty() ? fsRules(stickFileSystem) : nullptr;
    }
    QString stick_;
};

/*
 * Builds, in a temporary folder, the sysfs and proc files a drive map reads. These are block
 * devices with their removable, dev and partition files, class/block and dev/block links back to
 * each device folder, bus subsystem links, loop devices with a backing file, and a mountinfo file.
 * Callers give paths relative to root(). Every link is stored relative to its own folder, so it
 * resolves inside the tree. mountLine formats one mountinfo line for setMounts.
 */
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>

// A fixture tree with the parts of /proc and /sys the drive map reads.
class SysTree {
public:
    // proc/self exists from the start, even if setMounts is never called.
    SysTree() { QDir(root()).mkpath(QStringLiteral("proc/self")); }

    QString root() const { return dir_.path(); }

    // A block device at sys/devices/<devicePath>/block/<disk>[/<partition>], with
    // the class/block and dev/block links sysfs has.
    void disk(const QString& devicePath, const QString& disk, const QString& majMin, bool removable = false)
    {
        const QString d = QStringLiteral("sys/devices/") + devicePath + QStringLiteral("/block/") + disk;
        // Values end in a newline, as sysfs files do.
        write(d + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
        write(d + QStringLiteral("/dev"), majMin.toUtf8() + '\n');
        links(d, disk, majMin);
    }
    void partition(const QString& devicePath, const QString& disk, const QString& part, const QString& majMin)
    {
        // A partition's folder sits inside its disk's folder.
        const QString d = QStringLiteral("sys/devices/") + devicePath + QStringLiteral("/block/") + disk + '/' + part;
        write(d + QStringLiteral("/partition"), "1\n");
        write(d + QStringLiteral("/dev"), majMin.toUtf8() + '\n');
        links(d, part, majMin);
    }
    // Marks a device folder as sitting on a bus (its "subsystem" link).
    void bus(const QString& devicePath, const QString& busName)
    {
        const QString d = root() + QStringLiteral("/sys/devices/") + devicePath;
        QDir().mkpath(d);
        QDir().mkpath(root() + QStringLiteral("/sys/bus/") + busName);
        link(d + QStringLiteral("/subsystem"), root() + QStringLiteral("/sys/bus/") + busName);
    }
    void loop(int n, const QString& backingFile)
    {
        const QString name = QStringLiteral("loop%1").arg(n);
        // Loop devices sit under the virtual device path with major 7 and minor n, so loop3 is
        // "7:3".
        disk(QStringLiteral("virtual"), name, QStringLiteral("7:%1").arg(n));
        write(QStringLiteral("sys/devices/virtual/block/") + name + QStringLiteral("/loop/backing_file"),
              backingFile.toUtf8() + '\n');
    }

    void setMounts(const QStringList& lines)
    {
        write(QStringLiteral("proc/self/mountinfo"), lines.join('\n').toUtf8() + '\n');
    }

    void write(const QString& rel, const QByteArray& data)
    {
        const QString path = root() + '/' + rel;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // Truncate, so a second setMounts replaces the earlier lines.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(data);
    }

    static void link(const QString& at, const QString& target)
    {
        namespace fs = std::filesystem;
        const fs::path from(at.toStdString());
        fs::create_directories(from.parent_path());
        // Removing first lets the same path be linked again instead of failing.
        fs::remove(from);
        // For example, sys/class/block/sda gets the target ../../devices/<devicePath>/block/sda.
        fs::create_directory_symlink(fs::relative(fs::path(target.toStdString()), from.parent_path()), from);
    }

private:
    void links(const QString& rel, const QString& name, const QString& majMin)
    {
        // Each device is found by name under class/block and by major:minor under dev/block.
        link(root() + QStringLiteral("/sys/class/block/") + name, root() + '/' + rel);
        link(root() + QStringLiteral("/sys/dev/block/") + majMin, root() + '/' + rel);
    }
    QTemporaryDir dir_;
};

// One mountinfo line.
inline QString mountLine(int id, const QString& majMin, const QString& mountPoint, const QString& fsType,
                         const QString& source, const QString& options = QStringLiteral("rw,relatime"),
                         const QString& root = QStringLiteral("/"))
{
    // .arg(id) fills both %1 markers, then %2 to %7 take majMin, root, mountPoint, options, fsType
    // and source. For example, mountLine(30, "8:1", "/m", "vfat", "/dev/sda1") gives "30 1 8:1 /
    // /m rw,relatime shared:30 - vfat /dev/sda1 rw".
    return QStringLiteral("%1 1 %2 %3 %4 %5 shared:%1 - %6 %7 rw")
        .arg(id)
        .arg(majMin, root, mountPoint, options, fsType, source);
}

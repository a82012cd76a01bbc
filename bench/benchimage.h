#pragma once
// A drive image for the benchmarks, as root: an image file on a loop device, mounted under
// /media as the desktop shows a stick (so the program maps it as a removable drive).
// Everything is removed again by exactly the names made here.
#include "platform/linux/volumes/mounttool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>

#include <unistd.h>

class BenchImage {
public:
    enum class Kind { Exfat, Ext4 };

    // The image file goes into folder (which must outlive this); nothing is made yet.
    BenchImage(Kind kind, const QString& folder) : kind_(kind)
    {
        const QString name = kind == Kind::Exfat ? QStringLiteral("exfat") : QStringLiteral("ext4");
        file_ = folder + QLatin1Char('/') + name + QStringLiteral(".img");
        mountPoint_ = QStringLiteral("/media/kv-bench-%1-%2").arg(name).arg(::getpid());
    }
    ~BenchImage() { release(); }
    BenchImage(const BenchImage&) = delete;
    BenchImage& operator=(const BenchImage&) = delete;

    // An image of `bytes`, attached and given a file system labelled BENCH. Its blocks are
    // reserved up front, as a stick's flash is there: in a sparse image whoever first writes a
    // region pays for the host's allocation of it, and the rounds would measure that.
    bool make(qint64 bytes)
    {
        QFile f(file_);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(bytes) || ::posix_fallocate(f.handle(), 0, bytes) != 0)
            return false;
        f.close();
        // As the kernel will name it for the loop device.
        file_ = QFileInfo(file_).canonicalFilePath();
        const ToolRun r = runTool({"losetup", "-f", "--show", file_});
        if (!r.ok() || !r.output.trimmed().startsWith(QStringLiteral("/dev/loop")))
            return false;
        device_ = r.output.trimmed();
        const QStringList mkfs =
            kind_ == Kind::Exfat
                ? QStringList{"mkfs.exfat", "-L", "BENCH"}  // No lazy init: it would write behind the measurements.
                : QStringList{"mkfs.ext4", "-q", "-F", "-L", "BENCH", "-E", "lazy_itable_init=0,lazy_journal_init=0"};
        return runTool(mkfs + QStringList{device_}).ok() && QDir().mkpath(mountPoint_);
    }

    // exFAT through its FUSE helper, as a stick would be; ext4 by the kernel.
    bool mount()
    {
        const QStringList tool = kind_ == Kind::Exfat ? QStringList{"mount.exfat-fuse"} : QStringList{"mount"};
        mounted_ = !device_.isEmpty() && runTool(tool + QStringList{device_, mountPoint_}).ok();
        return mounted_;
    }
    void unmount()
    {
        if (mounted_ && !runTool({"umount", mountPoint_}).ok())
            std::fprintf(stderr, "could not unmount %s: remove it by hand\n", qPrintable(mountPoint_));
        mounted_ = false;
    }

    Kind kind() const { return kind_; }
    const QString& device() const { return device_; }
    const QString& mountPoint() const { return mountPoint_; }

private:
    void release()
    {
        unmount();
        QDir().rmdir(mountPoint_);
        if (device_.isEmpty())
            return;
        waitDeviceFree(device_);
        // Only the device still backed by our image: the number may have been reused.
        QFile backing(QStringLiteral("/sys/block/") + QFileInfo(device_).fileName()
                      + QStringLiteral("/loop/backing_file"));
        if (backing.open(QIODevice::ReadOnly) && QString::fromUtf8(backing.readAll()).trimmed() == file_
            && !runTool({"losetup", "-d", device_}).ok())
            std::fprintf(stderr, "could not detach %s: remove it by hand\n", qPrintable(device_));
        device_.clear();
    }

    Kind kind_;
    QString file_, device_, mountPoint_;
    bool mounted_ = false;
};

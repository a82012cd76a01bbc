#pragma once
#include "platform/linux/volumes/mounttool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Skips the running test where real drives cannot be made.
#define KV_REQUIRE_LOOP_DEVICES()                                                                                      \
    do {                                                                                                               \
        if (geteuid() != 0)                                                                                            \
            GTEST_SKIP() << "needs root to attach and mount loop devices";                                             \
        if (!QFileInfo::exists(QStringLiteral("/dev/loop-control")))                                                   \
            GTEST_SKIP() << "this machine has no loop devices (/dev/loop-control is missing)";                         \
    } while (0)

// The kernel's mount table as this process sees it now; empty when it cannot be read.
inline QList<MountEntry> currentMounts()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    return f.open(QIODevice::ReadOnly) ? parseMountInfo(f.readAll()) : QList<MountEntry>();
}

inline bool isMounted(const QString& mountPoint)
{
    for (const MountEntry& m : currentMounts())
        if (m.mountPoint == mountPoint)
            return true;
    return false;
}

// Every place the device ("/dev/loop3") is mounted now, in the kernel's order.
inline QStringList mountPointsOf(const QString& device)
{
    QStringList points;
    for (const MountEntry& m : currentMounts())
        if (m.source == device)
            points << m.mountPoint;
    return points;
}

// The mount.exfat-fuse process serving exactly this device at exactly this folder, or 0.
inline pid_t exfatDaemonServing(const QString& device, const QString& mountPoint)
{
    // The tool may have been started by its full path.
    const QByteArray args = QByteArray(1, '\0') + device.toUtf8() + '\0' + mountPoint.toUtf8() + '\0';
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t n = pid.toInt(&numeric);
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!numeric || !cmd.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = cmd.readAll();
        const qsizetype end = line.indexOf('\0');
        if (end > 0 && line.mid(end) == args && line.left(end).split('/').last() == "mount.exfat-fuse")
            return n;
    }
    return 0;
}

// An image file attached to a loop device and mounted under /media, all made by
// the test and removed again by exactly the names it made.
class LoopImage {
public:
    enum class Kind { Exfat, Fat, Ext4 };

    // mkfsOptions go to the file system's maker before the image ("-c", "128K").
    LoopImage(Kind kind, const QString& label, int megabytes = 64, bool readOnly = false,
              const QStringList& mkfsOptions = {})
        : kind_(kind)
    {
        image_ = dir_.path() + QStringLiteral("/drive.img");
        QFile f(image_);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(megabytes) << 20))
            return;
        f.close();
        QStringList mkfs;
        switch (kind) {
        case Kind::Exfat: mkfs = {"mkfs.exfat", "-L", label}; break;
        case Kind::Fat: mkfs = {"mkfs.vfat", "-F", "32", "-n", label}; break;
        case Kind::Ext4: mkfs = {"mkfs.ext4", "-q", "-F", "-L", label}; break;
        }
        if (label.isEmpty())
            mkfs.remove(mkfs.size() - 2, 2);
        mkfs << mkfsOptions << image_;
        if (!runTool(mkfs).ok())
            return;
        QStringList attach{"losetup", "-f", "--show"};
        if (readOnly)
            attach << "-r";
        const ToolRun r = runTool(attach << image_);
        if (r.ok())
            device_ = r.output.trimmed();
    }

    ~LoopImage()
    {
        unmount();
        if (!mountPoint_.isEmpty())
            QDir().rmdir(mountPoint_);
        detach();
    }

    bool attached() const { return !device_.isEmpty(); }
    const QString& device() const { return device_; }
    const QString& image() const { return image_; }
    const QString& mountPoint() const { return mountPoint_; }

    // Mounts under /media/<name>, as the desktop would show it.
    bool mount(const QString& name)
    {
        mountPoint_ = QStringLiteral("/media/") + name + QStringLiteral("-%1").arg(getpid());
        QDir().mkpath(mountPoint_);
        ToolRun r;
        switch (kind_) {
        case Kind::Exfat: r = runTool({"mount.exfat-fuse", device_, mountPoint_}); break;
        case Kind::Fat:
            r = runTool({"fusefat", "-o",
                         QStringLiteral("%1,blkdev,fsname=%2").arg(readOnlyMount_ ? "ro" : "rw+", device_), device_,
                         mountPoint_});
            break;
        case Kind::Ext4: r = runTool({"mount", device_, mountPoint_}); break;
        }
        return r.ok() && isMounted(mountPoint_);
    }
    void setReadOnlyMount(bool ro) { readOnlyMount_ = ro; }

    void unmount()
    {
        // The code under test may have mounted it again where it was.
        for (int i = 0; i < 5 && !mountPoint_.isEmpty() && isMounted(mountPoint_); ++i)
            runTool({"umount", mountPoint_});
        // A FUSE mount whose daemon has gone may still be held open by a test's files.
        if (!mountPoint_.isEmpty() && isMounted(mountPoint_))
            runTool({"umount", "-l", mountPoint_});
        // And wherever else the device went (a disk service mounts it at a place of its own).
        for (const QString& mp : mountsOfDevice())
            runTool({"umount", mp});
    }

    // Where the device is mounted now.
    QStringList mountsOfDevice() const
    {
        QStringList out;
        QFile f(QStringLiteral("/proc/self/mountinfo"));
        if (device_.isEmpty() || !f.open(QIODevice::ReadOnly))
            return out;
        for (const MountEntry& m : parseMountInfo(f.readAll()))
            if (m.source == device_)
                out << m.mountPoint;
        return out;
    }

    bool remountReadOnly() { return runTool({"mount", "-o", "remount,ro", mountPoint_}).ok(); }

    // The exFAT daemon serving this mount (started by mount() for this device and
    // folder only), or 0.
    pid_t fuseDaemon() const
    {
        return kind_ == Kind::Exfat && !mountPoint_.isEmpty() ? exfatDaemonServing(device_, mountPoint_) : 0;
    }

    // What a stick pulled out mid-write looks like to a writer: every later call on
    // the mount fails with ENOTCONN.
    bool killFuseDaemon()
    {
        const pid_t pid = fuseDaemon();
        if (pid <= 0 || ::kill(pid, SIGKILL) != 0)
            return false;
        QElapsedTimer t;
        t.start();
        // Gone, or a zombie nobody reaps here (its command line reads empty).
        while (fuseDaemon() == pid && t.elapsed() < 5000)
            QThread::msleep(5);
        return true;
    }

private:
    void detach()
    {
        if (device_.isEmpty())
            return;
        waitDeviceFree(device_);
        // Only the device still backed by our image: the number may have been reused.
        const QString name = QFileInfo(device_).fileName();
        QFile backing(QStringLiteral("/sys/block/") + name + QStringLiteral("/loop/backing_file"));
        if (backing.open(QIODevice::ReadOnly) && QString::fromUtf8(backing.readAll()).trimmed() == image_)
            runTool({"losetup", "-d", device_});
        device_.clear();
    }

    Kind kind_;
    QTemporaryDir dir_;
    QString image_, device_, mountPoint_;
    bool readOnlyMount_ = false;
};

// A stick that has stopped answering: the exFAT daemon of the image's own mount is
// stopped (SIGSTOP) by its pid, so every request to that file system waits, and is
// continued when this goes (or on resume()). Nothing else is touched.
class StalledStick {
public:
    explicit StalledStick(const LoopImage& image) : pid_(image.fuseDaemon())
    {
        if (pid_ <= 0 || ::kill(pid_, SIGSTOP) != 0) {
            pid_ = 0;
            return;
        }
        // Stopped for certain before the test asks the drive anything.
        QElapsedTimer t;
        t.start();
        while (state() != 'T' && t.elapsed() < 2000)
            QThread::msleep(2);
    }
    ~StalledStick() { resume(); }
    StalledStick(const StalledStick&) = delete;
    StalledStick& operator=(const StalledStick&) = delete;

    bool stalled() const { return pid_ > 0 && state() == 'T'; }
    void resume()
    {
        if (pid_ > 0)
            ::kill(pid_, SIGCONT);
        pid_ = 0;
    }

private:
    // The process state letter of /proc/<pid>/stat ('T' once stopped).
    char state() const
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid_));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray stat = f.readAll();
        const qsizetype close = stat.lastIndexOf(')');
        return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : 0;
    }
    pid_t pid_ = 0;
};

// A stick that writes slowly: a write limit on its device in the kernel's blkio throttle
// of the ROOT group (cgroup v1), which holds for every writer, writeback included. The
// rule is removed by the device's numbers when this goes.
class SlowStick {
public:
    SlowStick(const LoopImage& image, qint64 bytesPerSecond)
    {
        const ToolRun r = runTool({"lsblk", "-dno", "MAJ:MIN", image.device()});
        const QString numbers = r.output.trimmed();
        if (r.ok() && !numbers.isEmpty() && write(numbers + QLatin1Char(' ') + QString::number(bytesPerSecond)))
            numbers_ = numbers;
    }
    ~SlowStick()
    {
        if (!numbers_.isEmpty())
            write(numbers_ + QStringLiteral(" 0"));
    }
    SlowStick(const SlowStick&) = delete;
    SlowStick& operator=(const SlowStick&) = delete;

    bool slowed() const { return !numbers_.isEmpty(); }

private:
    static bool write(const QString& rule)
    {
        QFile f(QStringLiteral("/sys/fs/cgroup/blkio/blkio.throttle.write_bps_device"));
        return f.open(QIODevice::WriteOnly) && f.write(rule.toLatin1() + '\n') > 0;
    }
    QString numbers_;  // "MAJ:MIN" of the rule set
};

// Lets the mount-table notifier run until `done` holds or time runs out.
template <typename Pred>
bool waitFor(Pred done, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

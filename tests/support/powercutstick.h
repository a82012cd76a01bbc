#pragma once
#include "platform/linux/volumes/mounttool.h"
#include "support/loopimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#ifndef KV_POWERCUT_FS
#define KV_POWERCUT_FS ""
#endif

// Skips the running test where a stick cannot be made to lose its power.
#define KV_REQUIRE_POWER_CUTS()                                                                                        \
    do {                                                                                                               \
        KV_REQUIRE_LOOP_DEVICES();                                                                                     \
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))                                                           \
            GTEST_SKIP() << "this machine has no FUSE (/dev/fuse is missing)";                                         \
        if (!QFileInfo(QStringLiteral(KV_POWERCUT_FS)).isExecutable())                                                 \
            GTEST_SKIP() << "the power-cut layer kv_powercut_fs was not built";                                        \
        if (findTool(QStringLiteral("mount.exfat-fuse")).isEmpty() || findTool(QStringLiteral("fsck.exfat")).isEmpty() \
            || findTool(QStringLiteral("e2fsck")).isEmpty())                                                           \
            GTEST_SKIP() << "needs mount.exfat-fuse, fsck.exfat and e2fsck";                                           \
    } while (0)

// A stick whose power can be cut. Its image file is served by kv_powercut_fs (a process of
// its own, holding every write in memory until a flush reaches it), a loop device is
// attached to the served file, and the file system on it is mounted under /media - by the
// kernel (ext4) or through mount.exfat-fuse (exFAT) - so the drive map takes it for a
// removable drive. After cut(), recover() tears all of that down and mounts what the image
// file holds, once the file system's own check has passed. Everything is made and removed
// by exact names: devices, mounts and processes of other tests are never touched.
class PowerCutStick {
public:
    enum class Kind { Ext4, Exfat };

    // Formats `image` (a new file of `megabytes`) and lets `fill` write to it, mounted at a
    // private folder, before any power can be cut.
    static bool makeImage(Kind kind, const QString& image, int megabytes,
                          const std::function<bool(const QString& root)>& fill, QString* why)
    {
        QFile f(image);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(megabytes) << 20))
            return fail(why, QStringLiteral("cannot make ") + image);
        f.close();
        const ToolRun mkfs = kind == Kind::Ext4 ? runTool({"mkfs.ext4", "-q", "-F", "-L", "POWER", image})
                                                : runTool({"mkfs.exfat", "-L", "POWER", image});
        if (!mkfs.ok())
            return fail(why, mkfs.output);
        if (!fill)
            return true;
        QTemporaryDir at(QStringLiteral("/var/tmp/kv-powercut-%1-fill-XXXXXX").arg(getpid()));
        Stack s;
        if (!s.attach(image, why) || !s.mount(kind, at.path(), why))
            return s.tearDown(), false;
        const bool filled = fill(at.path());
        s.tearDown();
        return filled || fail(why, QStringLiteral("the image could not be filled"));
    }

    // A copy of `templateImage` (which stays as it is), not yet live.
    PowerCutStick(Kind kind, const QString& templateImage, const QString& mountName = QStringLiteral("stick"))
        : kind_(kind), mountPoint_(QStringLiteral("/media/kvpower-%1-%2").arg(getpid()).arg(mountName))
    {
        image_ = dir_.path() + QStringLiteral("/kv-powercut-%1-stick.img").arg(getpid());
        layerDir_ = dir_.path() + QStringLiteral("/layer");
        QDir().mkpath(layerDir_);
        runTool({"cp", "--sparse=always", templateImage, image_});
    }
    ~PowerCutStick()
    {
        live_.tearDown();
        stopLayer();
        recovered_.tearDown();
        QDir().rmdir(mountPoint_);
    }
    PowerCutStick(const PowerCutStick&) = delete;
    PowerCutStick& operator=(const PowerCutStick&) = delete;

    const QString& mountPoint() const { return mountPoint_; }
    const QString& image() const { return image_; }

    // The stick goes live: layer, loop device, file system, mounted under /media.
    bool start(QString* why)
    {
        layer_.setProgram(QStringLiteral(KV_POWERCUT_FS));
        layer_.setArguments({image_, layerDir_});
        layer_.setProcessChannelMode(QProcess::SeparateChannels);
        layer_.start();
        if (!layer_.waitForStarted(5000) || !readLine(5000).startsWith("ready"))
            return fail(why, QStringLiteral("the power-cut layer did not start: ")
                                 + QString::fromLocal8Bit(layer_.readAllStandardError()));
        return live_.attach(layerDir_ + '/' + QFileInfo(image_).fileName(), why) && live_.mount(kind_, mountPoint_, why);
    }

    // The power goes: what no flush reached is lost (seed 0), or a random half of it
    // survives (chosen by seed), and every request to the stick fails from then on.
    // Returns once the image file holds all it ever will.
    bool cut(quint64 seed = 0, QString* answer = nullptr)
    {
        if (layer_.state() != QProcess::Running)
            return false;
        layer_.write(QByteArray("cut ") + QByteArray::number(seed) + '\n');
        layer_.waitForBytesWritten(5000);
        const QByteArray line = readLine(10000);
        if (answer)
            *answer = QString::fromLatin1(line).trimmed();
        return line.startsWith("cut ");
    }

    // After the cut: unmounts and detaches the dead stick, stops its layer, attaches the
    // image file afresh, replays ext4's journal, runs the file system's check (which must
    // find nothing), and mounts it again where it was.
    bool recover(QString* why)
    {
        live_.tearDown();
        stopLayer();
        if (!recovered_.attach(image_, why))
            return false;
        if (kind_ == Kind::Ext4) {
            // Mounting replays the journal; the check then reads a file system at rest.
            if (!recovered_.mount(kind_, mountPoint_, why))
                return false;
            recovered_.unmount();
            const ToolRun check = runTool({"e2fsck", "-fn", recovered_.device});
            checkOutput_ = check.output;
            if (!check.ok())
                return fail(why, QStringLiteral("e2fsck -fn found faults:\n") + check.output);
        } else {
            const ToolRun check = runTool({"fsck.exfat", "-n", recovered_.device});
            checkOutput_ = check.output;
            if (!check.ok())
                return fail(why, QStringLiteral("fsck.exfat -n found faults:\n") + check.output);
        }
        return recovered_.mount(kind_, mountPoint_, why);
    }
    const QString& checkOutput() const { return checkOutput_; }

    // A test process that was killed leaves its sticks mounted and attached (its layer ends
    // on its own). Removes exactly those of processes that are gone: their mounts, exFAT
    // daemons, loop devices and folders.
    static void clearAfterEndedRuns()
    {
        // The served image is named for its process too: the loop device of a layer that has
        // gone reads it from the root ("/kv-powercut-123-stick.img").
        static const QRegularExpression owner(QStringLiteral("^/media/kvpower-(\\d+)-|/kv-powercut-(\\d+)-"));
        auto ended = [](const QString& path) {
            const QRegularExpressionMatch m = owner.match(path);
            const pid_t pid = m.hasMatch() ? (m.captured(1) + m.captured(2)).toInt() : 0;
            return pid > 0 && pid != getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
        };
        QList<MountEntry> mounts = currentMounts();
        // Deepest first: a stick mounted inside a folder of its run goes before that folder.
        std::reverse(mounts.begin(), mounts.end());
        for (const MountEntry& m : mounts) {
            if (!ended(m.mountPoint))
                continue;
            const pid_t daemon = exfatDaemonServing(m.source, m.mountPoint);
            runTool({"umount", "-l", m.mountPoint});
            if (daemon > 0)
                ::kill(daemon, SIGKILL);
        }
        for (const QString& dev : QDir(QStringLiteral("/sys/block")).entryList({QStringLiteral("loop*")})) {
            QFile f(QStringLiteral("/sys/block/%1/loop/backing_file").arg(dev));
            const QString backing = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
            if (ended(backing))
                runTool({"losetup", "-d", QStringLiteral("/dev/") + dev});
        }
        for (const QString& name : QDir(QStringLiteral("/media")).entryList({QStringLiteral("kvpower-*")}, QDir::Dirs))
            if (ended(QStringLiteral("/media/") + name))
                QDir(QStringLiteral("/media")).rmdir(name);
        for (const QString& name :
             QDir(QStringLiteral("/var/tmp")).entryList({QStringLiteral("kv-powercut-*")}, QDir::Dirs))
            if (ended(QStringLiteral("/var/tmp/") + name)
                && !isMounted(QStringLiteral("/var/tmp/") + name + QStringLiteral("/layer")))
                QDir(QStringLiteral("/var/tmp/") + name).removeRecursively();
    }

    // What this process's sticks still hold on the machine: mounts, loop devices and layer
    // processes left behind. Empty once every stick has gone.
    static QStringList leftBehind()
    {
        QStringList found;
        const QString ours = QStringLiteral("/kv-powercut-%1-").arg(getpid());
        const QString media = QStringLiteral("/media/kvpower-%1").arg(getpid());
        for (const MountEntry& m : currentMounts())
            if (m.mountPoint.contains(ours) || m.mountPoint.startsWith(media))
                found << QStringLiteral("mount ") + m.mountPoint;
        for (const QString& dev : QDir(QStringLiteral("/sys/block")).entryList({QStringLiteral("loop*")})) {
            QFile f(QStringLiteral("/sys/block/%1/loop/backing_file").arg(dev));
            if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(ours))
                found << QStringLiteral("loop device /dev/") + dev;
        }
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
            const QByteArray line = cmd.open(QIODevice::ReadOnly) ? cmd.readAll() : QByteArray();
            if (line.contains(ours.toUtf8()) || line.contains(media.toUtf8()))
                found << QStringLiteral("process ") + pid;
        }
        return found;
    }

private:
    // A loop device on a file, and the file system on it mounted at one folder.
    struct Stack {
        QString backing, device, mountPoint;
        Kind kind = Kind::Ext4;

        bool attach(const QString& file, QString* why)
        {
            const ToolRun r = runTool({"losetup", "-f", "--show", file});
            if (!r.ok())
                return fail(why, QStringLiteral("losetup: ") + r.output);
            backing = file;
            device = r.output.trimmed();
            return true;
        }
        bool mount(Kind k, const QString& at, QString* why)
        {
            kind = k;
            QDir().mkpath(at);
            const ToolRun r = k == Kind::Ext4 ? runTool({"mount", "-t", "ext4", device, at})
                                              : runTool({"mount.exfat-fuse", device, at});
            // Whatever the tool said, what it may have mounted is ours to unmount.
            mountPoint = at;
            return (r.ok() && isMounted(at))
                   || fail(why, QStringLiteral("cannot mount %1 at %2: %3").arg(device, at, r.output));
        }
        void unmount()
        {
            if (mountPoint.isEmpty())
                return;
            const pid_t daemon = kind == Kind::Exfat ? exfatDaemonServing(device, mountPoint) : 0;
            for (int i = 0; i < 3 && isMounted(mountPoint); ++i)
                if (!runTool({"umount", mountPoint}).ok())
                    QThread::msleep(100);
            // A dead stick's file system may refuse to let go.
            if (isMounted(mountPoint))
                runTool({"umount", "-l", mountPoint});
            // Its daemon ends with the unmount, or is ended; gone, or a zombie nobody reaps here
            // (its command line reads empty).
            auto alive = [&] { return daemon > 0 && exfatDaemonServing(device, mountPoint) == daemon; };
            QElapsedTimer t;
            t.start();
            while (alive() && t.elapsed() < 3000)
                QThread::msleep(10);
            if (alive())
                ::kill(daemon, SIGKILL);
            while (alive() && t.elapsed() < 6000)
                QThread::msleep(10);
            mountPoint.clear();
        }
        void detach()
        {
            if (device.isEmpty())
                return;
            waitDeviceFree(device, 3000);
            // Only the device still backed by our file: the number may have been reused.
            QFile f(QStringLiteral("/sys/block/%1/loop/backing_file").arg(QFileInfo(device).fileName()));
            if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).trimmed() == backing)
                runTool({"losetup", "-d", device});
            device.clear();
        }
        void tearDown()
        {
            unmount();
            detach();
        }
    };

    static bool fail(QString* why, const QString& text)
    {
        if (why)
            *why = text;
        return false;
    }

    QByteArray readLine(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (!layer_.canReadLine() && layer_.state() == QProcess::Running && t.elapsed() < timeoutMs)
            layer_.waitForReadyRead(50);
        return layer_.canReadLine() ? layer_.readLine() : QByteArray();
    }

    void stopLayer()
    {
        if (layer_.state() != QProcess::NotRunning) {
            layer_.write("stop\n");
            layer_.closeWriteChannel();
            if (!layer_.waitForFinished(5000)) {
                layer_.kill();
                layer_.waitForFinished(3000);
            }
        }
        // A layer that was killed leaves its mount behind.
        if (isMounted(layerDir_))
            runTool({"umount", "-l", layerDir_});
    }

    Kind kind_;
    QTemporaryDir dir_{QStringLiteral("/var/tmp/kv-powercut-%1-XXXXXX").arg(getpid())};
    QString image_, layerDir_, mountPoint_, checkOutput_;
    QProcess layer_;
    Stack live_, recovered_;
};

#pragma once
// The machine's own disk service (udisksd) for tests, with udevd and a system bus
// of the test program's own. Everything is started once per test program, by the
// first test that asks, and stopped by process id when the tests are done.
//
// Include this header in exactly one file of a test program: it moves the program
// into a mount namespace of its own before main() runs, so that the exFAT mount
// helper the service looks for (mount.exfat, a link to mount.exfat-fuse) and every
// mount the tests or the service make stay invisible to the rest of the machine.
#include "platform/linux/volumes/udisksclient.h"
#include "support/loopimage.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <memory>
#include <sched.h>
#include <sys/mount.h>

namespace realdisk {

// Only while the program is one thread: unshare refuses a mount namespace otherwise.
inline bool enterPrivateMounts()
{
    if (geteuid() != 0)
        return false;
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}
inline const bool privateMounts = enterPrivateMounts();

inline bool processRuns(const QString& comm)
{
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/%1/comm").arg(pid));
        if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).trimmed() == comm)
            return true;
    }
    return false;
}

inline void stopProcess(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();  // SIGTERM to its own pid
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// Something that runs beside the service on its bus (polkitd): started once the bus
// runs and before udisksd, which asks it from the start; stopped after udisksd.
class Companion {
public:
    virtual ~Companion() = default;
    virtual bool start(QString* why) = 0;
    virtual void stop() = 0;
};

class Service : public ::testing::Environment {
public:
    static constexpr const char* kUdevd = "/lib/systemd/systemd-udevd";
    static constexpr const char* kUdisksd = "/usr/libexec/udisks2/udisksd";

    // Starts everything on first use; false with the reason when it cannot run here.
    static bool start(QString* why) { return instance->running_ || instance->run(why); }

    // Has udev process the device and waits until the service lists its file system.
    static bool announce(const QString& device)
    {
        const QString name = QFileInfo(device).fileName();
        runTool({"udevadm", "trigger", "--action=add", "--subsystem-match=block", "--sysname-match=" + name});
        runTool({"udevadm", "settle", "--timeout=20"});
        UDisksClient ud;
        QString type;
        return waitFor([&] { return ud.idType(name, &type) && !type.isEmpty(); }, 15000);
    }

    static QString log() { return instance->readLog(); }

    // Before the first start() only.
    static void addCompanion(Companion* c) { instance->companions_ << c; }

    void TearDown() override
    {
        stopProcess(udisksd_);
        for (auto c = companions_.rbegin(); c != companions_.rend(); ++c)
            (*c)->stop();
        stopProcess(udevd_);
        stopProcess(bus_);
        if (sbinOverlay_)
            ::umount2("/usr/sbin", 0);
        sbinOverlay_ = false;
        // Leave the machine's folders as they were found.
        for (const QString& dir : std::as_const(madeDirs_))
            QDir(dir).removeRecursively();
        if (madeMediaRoot_)
            QDir().rmdir(QStringLiteral("/media/root"));
        dir_.reset();
        running_ = false;
    }

    static Service* instance;

private:
    bool fail(QString* why, const QString& reason)
    {
        if (why)
            *why = reason;
        TearDown();
        return false;
    }

    bool run(QString* why)
    {
        if (!privateMounts)
            return fail(why, QStringLiteral("needs root and a mount namespace of its own"));
        for (const char* tool : {kUdevd, kUdisksd})
            if (!QFileInfo(QString::fromLatin1(tool)).isExecutable())
                return fail(why, QStringLiteral("%1 is missing (Debian's udev and udisks2)").arg(tool));
        if (findTool(QStringLiteral("dbus-daemon")).isEmpty() || findTool(QStringLiteral("udevadm")).isEmpty())
            return fail(why, QStringLiteral("dbus-daemon and udevadm are needed"));
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid())
            return fail(why, QStringLiteral("no temporary folder"));

        for (const char* dir : {"/run/udev", "/dev/disk", "/run/udisks2"})
            if (!QFileInfo::exists(QString::fromLatin1(dir)))
                madeDirs_ << QString::fromLatin1(dir);
        madeMediaRoot_ = !QFileInfo::exists(QStringLiteral("/media/root"));

        // The service mounts exFAT through a helper named mount.exfat; the FUSE driver
        // is installed as mount.exfat-fuse. The link lives in this namespace only.
        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/mount.exfat"))
            && QFileInfo::exists(QStringLiteral("/usr/sbin/mount.exfat-fuse"))) {
            const QString sbin = dir_->path() + QStringLiteral("/sbin");
            QDir().mkpath(sbin);
            QFile::link(QStringLiteral("/usr/sbin/mount.exfat-fuse"), sbin + QStringLiteral("/mount.exfat"));
            const QByteArray options = "lowerdir=" + QFile::encodeName(sbin) + ":/usr/sbin";
            if (::mount("overlay", "/usr/sbin", "overlay", MS_RDONLY, options.constData()) != 0)
                return fail(why, QStringLiteral("could not lay the mount.exfat link over /usr/sbin"));
            sbinOverlay_ = true;
        }

        // One udevd on the machine at a time: use one that runs, start ours otherwise.
        if (!processRuns(QStringLiteral("systemd-udevd"))) {
            if (!startLogged(udevd_, QString::fromLatin1(kUdevd), QStringLiteral("/udevd.log")))
                return fail(why, QStringLiteral("systemd-udevd did not start"));
        }

        // The machine's bus rules, without activation (calls would wait 25 s for services
        // that never come) and without the machine's pid file.
        QFile conf(QStringLiteral("/usr/share/dbus-1/system.conf"));
        if (!conf.open(QIODevice::ReadOnly))
            return fail(why, QStringLiteral("/usr/share/dbus-1/system.conf is missing"));
        QString text = QString::fromUtf8(conf.readAll());
        for (const char* drop : {"<standard_system_servicedirs/>", "<servicehelper>.*</servicehelper>",
                                 "<pidfile>.*</pidfile>", ".*contexts/dbus_contexts.*"})
            text.remove(QRegularExpression(QString::fromLatin1(drop)));
        text.replace(QStringLiteral("<includedir>system.d</includedir>"),
                     QStringLiteral("<includedir>/usr/share/dbus-1/system.d</includedir>"));
        const QString busConf = dir_->path() + QStringLiteral("/bus.conf");
        QFile out(busConf);
        if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
            return fail(why, QStringLiteral("could not write the bus configuration"));
        out.close();
        bus_.setProgram(QStringLiteral("dbus-daemon"));
        // --address takes the place of the machine's socket.
        bus_.setArguments({QStringLiteral("--config-file=") + busConf, QStringLiteral("--nofork"),
                           QStringLiteral("--address=unix:path=") + dir_->path() + QStringLiteral("/bus"),
                           QStringLiteral("--print-address")});
        bus_.start();
        if (!bus_.waitForStarted() || !bus_.waitForReadyRead(10000))
            return fail(why, QStringLiteral("the private system bus did not start: ")
                                 + QString::fromLocal8Bit(bus_.readAllStandardError()));
        // Before anything in this program opens the system bus: Qt connects to it once.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus_.readLine().trimmed());
        // Ordinary users of the tests reach the bus's socket in here, and nothing else.
        QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                                | QFile::ExeOther);
        for (Companion* c : std::as_const(companions_))
            if (!c->start(why)) {
                TearDown();
                return false;
            }

        if (!startLogged(udisksd_, QString::fromLatin1(kUdisksd), QStringLiteral("/udisksd.log")))
            return fail(why, QStringLiteral("udisksd did not start"));
        UDisksClient ud;
        if (!waitFor([&] { return ud.available(); }, 15000))
            return fail(why, QStringLiteral("udisksd did not come onto the bus: ") + readLog());
        running_ = true;
        return true;
    }

    bool startLogged(QProcess& p, const QString& program, const QString& log)
    {
        p.setProgram(program);
        p.setStandardOutputFile(dir_->path() + log);
        p.setStandardErrorFile(dir_->path() + log);
        p.start();
        return p.waitForStarted();
    }

    QString readLog() const
    {
        if (!dir_)
            return {};
        QFile f(dir_->path() + QStringLiteral("/udisksd.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Made by each start and removed by each stop: a process that never starts the
    // services (a test user's) leaves nothing behind.
    std::unique_ptr<QTemporaryDir> dir_;
    QProcess udevd_, bus_, udisksd_;
    QStringList madeDirs_;
    QList<Companion*> companions_;
    bool madeMediaRoot_ = false;
    bool sbinOverlay_ = false;
    bool running_ = false;
};

inline Service* Service::instance = static_cast<Service*>(::testing::AddGlobalTestEnvironment(new Service));

}  // namespace realdisk

// Skips the running test where the real service cannot run; fails it where it should but does not.
#define KV_REQUIRE_REAL_DISK_SERVICE()                                                                                 \
    do {                                                                                                               \
        KV_REQUIRE_LOOP_DEVICES();                                                                                     \
        QString whyNot_;                                                                                               \
        ASSERT_TRUE(realdisk::Service::start(&whyNot_)) << whyNot_.toStdString();                                      \
    } while (0)

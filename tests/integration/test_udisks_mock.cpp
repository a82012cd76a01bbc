/*
 * Runs the program's drive map, relabeller, formatter and ejector against a mock disk service: a
 * Python script on a private system bus that serves the given loop devices and appends each call
 * it receives to a log, one call per line. Each test attaches and mounts a loop image, starts
 * MockDiskService with that device, then builds LinuxVolumes. It drives the program's code and
 * compares actions(), the logged calls without property reads or the "ready" line, with the exact
 * order it expects. It also probes the device itself to see that the file system really changed.
 * Destroying the service stops the script, then unmounts and removes whatever it left under its
 * mount root.
 */
#include "devices/module2.h"
#include "support/loopimage.h"
#include "platform/linux/volumes/blockprobe.h"
#include "platform/linux/volumes/linuxformatter.h"
#include "platform/linux/volumes/linuxvolumes.h"
#include "support/fakedialogs.h"
#include "support/privatebus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QScopeGuard>

// The stand-in disk service answers what the real one (test_udisks_real) cannot
// show on this machine: its refusal to relabel a mounted volume, the order of the
// calls the program makes, and drives with a Drive object (loop devices have
// none), whose PowerOff and Eject only the stand-in can take.
namespace {

// A system bus of the test program's own, for the stand-in disk service.
PrivateBus* const systemBus = PrivateBus::add(PrivateBus::Kind::System);

// The stand-in disk service on the private bus, serving the given devices.
class MockDiskService {
public:
    // Starts the bus, then the script with the log path, the mount root and the devices as
    // arguments, and waits up to 15 s for the script to log "ready". It returns false if the bus,
    // the process or that line fails. Standard output and standard error share one file, so
    // serviceOutput() can attach both to a failing expectation.
    bool start(const QStringList& devices)
    {
        // The script registers on this bus, so the bus must be running before the script starts.
        if (!systemBus->start())
            return false;
        log_ = dir_.path() + QStringLiteral("/calls.log");
        // The process id in the folder name gives each test process a mount root of its own.
        mountRoot_ = QStringLiteral("/media/kv-disks-%1").arg(getpid());
        QDir().mkpath(mountRoot_);
        service_.setProgram(QStringLiteral("/usr/bin/python3"));
        service_.setArguments(
            QStringList{QStringLiteral(KORVANE_SOURCE_DIR "/tests/integration/udisks_mock.py"), log_, mountRoot_}
            + devices);
        service_.setStandardOutputFile(dir_.path() + QStringLiteral("/service.out"));
        service_.setStandardErrorFile(dir_.path() + QStringLiteral("/service.out"));
        service_.start();
        // waitForStarted only shows that the interpreter launched; the tests call the service only
        // after the script has written its own "ready" line.
        return service_.waitForStarted() && waitFor([&] { return calls().contains(QStringLiteral("ready")); }, 15000);
    }

    // The script is stopped first: terminate, then kill if it has not exited within 3 s. After
    // that, each folder under the mount root gets up to three umount tries while it still shows as
    // mounted, and is then removed.
    ~MockDiskService()
    {
        if (service_.state() != QProcess::NotRunning) {
            service_.terminate();
            if (!service_.waitForFinished(3000))
                service_.kill(), service_.waitForFinished(3000);
        }
        // What the service mounted under its folder, by exact mount point.
        for (const QString& sub : QDir(mountRoot_).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // Only folders directly under the mount root are visited, and each is unmounted by its
            // exact path, never by device.
            const QString mp = mountRoot_ + QLatin1Char('/') + sub;
            for (int i = 0; i < 3 && isMounted(mp); ++i)
                runTool({"umount", mp});
            QDir().rmdir(mp);
        }
        QDir().rmdir(mountRoot_);
    }

    // Reads the whole log on every call. A missing or unreadable log gives an empty list, so
    // start() can poll this before the script has written anything.
    QStringList calls() const
    {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines;
    }
    // The calls that change something, in order.
    QStringList actions() const
    {
        // Keeps only calls that change a device, in logged order. For example, ["ready", "Get
        // loop0 IdLabel X", "Unmount loop0"] gives ["Unmount loop0"].
        QStringList out;
        for (const QString& c : calls())
            if (!c.startsWith(QLatin1String("Get ")) && c != QLatin1String("ready"))
                out << c;
        return out;
    }
    QString serviceOutput() const
    {
        QFile f(dir_.path() + QStringLiteral("/service.out"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The script mounts devices under this folder and names each mount after the label, so tests
    // build expected places such as mountRoot() + "/RENAMED".
    const QString& mountRoot() const { return mountRoot_; }

private:
    // Holds the call log and the script's output; the folder goes away with the object.
    QTemporaryDir dir_;
    QProcess service_;
    QString log_, mountRoot_;
};

// The tests assert this after the loop-device check, naming the packages the script needs in the
// failure message.
bool toolsPresent()
{
    return !findTool(QStringLiteral("dbus-daemon")).isEmpty() && QFileInfo::exists(QStringLiteral("/usr/bin/python3"));
}

// Reads type and label from the block device itself, so checks do not rest on what the service
// reports. The result of probeBlockDevice is ignored, and a failed probe returns a default
// ProbedFs.
ProbedFs probe(const QString& device)
{
    ProbedFs p;
    probeBlockDevice(device, &p);
    return p;
}

// The service refuses SetLabel on a mounted volume. The expected log then shows the program
// unmounting, relabelling, and having the service mount the volume again at a place named after
// the new label, which must map to the same drive letter.
TEST(DiskService, MountedFatIsRelabelledAfterTheServiceRefusesIt)
{
    KV_REQUIRE_LOOP_DEVICES();
    ASSERT_TRUE(toolsPresent()) << "dbus-daemon and /usr/bin/python3 (python3-dbus, python3-gi) are needed";
    LoopImage img(LoopImage::Kind::Fat, QStringLiteral("UDFAT"));
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-udfat")));
    MockDiskService service;
    ASSERT_TRUE(service.start({img.device()}));
    const QString name = QFileInfo(img.device()).fileName();

    LinuxVolumes v;
    ASSERT_NE(v.udisks(), nullptr);
    FakeDialogs dialogs;
    Module2 m(v, dialogs);
    // The first three characters of the mapped path serve as the drive root in every later call.
    const QString root = v.toLetter(img.mountPoint()).left(3);
    ASSERT_EQ(v.driveType(root), Volumes::Removable);
    EXPECT_EQ(m.GetDriveName(root), QStringLiteral("UDFAT"));
    // The name must have come from the service's IdLabel property, which the log records as a Get
    // line.
    EXPECT_TRUE(service.calls().contains(QStringLiteral("Get %1 IdLabel UDFAT").arg(name)));

    m.SetDriveName(root, QStringLiteral("RENAMED"));
    // The service chooses this place; the program did not pick it.
    const QString newPlace = service.mountRoot() + QStringLiteral("/RENAMED");
    EXPECT_EQ(service.actions(),
              (QStringList{QStringLiteral("SetLabel %1 RENAMED refused: mounted").arg(name),
                           QStringLiteral("Unmount %1").arg(name), QStringLiteral("SetLabel %1 RENAMED").arg(name),
                           QStringLiteral("Mount %1 %2").arg(name, newPlace)}))
        << service.serviceOutput().toStdString();
    EXPECT_EQ(probe(img.device()).label, QStringLiteral("RENAMED"));
    // Mounted again by the service at a place of its choosing, under the same letter.
    EXPECT_TRUE(isMounted(newPlace));
    EXPECT_EQ(v.toLetter(newPlace), root);
    EXPECT_EQ(v.driveType(root), Volumes::Removable);
    EXPECT_EQ(m.GetDriveName(root), QStringLiteral("RENAMED"));

    // A name FAT forbids never reaches the service.
    const qsizetype before = service.actions().size();
    // The error dialog is scripted before the call that should raise it; verifyAllUsed afterwards
    // checks that it was used.
    dialogs.expectMessage(QStringLiteral("Name not set!"), QStringLiteral("Error!"), Dialogs::Icon::Critical,
                          Dialogs::Buttons::Ok, Dialogs::Answer::Ok);
    m.SetDriveName(root, QStringLiteral("NO|PIPES"));
    dialogs.verifyAllUsed();
    // An unchanged count of actions shows that no changing call, not even a refused one, reached
    // the service.
    EXPECT_EQ(service.actions().size(), before);
    EXPECT_EQ(probe(img.device()).label, QStringLiteral("RENAMED"));
}

// Format goes Unmount, Format, Mount, and the new mount must keep the letter. The NTFS refusal is
// checked only where mkntfs is missing. A file held open on the new mount then makes the service
// refuse the unmount, so a second format must fail with the in-use text and leave an ext4 file
// system, still mounted.
TEST(DiskService, FormatGoesThroughTheServiceAndKeepsTheLetter)
{
    KV_REQUIRE_LOOP_DEVICES();
    ASSERT_TRUE(toolsPresent()) << "dbus-daemon and /usr/bin/python3 (python3-dbus, python3-gi) are needed";
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("UDEX"));
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-udex")));
    MockDiskService service;
    ASSERT_TRUE(service.start({img.device()}));
    const QString name = QFileInfo(img.device()).fileName();

    LinuxVolumes v;
    LinuxFormatter f(v);
    const QString root = v.toLetter(img.mountPoint()).left(3);
    ASSERT_EQ(v.driveType(root), Volumes::Removable);

    QString why;
    if (findTool(QStringLiteral("mkntfs")).isEmpty()) {
        EXPECT_FALSE(f.canFormat(QStringLiteral("ntfs"), &why));
        EXPECT_EQ(why, QStringLiteral("NTFS needs mkntfs, which is not installed."));
    }
    ASSERT_TRUE(f.canFormat(QStringLiteral("ext4"), &why)) << why.toStdString();
    ASSERT_TRUE(f.format(root, {QStringLiteral("ext4"), QStringLiteral("UDEXT4"), true}, &why)) << why.toStdString();
    const QString newPlace = service.mountRoot() + QStringLiteral("/UDEXT4");
    EXPECT_EQ(service.actions(),
              (QStringList{QStringLiteral("Unmount %1").arg(name), QStringLiteral("Format %1 ext4 UDEXT4").arg(name),
                           QStringLiteral("Mount %1 %2").arg(name, newPlace)}));
    const ProbedFs p = probe(img.device());
    EXPECT_EQ(p.type, QStringLiteral("ext4"));
    EXPECT_EQ(p.label, QStringLiteral("UDEXT4"));
    EXPECT_EQ(v.toLetter(newPlace), root);

    // Busy: the service's refusal to unmount leaves everything as it was.
    QFile held(newPlace + QStringLiteral("/held.txt"));
    // The open file keeps the mount busy until held.close() at the end.
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    EXPECT_FALSE(f.format(root, {QStringLiteral("exfat"), QStringLiteral("AGAIN"), true}, &why));
    EXPECT_EQ(why, QStringLiteral("The drive is in use. Close the files and programs that use it, then try again."));
    EXPECT_EQ(probe(img.device()).type, QStringLiteral("ext4"));
    EXPECT_TRUE(isMounted(newPlace));
    held.close();
}

// The mock gives this drive a Drive object, so after Unmount the program must call PowerOff. The
// letter is polled with waitFor until the map reports NoRootDir.
TEST(DiskService, EjectUnmountsThenPowersTheDriveOff)
{
    KV_REQUIRE_LOOP_DEVICES();
    ASSERT_TRUE(toolsPresent()) << "dbus-daemon and /usr/bin/python3 (python3-dbus, python3-gi) are needed";
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("UDOFF"));
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-udoff")));
    MockDiskService service;
    ASSERT_TRUE(service.start({img.device()}));
    const QString name = QFileInfo(img.device()).fileName();

    LinuxVolumes v;
    const QString root = v.toLetter(img.mountPoint()).left(3);
    ASSERT_EQ(v.driveType(root), Volumes::Removable);
    // ejectWork returns a function, which is called here at once on the test thread.
    const Volumes::EjectResult r = v.ejectWork(root)();
    EXPECT_EQ(r.outcome, Volumes::EjectResult::Ejected) << r.why.toStdString();
    EXPECT_EQ(r.label, QStringLiteral("UDOFF"));
    EXPECT_EQ(service.actions(),
              (QStringList{QStringLiteral("Unmount %1").arg(name), QStringLiteral("PowerOff %1").arg(name)}))
        << service.serviceOutput().toStdString();
    EXPECT_FALSE(isMounted(img.mountPoint()));
    EXPECT_TRUE(waitFor([&] { return v.driveType(root) == Volumes::NoRootDir; }));
}

}  // namespace

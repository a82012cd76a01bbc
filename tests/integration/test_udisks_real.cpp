// Labels, relabelling, formatting, mounting and unmounting against the machine's
// own disk service (udisksd), on real loop images.
#include "support/realdiskservice.h"

#include "devices/module2.h"
#include "platform/linux/volumes/blockprobe.h"
#include "platform/linux/volumes/linuxformatter.h"
#include "platform/linux/volumes/linuxvolumes.h"
#include "support/fakedialogs.h"

#include <QScopeGuard>
#include <thread>

namespace {

// Reads type and label from the device itself, independent of the service's IdLabel property; a
// failed probe leaves a default ProbedFs.
ProbedFs probe(const QString& device)
{
    ProbedFs p;
    probeBlockDevice(device, &p);
    return p;
}

// Pairs an image kind with the type name that probe and the checkers use, and the label the image
// is made with.
struct Kind {
    LoopImage::Kind kind;
    const char* type;
    const char* label;
};
// Most tests loop over both entries, so their checks run on ext4 and on exFAT.
const Kind kKinds[] = {{LoopImage::Kind::Ext4, "ext4", "KV EXT4"}, {LoopImage::Kind::Exfat, "exfat", "KV EXFAT"}};

// An image the service knows and has mounted where it mounts drives.
struct ServiceDrive {
    // If the image is not attached or the service is not told of it, mountPoint stays empty, which
    // every test asserts on first. A failed mount keeps the service's message in mountError for
    // that assertion.
    explicit ServiceDrive(const Kind& k) : img(k.kind, QString::fromLatin1(k.label))
    {
        if (!img.attached() || !realdisk::Service::announce(img.device()))
            return;
        name = QFileInfo(img.device()).fileName();
        UDisksClient::Error e;
        if (!ud.mount(name, &mountPoint, &e))
            mountError = e.message;
    }
    // img is declared first, so it is built before ud and destroyed after it.
    LoopImage img;
    UDisksClient ud;
    QString name, mountPoint, mountError;
};

// Refreshes the map first, since mounts may have changed since v was built, then keeps the first
// three characters of the mapped path as the drive root.
QString letterOf(LinuxVolumes& v, const QString& mountPoint)
{
    v.refresh();
    return v.toLetter(mountPoint).left(3);
}

// For each file system: the label comes from the service, the letter is Removable, and the device
// has exactly the service's mount. After an unmount the letter must reach NoRootDir and the device
// have no mounts. A remount, possibly at another place, must get the same letter back.
TEST(RealDiskService, MountsUnmountsAndReadsTheLabelOfEachFileSystem)
{
    KV_REQUIRE_REAL_DISK_SERVICE();
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.type);
        ServiceDrive d(k);
        ASSERT_FALSE(d.mountPoint.isEmpty()) << d.mountError.toStdString() << realdisk::Service::log().toStdString();
        QString label;
        ASSERT_TRUE(d.ud.idLabel(d.name, &label));
        EXPECT_EQ(label, QString::fromLatin1(k.label));
        EXPECT_TRUE(isMounted(d.mountPoint));

        LinuxVolumes v;
        ASSERT_NE(v.udisks(), nullptr);
        FakeDialogs dialogs;
        Module2 m(v, dialogs);
        const QString root = letterOf(v, d.mountPoint);
        ASSERT_EQ(v.driveType(root), Volumes::Removable) << root.toStdString();
        EXPECT_EQ(m.GetDriveName(root), QString::fromLatin1(k.label));
        EXPECT_EQ(mountPointsOf(d.img.device()), QStringList{d.mountPoint});

        UDisksClient::Error e;
        ASSERT_TRUE(d.ud.unmount(d.name, &e)) << e.message.toStdString();
        EXPECT_FALSE(isMounted(d.mountPoint));
        // The map catches up with the unmount only after a while, so it is polled.
        EXPECT_TRUE(waitFor([&] { return v.driveType(root) == Volumes::NoRootDir; }));
        EXPECT_TRUE(mountPointsOf(d.img.device()).isEmpty());

        QString again;
        ASSERT_TRUE(d.ud.mount(d.name, &again, &e)) << e.message.toStdString();
        EXPECT_EQ(letterOf(v, again), root);  // the lowest free letter, which it had
        EXPECT_EQ(v.driveType(root), Volumes::Removable);
    }
}

// A name set while mounted must reach the device and keep the letter. It must also survive the
// driver's later writes and the unmount. An unmounted drive can then be relabelled through the
// service directly.
TEST(RealDiskService, ANameGivenWhileMountedKeepsTheLetterAndOutlivesTheUnmount)
{
    KV_REQUIRE_REAL_DISK_SERVICE();
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.type);
        ServiceDrive d(k);
        ASSERT_FALSE(d.mountPoint.isEmpty()) << d.mountError.toStdString();
        LinuxVolumes v;
        FakeDialogs dialogs;  // "Name not set!" would fail the test: it is not scripted
        Module2 m(v, dialogs);
        const QString root = letterOf(v, d.mountPoint);
        ASSERT_EQ(v.driveType(root), Volumes::Removable);

        m.SetDriveName(root, QStringLiteral("RENAMED"));
        EXPECT_EQ(probe(d.img.device()).label, QStringLiteral("RENAMED"));
        // Read afresh because the relabel may have remounted the drive elsewhere; exactly one
        // mount must exist.
        const QStringList now = d.img.mountsOfDevice();
        ASSERT_EQ(now.size(), 1);
        EXPECT_EQ(letterOf(v, now.first()), root);
        EXPECT_EQ(m.GetDriveName(root), QStringLiteral("RENAMED"));
        // The file system's driver writes the root folder, where the name lives, afterwards.
        for (int i = 0; i < 20; ++i) {
            // Each QFile closes when its iteration ends, so all twenty files are closed before the
            // unmount.
            QFile f(now.first() + QStringLiteral("/file%1.mp3").arg(i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }

        UDisksClient::Error e;
        ASSERT_TRUE(d.ud.unmount(d.name, &e)) << e.message.toStdString();
        // The probe runs only after the device is free, so it reads what the unmount left.
        EXPECT_TRUE(waitDeviceFree(d.img.device()));
        EXPECT_EQ(probe(d.img.device()).label, QStringLiteral("RENAMED"));
        ASSERT_TRUE(d.ud.setLabel(d.name, QStringLiteral("OFFLINE"), &e)) << e.message.toStdString();
        EXPECT_EQ(probe(d.img.device()).label, QStringLiteral("OFFLINE"));
        QString label;
        // The service's IdLabel is polled, because it is only required to show the new label
        // within waitFor's time.
        EXPECT_TRUE(waitFor([&] { return d.ud.idLabel(d.name, &label) && label == QLatin1String("OFFLINE"); }))
            << label.toStdString();
    }
}

// Each row formats one kind into the other: ext4 to exFAT and exFAT to ext4, each with a new
// label. The single remaining mount must map to the old letter.
TEST(RealDiskService, FormatWithALabelRemountsUnderTheSameLetter)
{
    KV_REQUIRE_REAL_DISK_SERVICE();
    struct Row {
        Kind from;
        const char* to;
        const char* label;
    } rows[] = {{kKinds[0], "exfat", "NEW EXFAT"}, {kKinds[1], "ext4", "NEW EXT4"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.to);
        ServiceDrive d(r.from);
        ASSERT_FALSE(d.mountPoint.isEmpty()) << d.mountError.toStdString();
        LinuxVolumes v;
        LinuxFormatter f(v);
        const QString root = letterOf(v, d.mountPoint);
        ASSERT_EQ(v.driveType(root), Volumes::Removable);

        QString why;
        ASSERT_TRUE(f.canFormat(QString::fromLatin1(r.to), &why)) << why.toStdString();
        // The service's log is added to the failure message.
        ASSERT_TRUE(f.format(root, {QString::fromLatin1(r.to), QString::fromLatin1(r.label), true}, &why))
            << why.toStdString() << realdisk::Service::log().toStdString();
        const ProbedFs p = probe(d.img.device());
        EXPECT_EQ(p.type, QString::fromLatin1(r.to));
        EXPECT_EQ(p.label, QString::fromLatin1(r.label));
        const QStringList now = d.img.mountsOfDevice();
        ASSERT_EQ(now.size(), 1);
        EXPECT_EQ(letterOf(v, now.first()), root);
        EXPECT_EQ(v.driveType(root), Volumes::Removable);
    }
}

// A file held open keeps the ext4 mount busy. The format must fail with the in-use text, and the
// device must keep its type, its mount and its letter.
TEST(RealDiskService, ABusyDriveIsNeitherFormattedNorUnmounted)
{
    KV_REQUIRE_REAL_DISK_SERVICE();
    ServiceDrive d(kKinds[0]);
    ASSERT_FALSE(d.mountPoint.isEmpty()) << d.mountError.toStdString();
    LinuxVolumes v;
    LinuxFormatter f(v);
    const QString root = letterOf(v, d.mountPoint);
    QFile held(d.mountPoint + QStringLiteral("/held.txt"));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));

    QString why;
    EXPECT_FALSE(f.format(root, {QStringLiteral("exfat"), QStringLiteral("NOPE"), true}, &why));
    EXPECT_EQ(why, QStringLiteral("The drive is in use. Close the files and programs that use it, then try again."));
    EXPECT_EQ(probe(d.img.device()).type, QStringLiteral("ext4"));
    EXPECT_TRUE(isMounted(d.mountPoint));
    EXPECT_EQ(letterOf(v, d.mountPoint), root);
    held.close();
}

// The file system's own checker, reading only: true when it finds nothing to mend.
bool cleanFileSystem(const QString& device, const char* type)
{
    // -n answers no to every repair, so neither checker writes. -f makes e2fsck check fully even
    // when the file system is marked clean.
    const ToolRun r = QLatin1String(type) == QLatin1String("ext4") ? runTool({"e2fsck", "-n", "-f", device})
                                                                   : runTool({"fsck.exfat", "-n", device});
    // The checker's output is recorded as a failure, and the result is returned as well.
    if (!r.ok())
        ADD_FAILURE() << r.output.toStdString();
    return r.ok();
}

LinuxVolumes::Config withService(bool use)
{
    LinuxVolumes::Config c;
    c.useUDisks = use;  // false: umount, as a machine without the service does it
    return c;
}

// Each file system, mounted by the service, ejected through it and without it.
template <typename Check>
void forEachWayToEject(Check check)
{
    // Service on and off, times two file systems: four fresh drives. Each is mounted by the
    // service even when the eject will use umount.
    for (const bool service : {true, false}) {
        for (const Kind& k : kKinds) {
            SCOPED_TRACE(std::string(k.type) + (service ? " through the service" : " with umount"));
            ServiceDrive d(k);
            // A fatal failure returns from forEachWayToEject itself, so the cases after it are not
            // run.
            ASSERT_FALSE(d.mountPoint.isEmpty()) << d.mountError.toStdString();
            check(service, k, d);
        }
    }
}

TEST(RealDiskService, EjectLeavesACleanFileSystemAndTakesTheLetterAway)
{
    KV_REQUIRE_REAL_DISK_SERVICE();
    forEachWayToEject([](bool service, const Kind& k, ServiceDrive& d) {
        QFile f(d.mountPoint + QStringLiteral("/song.mp3"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 3 << 20 is 3,145,728 bytes, written just before the eject; the checker at the end reads
        // the file system the eject left.
        f.write(QByteArray(3 << 20, 'x'));
        f.close();
        LinuxVolumes v(withService(service));
        // Confirms the config took effect: udisks() is non-null exactly when the service is in
        // use.
        ASSERT_EQ(v.udisks() != nullptr, service);
        const QString root = letterOf(v, d.mountPoint);
        ASSERT_EQ(v.driveType(root), Volumes::Removable);

        // The work runs away from the thread that prepared it, as the window runs it.
        std::function<Volumes::EjectResult()> work = v.ejectWork(root);
        Volumes::EjectResult r;
        // join() comes before r is read; the lambda writes r by reference from the other thread.
        std::thread([&] { r = work(); }).join();
        EXPECT_EQ(r.outcome, Volumes::EjectResult::Ejected) << r.why.toStdString();
        EXPECT_EQ(r.label, QString::fromLatin1(k.label));
        EXPECT_TRUE(d.img.mountsOfDevice().isEmpty());
        EXPECT_TRUE(waitFor([&] { return v.driveType(root) == Volumes::NoRootDir; }));
        EXPECT_TRUE(cleanFileSystem(d.img.device(), k.type));
    });
}

// A process whose working directory is on the mount keeps it busy. Eject must answer Busy and name
// that process with its pid, and leave the drive mounted under its letter, with the service and
// with umount.
TEST(RealDiskService, ABusyDriveIsNotEjectedAndWhatHoldsItIsNamed)
{
    KV_REQUIRE_REAL_DISK_SERVICE();
    forEachWayToEject([](bool service, const Kind&, ServiceDrive& d) {
        QProcess holder;
        holder.setWorkingDirectory(d.mountPoint);
        // sleep does nothing but keep its working directory, and so the mount, in use for up to 60
        // s.
        holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(holder.waitForStarted());
        const auto stop = qScopeGuard([&] {
            holder.kill();  // by its pid
            holder.waitForFinished();
        });
        LinuxVolumes v(withService(service));
        const QString root = letterOf(v, d.mountPoint);
        const Volumes::EjectResult r = v.ejectWork(root)();
        EXPECT_EQ(r.outcome, Volumes::EjectResult::Busy) << r.why.toStdString();
        // Holders are named as the program name followed by "(process <pid>)".
        EXPECT_EQ(r.holders, QStringList{QStringLiteral("sleep (process %1)").arg(holder.processId())});
        EXPECT_TRUE(isMounted(d.mountPoint));
        EXPECT_EQ(v.driveType(root), Volumes::Removable);
    });
}

}  // namespace

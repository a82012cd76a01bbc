// The file copier on real file systems, on loop devices this test makes and removes.
#include "platform/linux/copier/filecopier_linux.h"
#include "platform/linux/copier/filecopier_linux_fs.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs a program and waits up to 60 s. Returns its exit code, or -1 when it did not finish in time
// or did not exit normally. When out is given, it receives standard output with surrounding white
// space trimmed.
int run(const QString& program, const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool have(const QString& program)
{
    // The shell's command -v exits 0 only when the program is found on the path.
    return run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("command -v %1").arg(program)}) == 0;
}

// The kernel's write throttle on one loop device (the root group's, which holds back
// writeback too); the rule is removed by the device's numbers.
class SlowDevice {
public:
    // When the device cannot be stat'ed or the rule cannot be written, numbers_ stays empty and
    // nothing is slowed. For example, device 7:3 at 1000000 writes the rule "7:3 1000000".
    SlowDevice(const QString& device, qint64 bytesPerSecond)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(device).constData(), &st) != 0)
            return;
        const QString numbers = QStringLiteral("%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
        if (write(numbers + QLatin1Char(' ') + QString::number(bytesPerSecond)))
            numbers_ = numbers;
    }
    ~SlowDevice()
    {
        // A limit of 0 removes the rule, and only for a device this object slowed.
        if (!numbers_.isEmpty())
            write(numbers_ + QStringLiteral(" 0"));
    }
    bool slowed() const { return !numbers_.isEmpty(); }

private:
    static bool write(const QString& rule)
    {
        // This is the cgroup v1 blkio controller; where the file is missing or not writable,
        // open() fails and slowed() reports false.
        QFile f(QStringLiteral("/sys/fs/cgroup/blkio/blkio.throttle.write_bps_device"));
        return f.open(QIODevice::WriteOnly) && f.write(rule.toLatin1() + '\n') > 0;
    }
    QString numbers_;
};

// An image file on its own loop device, formatted and mounted; torn down by exact names only.
class LoopVolume {
public:
    // Creates a sparse image of size bytes and attaches it to the first free loop device; losetup
    // --show prints that device's path.
    LoopVolume(const QString& folder, qint64 size)
        : image_(folder + QStringLiteral("/volume.img")), mount_(folder + QStringLiteral("/mnt"))
    {
        QDir().mkpath(mount_);
        if (run(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(size), image_}) == 0)
            run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image_}, &device_);
        // Any output that is not a loop path, such as empty output after a failure, leaves device_
        // empty so that format() refuses to run.
        if (!device_.startsWith(QStringLiteral("/dev/loop")))
            device_.clear();
    }
    ~LoopVolume()
    {
        // A FUSE mount whose connection was cut is only let go lazily.
        if (mounted_ && run(QStringLiteral("umount"), {mount_}) != 0)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), mount_});
        if (device_.isEmpty())
            return;
        // mid(5) drops "/dev/" to find the device in sysfs. The device is detached only while its
        // backing file is still this image, so a number reused by another image is left alone.
        QFile backing(QStringLiteral("/sys/block/%1/loop/backing_file").arg(device_.mid(5)));
        if (backing.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(backing.readAll()).trimmed() == image_)
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), device_});
    }
    // The device path is appended after the caller's options.
    bool format(const QString& mkfs, QStringList args)
    {
        args << device_;
        return !device_.isEmpty() && run(mkfs, args) == 0;
    }
    bool mount(const QString& program, const QStringList& args)
    {
        // Records success so that the destructor unmounts only what this object mounted.
        mounted_ = run(program, args) == 0;
        return mounted_;
    }
    QString device() const { return device_; }
    QString folder() const { return mount_; }

private:
    QString image_, mount_, device_;
    bool mounted_ = false;
};

// Each test gets its own folder under /var/tmp and its own copier. Volumes made in a test are
// locals or are declared after dir, so they are torn down before the folder goes.
class CopyVolumesTest : public ::testing::Test {
protected:
    QTemporaryDir dir{QStringLiteral("/var/tmp/korvane-copy-test-XXXXXX")};
    LinuxFileCopier copier;

    void SetUp() override
    {
        // Skips rather than fails when not running as root or when there are no loop devices.
        if (::geteuid() != 0)
            GTEST_SKIP() << "loop devices and mounts need root";
        if (::access("/dev/loop-control", F_OK) != 0)
            GTEST_SKIP() << "no loop devices on this machine";
        ASSERT_TRUE(dir.isValid());
    }

    // Writes size bytes from a generator seeded with the size, so two sources of equal size hold
    // the same bytes.
    QString source(const QString& name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray data(size, Qt::Uninitialized);
        std::mt19937 gen{unsigned(size)};
        for (auto& c : data)
            c = char(gen());
        f.write(data);
        return path;
    }

    static QStringList entries(const QString& folder)
    {
        // Includes hidden and system entries and sorts them, so a leftover temporary name shows up
        // in any comparison.
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    // Returns null when formatting or mounting fails; the partly made volume is torn down with the
    // pointer.
    std::unique_ptr<LoopVolume> ext4(qint64 size)
    {
        auto v = std::make_unique<LoopVolume>(dir.path(), size);
        if (!v->format(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F")})
            || !v->mount(QStringLiteral("mount"), {v->device(), v->folder()}))
            return nullptr;
        return v;
    }
};

TEST_F(CopyVolumesTest, FullExt4DriveReportsItAndKeepsTheOldFile)
{
    // An 8 MiB ext4 volume, which the 16 MiB copy below cannot fit.
    auto volume = ext4(8 << 20);
    ASSERT_TRUE(volume) << "could not make an ext4 image";
    const QString target = volume->folder() + QStringLiteral("/song.mp3");
    const QString small = source(QStringLiteral("small.mp3"), 100 << 10);
    ASSERT_TRUE(copier.copyFile(small, target, {}).ok);
    ASSERT_TRUE(copier.finishPending().isEmpty());
    ASSERT_TRUE(readWhole(target) == readWhole(small));

    // The failing copy targets the same name, so the old 100 KiB file has to survive it.
    const FileCopier::Result r = copier.copyFile(source(QStringLiteral("big.mp3"), 16 << 20), target, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ENOSPC);
    EXPECT_EQ(r.reason, QStringLiteral("The drive is full."));
    EXPECT_TRUE(readWhole(target) == readWhole(small));
    // Only lost+found and the old file remain, so the failed copy left no temporary name.
    EXPECT_EQ(entries(volume->folder()), (QStringList{QStringLiteral("lost+found"), QStringLiteral("song.mp3")}));
}

// A copy told as done is at its name on the stick within about a second of the stick's
// pace, without anyone asking for the commit: on a slow stick the copier must not run
// ahead of the drive with finished files under temporary names.
TEST_F(CopyVolumesTest, ACopyToldAsDoneIsAtItsNameWithinAboutASecondOnASlowStick)
{
    // Each file takes four seconds of the stick: a copier that lets a whole file wait for
    // its flush is that far behind, one that keeps pace stays well under the bound (which
    // leaves room for a FUSE daemon that answers a look at the folder only between flushes).
    constexpr qint64 kRate = 1'000'000;
    // 4000000 bytes at 1000000 B/s takes 4 s per file, so about 12 s for all three.
    constexpr qint64 kFileSize = 4'000'000;
    constexpr int kFiles = 3;
    // A name may appear up to 2.5 s after its done report; a name that appears earlier gives a
    // negative lead, which passes.
    constexpr double kMostLeadS = 2.5;
    const QString song = source(QStringLiteral("song.mp3"), kFileSize);
    // Runs ext4 first, then exFAT, each on a fresh volume; the exFAT pass is left out when its
    // tools are missing.
    for (const bool exfat : {false, true}) {
        SCOPED_TRACE(exfat ? "exFAT through FUSE" : "ext4");
        if (exfat && (!have(QStringLiteral("mkfs.exfat")) || !have(QStringLiteral("mount.exfat-fuse"))))
            continue;
        LoopVolume volume(dir.path(), 64 << 20);
        // ext4 made whole at once: its lazy initialisation would share the slow stick with the copies.
        ASSERT_TRUE(exfat ? volume.format(QStringLiteral("mkfs.exfat"), {})
                          : volume.format(QStringLiteral("mkfs.ext4"),
                                          {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-E"),
                                           QStringLiteral("lazy_itable_init=0,lazy_journal_init=0")}));
        ASSERT_TRUE(exfat ? volume.mount(QStringLiteral("mount.exfat-fuse"), {volume.device(), volume.folder()})
                          : volume.mount(QStringLiteral("mount"), {volume.device(), volume.folder()}));
        // Slowed only after formatting and mounting, so that only the copies pay the limit. A
        // missing throttle skips the whole test, including any pass not yet run.
        const SlowDevice slow(volume.device(), kRate);
        if (!slow.slowed())
            GTEST_SKIP() << "no blkio write throttle on this machine";

        using Clock = std::chrono::steady_clock;
        // Encoded once up front; the watch thread only reads them.
        std::vector<QByteArray> names;
        for (int i = 0; i < kFiles; ++i)
            names.push_back(QFile::encodeName(volume.folder() + QStringLiteral("/%1.mp3").arg(i)));
        // The names are watched from a thread of their own, as a second look at the stick.
        std::vector<std::atomic<Clock::rep>> seenAt(kFiles);
        std::atomic<bool> stop{false};
        // Polls every 5 ms and stores the first moment each name exists as a steady_clock count,
        // where 0 means not seen yet. Atomics let the main thread read these values.
        std::thread watch([&] {
            while (!stop) {
                for (int i = 0; i < kFiles; ++i) {
                    struct stat st {};
                    // Once seen, a name is not checked again, so later delays cannot move its
                    // time.
                    if (seenAt[i] == 0 && ::lstat(names[i].constData(), &st) == 0)
                        seenAt[i] = Clock::now().time_since_epoch().count();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        QObject context;
        std::vector<Clock::time_point> doneAt(kFiles);
        int answered = 0;
        for (int i = 0; i < kFiles; ++i) {
            // There is no progress callback; the done callback records when each copy was reported
            // finished. All three copies are queued before any events run.
            copier.copy(song, QFile::decodeName(names[i]), {}, &context, {},
                        [&, i](FileCopier::Ticket, const FileCopier::Result& r) {
                            doneAt[i] = Clock::now();
                            EXPECT_TRUE(r.ok) << r.reason.toStdString();
                            ++answered;
                        });
        }
        const auto started = Clock::now();
        // The done reports arrive through the event loop, which runs here for at most 60 s.
        while (answered < kFiles && Clock::now() - started < std::chrono::seconds(60))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(answered, kFiles);
        EXPECT_TRUE(copier.finishPending().isEmpty());
        const auto seenAll = [&] {
            return std::all_of(seenAt.begin(), seenAt.end(), [](const auto& t) { return t != 0; });
        };
        // Gives the watcher up to 5 s more after the last report, then stops and joins it before
        // seenAt is read.
        for (const auto committed = Clock::now(); !seenAll() && Clock::now() - committed < std::chrono::seconds(5);)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop = true;
        watch.join();
        for (int i = 0; i < kFiles; ++i) {
            ASSERT_NE(seenAt[i], 0) << i;
            // Turns the stored count back into a time point on the same clock as doneAt.
            const Clock::time_point seen{Clock::duration(seenAt[i].load())};
            // For example, done at 4.0 s and seen at 5.2 s gives a lead of 1.2 s, which is under
            // the bound; a copier a whole file behind would show about 4 s.
            const double lead = std::chrono::duration<double>(seen - doneAt[i]).count();
            EXPECT_LT(lead, kMostLeadS) << "file " << i << " was at its name " << lead << " s after its done report";
            EXPECT_TRUE(readWhole(QFile::decodeName(names[i])) == readWhole(song));
        }
    }
}

TEST_F(CopyVolumesTest, ReadOnlyRemountReportsWriteProtection)
{
    auto volume = ext4(8 << 20);
    ASSERT_TRUE(volume) << "could not make an ext4 image";
    // The file system stays mounted but refuses every write.
    ASSERT_EQ(run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), volume->folder()}), 0);
    const FileCopier::Result r =
        copier.copyFile(source(QStringLiteral("a.mp3"), 1000), volume->folder() + QStringLiteral("/a.mp3"), {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EROFS);
    EXPECT_EQ(r.reason, QStringLiteral("The drive is write-protected."));
    // Only lost+found remains, so the refused copy created nothing.
    EXPECT_EQ(entries(volume->folder()), QStringList{QStringLiteral("lost+found")});
}

TEST_F(CopyVolumesTest, ExfatThroughFuseCopiesAndRefusesFatNames)
{
    if (!have(QStringLiteral("mkfs.exfat")) || !have(QStringLiteral("mount.exfat-fuse")))
        GTEST_SKIP() << "exFAT tools are not installed";
    LoopVolume volume(dir.path(), 64 << 20);
    ASSERT_TRUE(volume.format(QStringLiteral("mkfs.exfat"), {QStringLiteral("-n"), QStringLiteral("STICK")}));
    ASSERT_TRUE(volume.mount(QStringLiteral("mount.exfat-fuse"), {volume.device(), volume.folder()}));

    // Opens the destination folder as a directory so that the file system behind it can be probed.
    const int folder = ::open(QFile::encodeName(volume.folder()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    const copier::DestinationFs fs = copier::probeDestination(folder);
    ::close(folder);
    EXPECT_EQ(fs.type, QByteArray("exfat"));
    // exFAT reports no file size limit below the full 64-bit range.
    EXPECT_EQ(fs.largestFile, UINT64_MAX);

    // Across file systems the kernel refuses copy_file_range: the plain path must carry the data.
    const QString song = source(QStringLiteral("song.mp3"), (3 << 20) + 17);
    const QString target = volume.folder() + QStringLiteral("/song.mp3");
    // The second pass copies over the file the first pass left at the same name.
    for (int pass = 0; pass < 2; ++pass) {
        const FileCopier::Result r = copier.copyFile(song, target, {});
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_TRUE(copier.finishPending().isEmpty());
        EXPECT_TRUE(readWhole(target) == readWhole(song));
    }

    // The name holds '?', which the copy refuses with EINVAL.
    const FileCopier::Result bad = copier.copyFile(song, volume.folder() + QStringLiteral("/what?.mp3"), {});
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error, EINVAL);
    EXPECT_EQ(bad.reason, QStringLiteral("The name holds characters the drive's file system does not allow."));

    // A stick that fills up half-way: the write fails, nothing is reserved up front on FUSE.
    const FileCopier::Result full = copier.copyFile(source(QStringLiteral("huge.bin"), 80 << 20), target, {});
    // 80 MiB cannot fit on the 64 MiB volume; song.mp3 stays as it was and no other name appears.
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.error, ENOSPC);
    EXPECT_EQ(full.reason, QStringLiteral("The drive is full."));
    EXPECT_TRUE(readWhole(target) == readWhole(song));
    EXPECT_EQ(entries(volume.folder()), QStringList{QStringLiteral("song.mp3")});
}

// Cutting the FUSE connection is what a stick pulled out mid-copy looks like to the copier.
TEST_F(CopyVolumesTest, DriveGoneDuringACopyIsReportedAsRemoved)
{
    if (!have(QStringLiteral("mkfs.exfat")) || !have(QStringLiteral("mount.exfat-fuse")))
        GTEST_SKIP() << "exFAT tools are not installed";
    // A 128 MiB volume, large enough for the 96 MiB copy, so only the cut connection can end that
    // copy.
    LoopVolume volume(dir.path(), 128 << 20);
    ASSERT_TRUE(volume.format(QStringLiteral("mkfs.exfat"), {QStringLiteral("-n"), QStringLiteral("STICK")}));
    ASSERT_TRUE(volume.mount(QStringLiteral("mount.exfat-fuse"), {volume.device(), volume.folder()}));
    // The mount point's st_dev identifies its FUSE connection.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(volume.folder()).constData(), &st), 0);
    const QString control = QStringLiteral("/sys/fs/fuse/connections");
    // Unmounts the control file system on exit, but only when this test mounted it.
    struct Control {
        QString at;
        bool ours = false;
        ~Control()
        {
            if (ours)
                run(QStringLiteral("umount"), {at});
        }
    } fusectl{control};
    // Connections are named by the kernel's own device number: major << 20 | minor.
    const QString abort =
        QStringLiteral("%1/%2/abort").arg(control).arg((quint64(major(st.st_dev)) << 20) | minor(st.st_dev));
    // Mounts the control file system only when the abort file is missing, and skips if it is still
    // missing afterwards.
    if (!QFile::exists(abort))
        fusectl.ours = run(QStringLiteral("mount"),
                           {QStringLiteral("-t"), QStringLiteral("fusectl"), QStringLiteral("fusectl"), control})
                       == 0;
    if (!QFile::exists(abort))
        GTEST_SKIP() << "the FUSE control file system cannot be mounted";

    const QString big = source(QStringLiteral("big.bin"), 96 << 20);
    bool pulled = false;
    const FileCopier::Result r =
        copier.copyFile(big, volume.folder() + QStringLiteral("/big.bin"), [&](uint64_t total, uint64_t done) {
            // At the first progress report before the end, writing 1 to abort cuts the connection;
            // pulled keeps it from being cut a second time.
            if (!pulled && done < total) {
                QFile f(abort);
                pulled = f.open(QIODevice::WriteOnly) && f.write("1") == 1;
            }
            return 0;
        });
    // A copy that never reported part-way through leaves nothing to test.
    if (!pulled)
        GTEST_SKIP() << "the copy finished before its first report";
    EXPECT_FALSE(r.ok);
    // A request in flight is aborted, later ones find no connection.
    EXPECT_TRUE(r.error == ENOTCONN || r.error == ECONNABORTED) << r.error;
    EXPECT_EQ(r.reason.toStdString(), "The drive was removed.");
}

TEST_F(CopyVolumesTest, FileOfFourGibibytesIsRefusedByFat)
{
    const QString huge = dir.filePath(QStringLiteral("movie.mkv"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize((qint64(4) << 30) + 1));  // sparse: costs no space
    }
    LoopVolume volume(dir.path(), 64 << 20);
    // Used only when fusefat is installed; the device is formatted as FAT32 and mounted read-write
    // through it.
    const bool mounted = have(QStringLiteral("fusefat"))
                         && volume.format(QStringLiteral("mkfs.vfat"), {QStringLiteral("-F"), QStringLiteral("32")})
                         && volume.mount(QStringLiteral("fusefat"),
                                         {QStringLiteral("-o"), QStringLiteral("rw+,blkdev,fsname=") + volume.device(),
                                          volume.device(), volume.folder()});
    if (!mounted)
        GTEST_SKIP() << "no FAT file system can be mounted here";

    const int folder = ::open(QFile::encodeName(volume.folder()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    const copier::DestinationFs fs = copier::probeDestination(folder);
    ::close(folder);
    EXPECT_EQ(fs.type, QByteArray("vfat"));
    // 0xFFFFFFFF is 4 GiB minus one byte, so the 4 GiB plus one byte source is two bytes over the
    // limit.
    EXPECT_EQ(fs.largestFile, 0xFFFFFFFFull);

    const FileCopier::Result r = copier.copyFile(huge, volume.folder() + QStringLiteral("/movie.mkv"), {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EFBIG);
    EXPECT_EQ(r.reason, QStringLiteral("The file is too large for the drive's file system (4 GiB or more on FAT32)."));
    // The name holds ':', which is refused with EINVAL.
    const FileCopier::Result name = copier.copyFile(huge, volume.folder() + QStringLiteral("/a:b.mkv"), {});
    EXPECT_EQ(name.error, EINVAL);
    // The folder is empty: FAT has no lost+found, and neither refused copy left a file.
    EXPECT_EQ(entries(volume.folder()), QStringList{});
}

}  // namespace

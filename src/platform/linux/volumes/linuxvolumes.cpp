/*
 * Keeps a DriveMap in step with mountinfo under the root prefix and answers drive questions from
 * it. A change is noticed in one of two ways. A socket notifier on a second descriptor sets dirty_
 * and emits mountsChanged, or ensureFresh polls the reading descriptor; either way, the next query
 * reloads the table. Calls that touch a mount or device go through askDrive, so a drive that hangs
 * does not stall the caller. whileUnmounted wraps unmount, work and remount while holding the
 * drive's letter.
 */
#include "platform/linux/volumes/linuxvolumes.h"

#include "platform/linux/volumes/blockprobe.h"
#include "platform/linux/volumes/mounttool.h"
#include "platform/linux/volumes/pathbeneath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/statvfs.h>
#include <unistd.h>

LinuxVolumes::LinuxVolumes(QObject* parent) : LinuxVolumes(Config{}, parent) {}

LinuxVolumes::LinuxVolumes(Config config, QObject* parent)
    : QObject(parent), config_(std::move(config)),
      map_({config_.rootPrefix, config_.homeDir.isEmpty() ? QDir::homePath() : config_.homeDir})
{
    const QByteArray path = QFile::encodeName(config_.rootPrefix + QStringLiteral("/proc/self/mountinfo"));
    fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // The watch descriptor and its notifier exist only when an application object exists; without
    // them, freshness rests on polling fd_.
    if (fd_ >= 0 && QCoreApplication::instance())
        watchFd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (watchFd_ >= 0) {
        // The kernel flags the open table as exceptional on every mount, remount and unmount.
        notifier_ = new QSocketNotifier(watchFd_, QSocketNotifier::Exception, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            dirty_ = true;
            emit mountsChanged();
        });
    }
    reload();
}

LinuxVolumes::~LinuxVolumes()
{
    // The notifier is deleted before its descriptor is closed.
    delete notifier_;
    if (watchFd_ >= 0)
        ::close(watchFd_);
    if (fd_ >= 0)
        ::close(fd_);
}

QByteArray LinuxVolumes::readMountInfo()
{
    QByteArray text;
    if (fd_ < 0)
        return text;
    // Rewinding the same descriptor re-reads the current table. Reads go on until end of file and
    // retry when a signal interrupts them.
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        return text;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, n);
    }
    return text;
}

void LinuxVolumes::reload()
{
    dirty_ = false;
    map_.update(parseMountInfo(readMountInfo()));
}

void LinuxVolumes::refresh()
{
    // Takes the pending change, so the notifier does not re-read for it.
    for (int fd : {fd_, watchFd_}) {
        if (fd >= 0) {
            pollfd p{fd, POLLPRI, 0};
            ::poll(&p, 1, 0);
        }
    }
    reload();
}

void LinuxVolumes::ensureFresh()
{
    if (!dirty_ && fd_ >= 0) {
        pollfd p{fd_, POLLPRI, 0};
        // POLLPRI or POLLERR on fd_ means the table changed since it was last read, which also
        // covers the case with no notifier.
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR)))
            dirty_ = true;
    }
    if (dirty_)
        reload();
}

uint32_t LinuxVolumes::logicalDrives()
{
    // The notifier marks the table stale; without a change this is one load and a test.
    if (dirty_)
        reload();
    return map_.mask();
}

Volumes::DriveType LinuxVolumes::driveType(const QString& root)
{
    ensureFresh();
    const MappedDrive* d = map_.byRoot(root);
    return d ? d->type : NoRootDir;
}

std::optional<MappedDrive> LinuxVolumes::drive(const QString& root)
{
    ensureFresh();
    const MappedDrive* d = map_.byRoot(root);
    if (!d)
        return std::nullopt;
    return *d;
}

UDisksClient* LinuxVolumes::udisks()
{
    if (!config_.useUDisks)
        return nullptr;
    if (!udisks_)
        udisks_ = std::make_unique<UDisksClient>();
    // The client is made once and kept. It is handed out only while the service is available;
    // otherwise callers get null and use their own tools.
    return udisks_->available() ? udisks_.get() : nullptr;
}

DriveWait LinuxVolumes::onMount(const MappedDrive& d, driveBound::Span bound) const
{
    return {bound, config_.cursor, config_.rootPrefix + d.mount.mountPoint};
}

DriveWait LinuxVolumes::onDevice(const MappedDrive& d, driveBound::Span bound) const
{
    // Network and RAM drives have no device node, so the wait is tied to their mount point
    // instead.
    return {bound, config_.cursor, d.deviceNode.isEmpty() ? config_.rootPrefix + d.mount.mountPoint : d.deviceNode};
}

std::optional<UDisksClient> LinuxVolumes::udisksForWork()
{
    if (UDisksClient* ud = udisks())
        return *ud;
    return std::nullopt;
}

bool LinuxVolumes::statDrive(const MappedDrive& d, struct statvfs* st)
{
    // Any mount may hang here: a stick flushing behind a slow write, a stopped FUSE daemon, a lost server.
    const QByteArray path = QFile::encodeName(config_.rootPrefix + d.mount.mountPoint);
    using Answer = std::optional<struct statvfs>;
    const std::optional<Answer> answer = askDrive<Answer>(onMount(d), [path]() -> Answer {
        struct statvfs s {};
        if (::statvfs(path.constData(), &s) != 0)
            return std::nullopt;
        return s;
    });
    // The outer empty means the drive gave no answer; the inner empty means statvfs failed. Both
    // give false.
    if (!answer || !*answer)
        return false;
    *st = **answer;
    return true;
}

bool LinuxVolumes::clusterFigures(const QString& root, ClusterFigures* out)
{
    *out = {};
    ensureFresh();
    const MappedDrive* d = map_.byRoot(root);
    struct statvfs st {};
    if (!d || !statDrive(*d, &st))
        return false;
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    // A 4096-byte unit gives 512-byte sectors and 8 sectors per cluster. A unit of 1000, which is
    // not a multiple of 512, gives one 1000-byte sector per cluster.
    out->bytesPerSector = unit % 512 == 0 ? 512 : unit;
    out->sectorsPerCluster = unit / out->bytesPerSector;
    out->totalClusters = st.f_blocks;
    out->freeClusters = st.f_bavail;
    return true;
}

bool LinuxVolumes::spaceCounts(const QString& root, SpaceCounts* out)
{
    *out = {};
    ensureFresh();
    const MappedDrive* d = map_.byRoot(root);
    struct statvfs st {};
    if (!d || !statDrive(*d, &st))
        return false;
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    out->available = uint64_t(st.f_bavail) * unit;
    out->total = uint64_t(st.f_blocks) * unit;
    // totalFree includes blocks reserved for root (f_bfree); available does not (f_bavail). For
    // example, 1000 available blocks of 4096 bytes give 4,096,000 bytes.
    out->totalFree = uint64_t(st.f_bfree) * unit;
    return true;
}

QString LinuxVolumes::toNative(const QString& letterPath)
{
    ensureFresh();
    return map_.toNative(letterPath);
}

QString LinuxVolumes::toLetter(const QString& nativePath)
{
    ensureFresh();
    return map_.toLetter(nativePath);
}

bool LinuxVolumes::whileUnmounted(const MappedDrive& d, bool viaUDisks, const std::function<bool(QString*)>& work,
                                  QString* why)
{
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString busyText = driveInUseText();
    std::optional<UDisksClient> ud = viaUDisks ? udisksForWork() : std::nullopt;
    if (viaUDisks && !ud)
        return fail(QStringLiteral("The disk service is not running."));
    // Without UDisks, only d.mount is unmounted and mounted again, so a device mounted in several
    // places is refused.
    if (!ud && map_.mountsOf(d.blockName).size() > 1)
        return fail(busyText);

    // Holding the key keeps the letter through the refreshes below, while the device is unmounted.
    // The guard releases it only after the final refresh.
    map_.hold(d.key);
    const auto release = qScopeGuard([&] { map_.release(d.key); });
    // Unmounting writes out what the stick still holds and may take a while; a step
    // the drive never finishes counts as failed.
    struct Step {
        bool ok = false;
        QString why;
    };
    const DriveWait step = onDevice(d, driveBound::kRename);
    const std::optional<Step> unmounted = askDrive<Step>(step, [ud, d]() mutable {
        Step s;
        if (ud) {
            UDisksClient::Error e;
            s.ok = ud->unmount(d.blockName, &e);
            if (!s.ok)
                s.why = plainReason(e, QStringLiteral("The drive could not be unmounted."));
        } else if ((s.ok = unmountEntry(d.mount, &s.why))) {
            waitDeviceFree(d.deviceNode);
        }
        return s;
    });
    if (!unmounted || !unmounted->ok)
        return fail(unmounted ? unmounted->why : driveSilentText());
    // The map is refreshed before the work so it no longer lists the unmounted mount.
    refresh();

    QString workWhy;
    const bool worked = work(&workWhy);

    QString type;
    // The mount tool needs a type: the newly probed file system, else the old one. UDisks finds
    // the type itself.
    if (!ud) {
        type = probedType(d);
        if (type.isEmpty())
            type = d.mount.fsType;
    }
    // The remount is tried even when the work failed, so the drive comes back where it was.
    const std::optional<Step> remounted = askDrive<Step>(step, [ud, d, type, prefix = config_.rootPrefix]() mutable {
        Step s;
        if (ud) {
            UDisksClient::Error e;
            s.ok = ud->mount(d.blockName, nullptr, &e);
            if (!s.ok)
                s.why = plainReason(e, QStringLiteral("The drive could not be mounted again."));
        } else {
            s.ok = mountDevice(d.deviceNode, type, d.mount.mountPoint, d.mount, prefix, &s.why);
        }
        return s;
    });
    const bool mounted = remounted && remounted->ok;
    const QString mountWhy = remounted ? remounted->why : driveSilentText();
    refresh();
    // When both steps fail, both reasons are given, the work's first.
    if (!worked)
        return fail(mounted ? workWhy : workWhy + QLatin1Char(' ') + mountWhy);
    if (!mounted)
        return fail(mountWhy);
    return true;
}

bool LinuxVolumes::leadsOffDrive(const QString& root, const QString& nativePath)
{
    // Only drives for which removableRootOf gives a native root are checked; any other root gives
    // false.
    const QString rootNative = removableRootOf(root);
    const MappedDrive* d = rootNative.isEmpty() ? nullptr : map_.byRoot(root);
    if (!d)
        return false;
    const QByteArray base = QFile::encodeName(rootNative);
    const QByteArray path = QFile::encodeName(nativePath);
    // A path that cannot be checked is not followed either.
    return askDrive<bool>(onMount(*d), [base, path] { return beneath::leadsOff(base, path); }).value_or(true);
}

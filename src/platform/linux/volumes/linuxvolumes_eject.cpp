/*
 * Builds the eject of a removable drive as a job that runs later and possibly on another thread.
 * ejectWork checks the drive against the map on the calling thread, copies the block name, device
 * node, mount entries and whether UDisks2 is in use, and returns a closure that uses no member of
 * this object. The closure reads the label, unmounts through UDisks2 or through the system tools,
 * waits for the device's last close, then asks UDisks2 to power the drive off. When unmounting
 * fails, processesUsing scans /proc under the root prefix so the result can name the programs
 * holding the drive.
 */
#include "platform/linux/volumes/blockprobe.h"
#include "platform/linux/volumes/linuxvolumes.h"
#include "platform/linux/volumes/mounttool.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <unistd.h>

namespace {

// Empty when the link cannot be read. readlink writes no terminating zero, so the returned count
// bounds the text.
QString linkTarget(const QString& path)
{
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
    return n > 0 ? QFile::decodeName(QByteArray(buf, int(n))) : QString();
}

// The slash is added before the prefix test so "/media/usb" does not claim "/media/usb2/a". A
// mount point that already ends in "/", such as "/" itself, is used as it is and covers every
// absolute path.
bool under(const QString& path, const QStringList& mountPoints)
{
    return std::any_of(mountPoints.begin(), mountPoints.end(), [&](const QString& mp) {
        return path == mp || path.startsWith(mp.endsWith(QLatin1Char('/')) ? mp : mp + QLatin1Char('/'));
    });
}

}  // namespace

// Each holder comes back as "name (process pid)", in pid order. Only numeric directories under
// proc are processes. A link that cannot be read gives an empty target and counts as not holding.
QStringList processesUsing(const QString& rootPrefix, const QStringList& mountPoints)
{
    QList<QPair<int, QString>> found;
    const QString proc = rootPrefix + QStringLiteral("/proc");
    for (const QString& entry : QDir(proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const int pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        const QString dir = proc + QLatin1Char('/') + entry;
        // A process holds a mount through its working directory, its root, its executable or any
        // open descriptor.
        QStringList links{dir + QStringLiteral("/cwd"), dir + QStringLiteral("/root"), dir + QStringLiteral("/exe")};
        const QString fds = dir + QStringLiteral("/fd");
        // QDir::System keeps descriptor links whose targets are not plain files, such as devices,
        // pipes or dangling links, which Files alone would drop.
        for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            links << fds + QLatin1Char('/') + fd;
        const bool holds =
            std::any_of(links.begin(), links.end(), [&](const QString& l) { return under(linkTarget(l), mountPoints); });
        if (!holds)
            continue;
        QFile comm(dir + QStringLiteral("/comm"));
        // comm ends in a newline, hence trimmed.
        QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
        if (name.isEmpty())
            name = QStringLiteral("a program");
        found.append({pid, QStringLiteral("%1 (process %2)").arg(name).arg(pid)});
    }
    // Pairs compare by pid first, so (812, ...) comes before (1040, ...).
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& f : found)
        out << f.second;
    return out;
}

// Refusals are also closures, so the caller runs every outcome the same way. busy_ is only read
// here, not set.
std::function<Volumes::EjectResult()> LinuxVolumes::ejectWork(const QString& root)
{
    auto refuse = [](const QString& why) {
        return [why] {
            EjectResult r;
            r.why = why;
            return r;
        };
    };
    if (busy_)
        return refuse(QStringLiteral("Another operation on a drive is still running."));
    const std::optional<MappedDrive> d = drive(root);
    if (!d)
        return refuse(QStringLiteral("The drive is not there."));
    if (d->type != Removable || d->blockName.isEmpty())
        return refuse(QStringLiteral("Only a removable drive can be ejected."));

    // Everything the work needs, copied now: it runs beside this thread's use of the map.
    QStringList mountPoints;
    // Every mount of the same device is unmounted, not just the one behind this letter. When the
    // map lists none, the drive's own mount stands in.
    QList<MountEntry> mounts = map_.mountsOf(d->blockName);
    if (mounts.isEmpty())
        mounts << d->mount;
    // Innermost first: a mount inside another holds the outer one busy.
    std::sort(mounts.begin(), mounts.end(),
              [](const MountEntry& a, const MountEntry& b) { return a.mountPoint.size() > b.mountPoint.size(); });
    // The order is by path length, so "/media/a/in" (11) precedes "/media/a" (8). The root prefix
    // is added so processesUsing looks in the same tree as the table.
    for (const MountEntry& m : mounts)
        mountPoints << config_.rootPrefix + m.mountPoint;
    // udisks() is asked here, on this thread. The closure then makes a client of its own rather
    // than sharing udisks_.
    const bool viaUDisks = udisks() != nullptr;
    const QString prefix = config_.rootPrefix, block = d->blockName, node = d->deviceNode;

    return [=] {
        EjectResult r;
        std::unique_ptr<UDisksClient> ud = viaUDisks ? std::make_unique<UDisksClient>() : nullptr;
        ProbedFs p;
        // The label is read before the unmount, while the device can still answer. UDisks2 is
        // tried first, then a probe of the device node.
        if (!(ud && ud->idLabel(block, &r.label)) && probeBlockDevice(node, &p))
            r.label = p.label;

        QString why;
        bool busy = false;
        if (ud) {
            UDisksClient::Error e;
            // UDisks2 unmounts the block device in one call. Busy is told by the error name alone.
            if (!ud->unmount(block, &e)) {
                busy = e.name == QLatin1String(UDisksClient::kDeviceBusy);
                why = plainReason(e, QStringLiteral("The drive could not be unmounted."));
            }
        } else {
            // Entries are unmounted innermost first, stopping at the first failure. why stays
            // empty only when every unmount went through.
            for (const MountEntry& m : mounts) {
                if (!unmountEntry(m, &why)) {
                    // unmountEntry reports "busy" output as driveInUseText, so matching that text
                    // detects a busy drive.
                    busy = why == driveInUseText();
                    break;
                }
                why.clear();
            }
        }
        if (!why.isEmpty()) {
            r.holders = processesUsing(prefix, mountPoints);
            // Any holder found makes the result Busy even when the error itself did not say busy.
            // For example, a shell sitting in the mount point gives Busy, a holder list and the
            // in-use text instead of the tool's reason.
            r.outcome = busy || !r.holders.isEmpty() ? EjectResult::Busy : EjectResult::Failed;
            r.why = r.outcome == EjectResult::Busy ? driveInUseText() : why;
            return r;
        }
        // A FUSE driver writes its last blocks after the unmount returns; the device's
        // last close flushes them. Pulled before that, the stick would be left dirty.
        if (!waitDeviceFree(node, 60000)) {
            r.why = QStringLiteral("The drive is still being written to. Wait a moment, then try again.");
            return r;
        }
        if (ud) {
            // The file system is safe now; a drive that will not power off can still be pulled.
            UDisksClient::Error e;
            // The answer to power-off is ignored: Ejected is reported either way.
            ud->powerOff(block, &e);
        }
        r.outcome = EjectResult::Ejected;
        return r;
    };
}

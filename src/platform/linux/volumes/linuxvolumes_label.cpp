/*
 * Answers what a drive's file system is, what names and sizes it allows, what its label says, and
 * renames it. A kernel mount names its type in the table; for a FUSE mount the type is asked of
 * UDisks2 or probed from the device. rulesOf caches that type per mount, so rule lookups do not
 * touch the drive each time. Every question to a drive goes through askDrive with a bounded
 * DriveWait, so a drive that does not answer gives nothing instead of blocking. setVolumeLabel
 * holds busy_ for the whole rename, unmounts around it when the file system needs that, and trusts
 * only the label read back from the device.
 */
#include "platform/linux/volumes/blockprobe.h"
#include "platform/fsrules.h"
#include "platform/linux/volumes/linuxvolumes.h"
#include "platform/linux/volumes/mounttool.h"

#include <QScopeGuard>
#include <algorithm>

namespace {

// The kernel's and FUSE's names of a file system, as libblkid names it.
QString canonicalType(const QString& t)
{
    // For example "msdos" and "fat" become "vfat", and "ntfs3" becomes "ntfs"; any other name is
    // returned as it is.
    if (t == QLatin1String("msdos") || t == QLatin1String("fat"))
        return QStringLiteral("vfat");
    if (t == QLatin1String("ntfs3"))
        return QStringLiteral("ntfs");
    return t;
}

bool isFuse(const QString& t)
{
    // Any type beginning with "fuse" counts as FUSE, including "fuseblk".
    return t == QLatin1String("fuseblk") || t.startsWith(QLatin1String("fuse"));
}

// What one relabel came to.
struct Relabel {
    bool ok = false;
    bool refusedMounted = false;  // the disk service will not relabel this file system while mounted
    QString why;
};

Relabel relabelViaService(UDisksClient& ud, const QString& blockName, const QString& label)
{
    Relabel r;
    UDisksClient::Error e;
    r.ok = ud.setLabel(blockName, label, &e);
    // Only kNotSupported counts as a refusal to relabel while mounted. That case leaves why empty,
    // because the caller unmounts and tries again.
    r.refusedMounted = !r.ok && e.name == QLatin1String(UDisksClient::kNotSupported);
    if (!r.ok && !r.refusedMounted)
        r.why = plainReason(e, QStringLiteral("The drive did not take the new name."));
    return r;
}

Relabel relabelViaTool(const QStringList& command)
{
    Relabel r;
    const ToolRun run = runTool(command);
    r.ok = run.ok();
    if (!r.ok)
        r.why = plainReason(run, QStringLiteral("The drive did not take the new name."));
    return r;
}

QString probedTypeOf(const QString& deviceNode)
{
    ProbedFs p;
    // With no device node there is nothing to probe, and the answer is empty.
    if (!deviceNode.isEmpty() && probeBlockDevice(deviceNode, &p))
        return canonicalType(p.type);
    return {};
}

}  // namespace

QString LinuxVolumes::probedType(const MappedDrive& d)
{
    // Both a device that does not answer within the bound and a failed probe give an empty type.
    return askDrive<QString>(onDevice(d), [node = d.deviceNode] { return probedTypeOf(node); }).value_or(QString());
}

QString LinuxVolumes::fileSystemType(const MappedDrive& d)
{
    // A kernel mount's table type is trusted. A FUSE mount's type names only the driver, so an
    // empty or FUSE type is asked of the device instead.
    if (!isFuse(d.mount.fsType) && !d.mount.fsType.isEmpty())
        return canonicalType(d.mount.fsType);
    return askDrive<QString>(onDevice(d),
                             [ud = udisksForWork(), d]() mutable {
                                 QString t;
                                 if (ud && ud->idType(d.blockName, &t) && !t.isEmpty())
                                     return canonicalType(t);
                                 return probedTypeOf(d.deviceNode);
                             })
        .value_or(QString());
}

const FsRules* LinuxVolumes::rulesOf(const QString& root)
{
    const std::optional<MappedDrive> d = drive(root);
    if (!d)
        return nullptr;
    // A mount id changes on each mount, so a drive mounted again under the same key is asked
    // afresh.
    const QString key = QString::number(d->mount.mountId) + QLatin1Char(':') + d->key;
    auto it = typeOfMount_.constFind(key);
    if (it == typeOfMount_.cend()) {
        const QString type = fileSystemType(*d);
        if (type.isEmpty())
            return nullptr;  // asked again next time: the drive may answer then
        // Mounts that have gone take their answers with them.
        for (auto old = typeOfMount_.begin(); old != typeOfMount_.end();) {
            const bool mounted = std::any_of(map_.drives().cbegin(), map_.drives().cend(), [&](const MappedDrive& m) {
                return old.key() == QString::number(m.mount.mountId) + QLatin1Char(':') + m.key;
            });
            // erase returns the next entry, so the loop steps by itself only past kept entries.
            old = mounted ? std::next(old) : typeOfMount_.erase(old);
        }
        it = typeOfMount_.insert(key, type);
    }
    // A known type can still have no rules, in which case fsRules gives null.
    return fsRules(*it);
}

QString LinuxVolumes::storableName(const QString& root, const QString& name)
{
    const FsRules* rules = rulesOf(root);
    // When the rules are unknown, the name passes unchanged.
    return rules ? rules->storableName(name) : name;
}

uint64_t LinuxVolumes::largestFile(const QString& root, QString* fileSystem)
{
    const FsRules* rules = rulesOf(root);
    if (fileSystem)
        *fileSystem = rules ? rules->displayName : QString();
    // For an unknown file system, 0 is returned with an empty display name.
    return rules ? rules->largestFile : 0;
}

bool LinuxVolumes::readLabel(const MappedDrive& d, QString* label)
{
    // Cleared first so every failure leaves an empty label.
    label->clear();
    if (d.blockName.isEmpty())
        return true;  // network and RAM drives carry no label of their own
    using Answer = std::optional<QString>;
    // The answer is a double optional. An empty outer value means the drive gave no answer within
    // the bound; an empty inner value means it answered but UDisks2, the probe and the by-label
    // links all found nothing.
    const std::optional<Answer> answer =
        askDrive<Answer>(onDevice(d), [ud = udisksForWork(), d, prefix = config_.rootPrefix]() mutable -> Answer {
            QString l;
            if (ud && ud->idLabel(d.blockName, &l))
                return l;
            ProbedFs p;
            if (probeBlockDevice(d.deviceNode, &p))
                return p.label;
            if (labelFromByLabel(prefix, d.deviceNode, &l))
                return l;
            return std::nullopt;
        });
    if (answer && *answer) {
        *label = **answer;
        return true;
    }
    // Without the disk service an ordinary user cannot open the device; some kernel
    // drivers still tell the label to anyone who may open the drive's root. FUSE
    // drivers cannot, and asking them would wait on a stalled one.
    if (!answer || isFuse(d.mount.fsType))
        return false;
    // onMount has its own bound, so a mount that hangs is given up on separately from the device.
    const std::optional<Answer> told =
        askDrive<Answer>(onMount(d), [mountPoint = config_.rootPrefix + d.mount.mountPoint]() -> Answer {
            QString l;
            if (labelFromMountedFs(mountPoint, &l))
                return l;
            return std::nullopt;
        });
    if (!told || !*told)
        return false;
    *label = **told;
    return true;
}

bool LinuxVolumes::volumeLabel(const QString& root, QString* label)
{
    label->clear();
    const std::optional<MappedDrive> d = drive(root);
    return d && readLabel(*d, label);
}

bool LinuxVolumes::setVolumeLabel(const QString& root, const QString& label, QString* why)
{
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // A rename is refused while another drive operation is running.
    if (busy_)
        return fail(QStringLiteral("Another operation on a drive is still running."));
    const std::optional<MappedDrive> d = drive(root);
    if (!d)
        return fail(QStringLiteral("The drive is not there."));
    if (d->blockName.isEmpty())
        return fail(QStringLiteral("This drive cannot be renamed."));
    // The type is the canonical name, so fsRules is asked with "vfat" or "ntfs" even for a FUSE
    // mount.
    const QString type = fileSystemType(*d);
    const FsRules* rules = fsRules(type);
    if (!rules)
        return fail(type.isEmpty() ? QStringLiteral("The drive's file system is not known.")
                                   : QStringLiteral("A %1 drive cannot be renamed here.").arg(type));
    // checkLabel fills why itself.
    if (!rules->checkLabel(label, why))
        return false;

    busy_ = true;
    // The guard clears busy_ on every return below, failures included.
    const auto done = qScopeGuard([this] { busy_ = false; });
    std::optional<UDisksClient> ud = udisksForWork();
    // The rename waits under its own bound, kRename, rather than the query bound.
    const DriveWait renaming = onDevice(*d, driveBound::kRename);
    // The tool command is built once from the device node and new label. It is used only when
    // UDisks2 is not.
    auto relabelOnce = [&, command = rules->labelCommand(d->deviceNode, label)] {
        return ud ? askDrive<Relabel>(renaming, [ud, block = d->blockName,
                                                 label]() mutable { return relabelViaService(*ud, block, label); })
                  : askDrive<Relabel>(renaming, [command] { return relabelViaTool(command); });
    };
    // In the shape whileUnmounted takes: done, or false with the reason.
    auto relabel = [&](QString* w) {
        // A drive that does not answer gives driveSilentText as the reason.
        const std::optional<Relabel> r = relabelOnce();
        if (r && r->ok)
            return true;
        *w = r ? r->why : driveSilentText();
        return false;
    };
    QString reason;
    bool written = false;
    if (ud) {
        // With UDisks2, the rename is tried while mounted first. Only the service's refusal to
        // relabel a mounted file system leads to an unmount and a second try.
        const std::optional<Relabel> first = relabelOnce();
        if (first && first->refusedMounted)
            // The service will not relabel some file systems while mounted.
            written = whileUnmounted(*d, true, relabel, &reason);
        else if (!(written = first && first->ok))
            reason = first ? first->why : driveSilentText();
    } else {
        // Without UDisks2, the rules decide. relabelMounted lets the tool run on the mounted
        // drive; otherwise the tools unmount the drive, relabel it and mount it again.
        written = rules->relabelMounted ? relabel(&reason) : whileUnmounted(*d, false, relabel, &reason);
    }
    if (!written)
        return fail(reason);

    // Some label tools report success when the write did not happen: believe only the drive.
    QString now;
    // The root is looked up afresh, because an unmount and remount may have changed its mount.
    if (!readBackLabel(root, &now))
        return fail(QStringLiteral("The new name could not be read back from the drive."));
    if (now != label)
        return fail(QStringLiteral("The drive kept the name \"%1\".").arg(now));
    return true;
}

bool LinuxVolumes::readBackLabel(const QString& root, QString* label)
{
    const std::optional<MappedDrive> after = drive(root);
    if (!after)
        return false;
    using Probed = std::optional<ProbedFs>;
    // The device's own label is preferred. When it cannot be probed, for example for lack of
    // rights to open it, readLabel's other sources are tried.
    const std::optional<Probed> probed = askDrive<Probed>(onDevice(*after), [node = after->deviceNode]() -> Probed {
        ProbedFs p;
        if (probeBlockDevice(node, &p))
            return p;
        return std::nullopt;
    });
    if (!probed || !*probed)
        return readLabel(*after, label);
    *label = (*probed)->label;
    return true;
}

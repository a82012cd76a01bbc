/*
 * Formats a removable drive after checking that it is mapped, is not on the system disk, has no
 * holders, and has an acceptable label and file system. The busy flag on the shared volumes object
 * keeps a second drive operation out meanwhile. The format runs inside whileUnmounted, which
 * unmounts, runs the work and mounts again; afterwards the device is probed to confirm the result.
 * UDisks does the work when it is configured and available; otherwise the file system's mkfs tool
 * does.
 */
#include "platform/linux/volumes/linuxformatter.h"

#include "platform/linux/volumes/blockprobe.h"
#include "platform/fsrules.h"
#include "platform/linux/volumes/linuxvolumes.h"
#include "platform/linux/volumes/mounttool.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <unistd.h>

namespace {
bool setWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}
}  // namespace

bool LinuxFormatter::canFormat(const QString& fileSystem, QString* why)
{
    const FsRules* rules = fsRules(fileSystem);
    if (!rules)
        return setWhy(why, QStringLiteral("This program cannot make a %1 file system.").arg(fileSystem));
    if (UDisksClient* ud = config_.useUDisks ? volumes_.udisks() : nullptr) {
        bool possible = false;
        QString missing;
        UDisksClient::Error e;
        // When UDisks answers, its verdict stands. Only when the query itself fails does the check
        // fall back to looking up the mkfs tool.
        if (ud->canFormat(rules->type, &possible, &missing, &e)) {
            if (possible)
                return true;
            return setWhy(why, QStringLiteral("%1 needs %2, which is not installed.").arg(rules->displayName, missing));
        }
    }
    if (findTool(rules->mkfsTool).isEmpty())
        return setWhy(why,
                      QStringLiteral("%1 needs %2, which is not installed.").arg(rules->displayName, rules->mkfsTool));
    return true;
}

QString LinuxFormatter::currentFileSystem(const QString& root)
{
    const std::optional<MappedDrive> d = volumes_.drive(root);
    return d ? volumes_.fileSystemType(*d) : QString();
}

bool LinuxFormatter::format(const QString& root, const Options& options, QString* why)
{
    if (volumes_.busy_)
        return setWhy(why, QStringLiteral("Another operation on a drive is still running."));
    const std::optional<MappedDrive> d = volumes_.drive(root);
    if (!d)
        return setWhy(why, QStringLiteral("The drive is not there."));
    if (d->type != Volumes::Removable || d->blockName.isEmpty())
        return setWhy(why, QStringLiteral("Only a removable drive can be formatted."));
    const DriveMap& map = volumes_.map();
    // Refuses the root mount, the device holding "/" and any partition of the disk holding "/". An
    // empty root disk name matches nothing.
    if (d->mount.mountPoint == QLatin1String("/") || d->blockName == map.rootBlock()
        || (!map.rootDisk().isEmpty() && d->diskName == map.rootDisk()))
        return setWhy(why, QStringLiteral("This drive holds the system and cannot be formatted."));
    const QString holders =
        volumes_.config_.rootPrefix + QStringLiteral("/sys/class/block/") + d->blockName + QStringLiteral("/holders");
    // A non-empty holders folder means another block device, such as a device-mapper or RAID
    // member, is built on this one.
    if (!QDir(holders).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
        return setWhy(why, QStringLiteral("The drive is in use by another device and cannot be formatted."));
    const FsRules* rules = fsRules(options.fileSystem);
    if (!rules)
        return setWhy(why, QStringLiteral("This program cannot make a %1 file system.").arg(options.fileSystem));
    if (!rules->checkLabel(options.label, why))
        return false;
    if (!canFormat(rules->type, why))
        return false;

    // The flag is set only after every check, so a refused request does not block the next one.
    // The scope guard clears it on each return below.
    volumes_.busy_ = true;
    const auto done = qScopeGuard([this] { volumes_.busy_ = false; });
    UDisksClient* ud = config_.useUDisks ? volumes_.udisks() : nullptr;
    const QString node = d->deviceNode;
    // The long part runs off the caller's thread; the unmount and mount around it
    // keep to it, since they update the drive map the windows read.
    auto format = [&](QString* w) {
        if (ud) {
            QVariantMap o;
            if (!options.label.isEmpty())
                o.insert(QStringLiteral("label"), options.label);
            // Without quick, UDisks is asked to write zeros over the device before making the file
            // system.
            if (!options.quick)
                o.insert(QStringLiteral("erase"), QStringLiteral("zero"));
            o.insert(QStringLiteral("take-ownership"), true);
            UDisksClient::Error e;
            if (ud->format(d->blockName, rules->type, o, &e))
                return true;
            *w = plainReason(e, QStringLiteral("The formatting program reported an error."));
            return false;
        }
        const QString owner = rules->ownerOptions ? QString() : QStringLiteral("%1:%2").arg(getuid()).arg(getgid());
        // The limit is 24 * 3600 * 1000 ms, which is one day.
        const ToolRun r = runTool(rules->mkfsCommand(node, options.label, options.quick, owner), 24 * 3600 * 1000);
        if (r.ok())
            return true;
        *w = plainReason(r, QStringLiteral("The formatting program reported an error."));
        return false;
    };
    auto work = [&](QString* w) {
        QString reason;
        // An empty answer from askDrive counts as a failed format.
        const bool ok = askDrive<bool>({driveBound::kNone, volumes_.config_.cursor, {}}, [&] {
                            return format(&reason);
                        }).value_or(false);
        *w = reason;
        return ok;
    };
    if (!volumes_.whileUnmounted(*d, ud != nullptr, work, why))
        return false;
    ProbedFs p;
    // A probe that fails is not treated as an error; only a readable device showing another type
    // or label is.
    if (probeBlockDevice(node, &p) && (p.type != rules->type || p.label != options.label))
        return setWhy(why, QStringLiteral("The drive does not show the new file system."));
    return true;
}

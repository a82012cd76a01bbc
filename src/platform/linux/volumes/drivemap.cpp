/*
 * Turns the kernel's mount table into lettered drives. Each mount is classified from its file
 * system type, its mount point and the sysfs tree under the root prefix, and one visible mount per
 * device becomes a candidate. Letters are then handed out so that a device keeps the letter it had
 * before. update leaves behind the drive list, the letter mask, the key-to-letter table and the
 * stored mounts, which every lookup below reads. Classifications are cached per mount and pruned
 * on each update.
 */
#include "platform/linux/volumes/drivemap.h"

#include "platform/letterpath.h"
#include "platform/volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool isNetworkFs(const QString& fs)
{
    static const QSet<QString> kinds = {
        QStringLiteral("nfs"),         QStringLiteral("nfs4"),        QStringLiteral("cifs"),
        QStringLiteral("smb3"),        QStringLiteral("smbfs"),       QStringLiteral("ncpfs"),
        QStringLiteral("afs"),         QStringLiteral("9p"),          QStringLiteral("ceph"),
        QStringLiteral("glusterfs"),   QStringLiteral("davfs"),       QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.rclone"), QStringLiteral("fuse.s3fs"),   QStringLiteral("fuse.glusterfs"),
        QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.cephfs"),
    };
    return kinds.contains(fs);
}

// File systems people put on sticks, cards and player disks.
bool isRemovableMediaFs(const QString& fs)
{
    static const QSet<QString> kinds = {
        QStringLiteral("vfat"),    QStringLiteral("msdos"),   QStringLiteral("exfat"), QStringLiteral("ntfs"),
        QStringLiteral("ntfs3"),   QStringLiteral("fuseblk"), QStringLiteral("ext2"),  QStringLiteral("ext3"),
        QStringLiteral("ext4"),    QStringLiteral("btrfs"),   QStringLiteral("xfs"),   QStringLiteral("f2fs"),
        QStringLiteral("hfsplus"), QStringLiteral("hfs"),     QStringLiteral("udf"),
    };
    return kinds.contains(fs);
}

// Reads at most 4096 bytes and trims them, so a sysfs attribute of "1\n" compares equal to "1". An
// unreadable file gives an empty array.
QByteArray readSmall(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096).trimmed();
}

// Matches whole path components: /media/x is under /media but /media2 is not. "/" contains every
// path; an empty folder contains none.
bool underFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return true;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

DriveMap::DriveMap(Config config) : config_(std::move(config))
{
    while (config_.rootPrefix.endsWith(QLatin1Char('/')))
        config_.rootPrefix.chop(1);
}

bool DriveMap::userVisible(const QString& mp) const
{
    if (underFolder(mp, QStringLiteral("/media")) || underFolder(mp, QStringLiteral("/run/media")))
        return true;
    // An empty home or a home of "/" would match everything, so both are refused. The home folder
    // itself does not count, only what lies beneath it.
    const QString home = QDir::cleanPath(config_.homeDir);
    return !config_.homeDir.isEmpty() && home != QLatin1String("/") && mp.startsWith(home + QLatin1Char('/'));
}

QString DriveMap::sysBlockDir(const MountEntry& m) const
{
    const QString sys = config_.rootPrefix + QStringLiteral("/sys");
    // For a nonzero device number, /sys/dev/block/MAJOR:MINOR is a link whose canonical path is
    // the device's directory under /sys/devices.
    if (m.major != 0) {
        const QFileInfo fi(sys + QStringLiteral("/dev/block/%1:%2").arg(m.major).arg(m.minor));
        if (fi.exists())
            return fi.canonicalFilePath();
    }
    // FUSE and btrfs mounts may carry an anonymous device number; the source names the device.
    if (m.source.startsWith(QLatin1String("/dev/"))) {
        QString name = m.source.mid(5);
        // A source inside a subfolder of /dev is a link; resolving it under the root prefix gives
        // the kernel name that /sys/class/block knows.
        if (name.contains(QLatin1Char('/'))) {
            const QString target = QFileInfo(config_.rootPrefix + m.source).canonicalFilePath();
            name = QFileInfo(target).fileName();
        }
        const QFileInfo fi(sys + QStringLiteral("/class/block/") + name);
        if (!name.isEmpty() && fi.exists())
            return fi.canonicalFilePath();
    }
    return {};
}

bool DriveMap::onHotplugBus(const QString& deviceDir) const
{
    static const QSet<QString> buses = {QStringLiteral("usb"), QStringLiteral("mmc"), QStringLiteral("ieee1394"),
                                        QStringLiteral("firewire"), QStringLiteral("memstick")};
    const QString top = config_.rootPrefix + QStringLiteral("/sys/devices");
    QString dir = deviceDir;
    // Climbs from the device's directory through its parents until it leaves /sys/devices. The
    // first ancestor whose subsystem link ends in a listed bus makes the device hot-pluggable.
    while (dir.startsWith(top + QLatin1Char('/'))) {
        const QFileInfo link(dir + QStringLiteral("/subsystem"));
        if (link.isSymLink() && buses.contains(QFileInfo(link.symLinkTarget()).fileName()))
            return true;
        dir = QFileInfo(dir).path();
    }
    return false;
}

DriveMap::Class DriveMap::classify(const MountEntry& m) const
{
    Class c;
    const QString& fs = m.fsType;
    // Network and RAM mounts have no block device, so they are keyed by mount point, e.g.
    // "mnt:/srv/share". Block devices get "blk:" plus their sysfs name.
    const QString mountKey = QStringLiteral("mnt:") + m.mountPoint;
    if (fs == QLatin1String("squashfs") || fs == QLatin1String("erofs"))
        return c;  // package images, never a drive of the person's
    if (isNetworkFs(fs)) {
        c = {true, Volumes::Remote, mountKey, {}, {}, {}};
    } else if (fs == QLatin1String("tmpfs") || fs == QLatin1String("ramfs")) {
        // A RAM disk gets a letter only at /tmp, or under /media, /run/media, /mnt or the home
        // folder.
        if (m.mountPoint == QLatin1String("/tmp") || userVisible(m.mountPoint)
            || underFolder(m.mountPoint, QStringLiteral("/mnt")))
            c = {true, Volumes::RamDisk, mountKey, {}, {}, {}};
    } else {
        const QString dir = sysBlockDir(m);
        if (!dir.isEmpty()) {
            c.letter = true;
            c.blockName = QFileInfo(dir).fileName();
            c.key = QStringLiteral("blk:") + c.blockName;
            // A partition's sysfs directory holds a partition file and sits inside its disk's
            // directory, so for .../sdb/sdb1 the disk is sdb. A whole disk is its own disk.
            const QString diskDir = QFileInfo::exists(dir + QStringLiteral("/partition")) ? QFileInfo(dir).path() : dir;
            c.diskName = QFileInfo(diskDir).fileName();
            c.backingFile = QString::fromUtf8(readSmall(diskDir + QStringLiteral("/loop/backing_file")));
            // The checks run in this order: optical first, then the kernel's removable flag or a
            // hot-plug bus, then a loop image with a stick-like file system mounted where the
            // person sees it. Anything else is Fixed.
            if (c.diskName.startsWith(QLatin1String("sr")) || fs == QLatin1String("iso9660"))
                c.type = Volumes::CdRom;
            else if (readSmall(diskDir + QStringLiteral("/removable")) == "1" || onHotplugBus(diskDir))
                c.type = Volumes::Removable;
            else if (!c.backingFile.isEmpty() && isRemovableMediaFs(fs) && userVisible(m.mountPoint))
                c.type = Volumes::Removable;
            else
                c.type = Volumes::Fixed;
        }
    }
    // Except for the package images returned above, "/" gets a letter and is Fixed. When it has no
    // block device, it is keyed "mnt:/".
    if (m.mountPoint == QLatin1String("/")) {
        c.letter = true;
        c.type = Volumes::Fixed;
        if (c.key.isEmpty())
            c.key = mountKey;
    }
    return c;
}

static QString cacheKey(const MountEntry& m)
{
    // The mount id, device number, type, source and mount point together name one mount. A change
    // in any of them gives a new entry and a fresh classify.
    return QStringLiteral("%1 %2:%3 ").arg(m.mountId).arg(m.major).arg(m.minor) + m.fsType + QLatin1Char(' ') + m.source
           + QLatin1Char(' ') + m.mountPoint;
}

const DriveMap::Class& DriveMap::classifyCached(const MountEntry& m) const
{
    const QString k = cacheKey(m);
    auto it = classCache_.find(k);
    if (it == classCache_.end())
        it = classCache_.insert(k, classify(m));
    return *it;
}

namespace {
uint32_t letterBit(QChar l)
{
    return 1u << (l.unicode() - 'A');
}
}

void DriveMap::update(const QList<MountEntry>& mounts)
{
    mounts_ = mounts;
    {
        QSet<QString> present;
        for (const MountEntry& m : mounts)
            present.insert(cacheKey(m));
        for (auto it = classCache_.begin(); it != classCache_.end();)
            it = present.contains(it.key()) ? std::next(it) : classCache_.erase(it);
    }
    QString rootKey;
    const QList<Candidate> cands = candidates(mounts, &rootKey);
    // candidates sets these names only when it meets "/". Clearing them here keeps a stale system
    // device out of rootBlock and rootDisk.
    if (rootKey.isEmpty())
        rootBlock_.clear(), rootDisk_.clear();
    letters_ = assignLetters(cands, rootKey);

    drives_.clear();
    mask_ = 0;
    // Only candidates that got a letter become drives. A held key keeps its letter in letters_
    // with no drive, so the letter is there again when the device returns.
    for (const Candidate& cand : cands) {
        const auto it = letters_.constFind(cand.c.key);
        if (it == letters_.cend())
            continue;  // out of letters
        MappedDrive d;
        d.letter = *it;
        d.type = cand.c.type;
        d.key = cand.c.key;
        d.blockName = cand.c.blockName;
        d.diskName = cand.c.diskName;
        d.backingFile = cand.c.backingFile;
        if (!d.blockName.isEmpty())
            d.deviceNode = config_.rootPrefix + QStringLiteral("/dev/") + d.blockName;
        d.mount = cand.m;
        drives_.append(d);
        mask_ |= letterBit(d.letter);
    }
}

QList<DriveMap::Candidate> DriveMap::candidates(const QList<MountEntry>& mounts, QString* rootKey)
{
    // Of mounts stacked on one mount point only the last is visible.
    QHash<QString, qsizetype> lastAt;
    // Later entries overwrite earlier ones, so each mount point maps to the index of its last,
    // top-most mount.
    for (qsizetype i = 0; i < mounts.size(); ++i)
        lastAt.insert(mounts.at(i).mountPoint, i);

    QList<Candidate> cands;
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < mounts.size(); ++i) {
        const MountEntry& m = mounts.at(i);
        if (lastAt.value(m.mountPoint) != i)
            continue;
        const Class& c = classifyCached(m);
        if (!c.letter)
            continue;
        if (m.mountPoint == QLatin1String("/")) {
            *rootKey = c.key;
            rootBlock_ = c.blockName;
            rootDisk_ = c.diskName;
        }
        const auto seen = byKey.constFind(c.key);
        if (seen != byKey.cend()) {
            // A device mounted twice: its letter goes to "/", else to the whole file system
            // (a btrfs "/" is a subvolume; its top level mounted elsewhere must not take C).
            Candidate& old = cands[*seen];
            // The stored mount is replaced only when it is not "/" and the new one either is "/"
            // or mounts root "/" where the stored one did not. For example, a device seen at /data
            // with root /@data, then at /mnt/top with root /, is shown by /mnt/top.
            if (old.m.mountPoint != QLatin1String("/")
                && (m.mountPoint == QLatin1String("/")
                    || (old.m.root != QLatin1String("/") && m.root == QLatin1String("/"))))
                old = {c, m};
            continue;
        }
        byKey.insert(c.key, cands.size());
        cands.append({c, m});
    }
    return cands;
}

QHash<QString, QChar> DriveMap::assignLetters(const QList<Candidate>& cands, const QString& rootKey) const
{
    QHash<QString, QChar> next;
    uint32_t used = 0b111;  // A and B are never given; C belongs to "/"
    if (!rootKey.isEmpty())
        next.insert(rootKey, QLatin1Char('C'));
    // Held keys keep their old letter first, even while unmounted, and they claim it before
    // current mounts do. Neither the root key nor C is kept this way.
    for (const QString& k : std::as_const(held_)) {
        const auto it = letters_.constFind(k);
        if (it != letters_.cend() && k != rootKey && *it != QLatin1Char('C')) {
            next.insert(k, *it);
            used |= letterBit(*it);
        }
    }
    // Next, each candidate keeps its previous letter unless that letter is already used.
    // Candidates are walked in mount table order, so the earlier one wins a clash.
    for (const Candidate& cand : cands) {
        const auto it = letters_.constFind(cand.c.key);
        if (cand.c.key != rootKey && it != letters_.cend() && *it != QLatin1Char('C') && !(used & letterBit(*it))) {
            next.insert(cand.c.key, *it);
            used |= letterBit(*it);
        }
    }
    for (const Candidate& cand : cands) {
        if (next.contains(cand.c.key))
            continue;
        const bool removable = cand.c.type == Volumes::Removable;
        // New letters: removable drives take the lowest free letter from D up, all others the
        // highest free letter from Z down, over the 23 letters D to Z. For example, with E and Z
        // in use a stick gets D and a share gets Y. When all are taken, the candidate gets nothing
        // and update skips it.
        for (int i = 0; i < 23; ++i) {
            const QChar l(char16_t(removable ? 'D' + i : 'Z' - i));
            if (!(used & letterBit(l))) {
                next.insert(cand.c.key, l);
                used |= letterBit(l);
                break;
            }
        }
    }
    return next;
}

const MappedDrive* DriveMap::byLetter(QChar letter) const
{
    const QChar l = letter.toUpper();
    for (const MappedDrive& d : drives_)
        if (d.letter == l)
            return &d;
    return nullptr;
}

const MappedDrive* DriveMap::byRoot(const QString& root) const
{
    const LetterPath path(root);
    return path.isValid() ? byLetter(path.letter()) : nullptr;
}

QList<MountEntry> DriveMap::mountsOf(const QString& blockName) const
{
    QList<MountEntry> out;
    if (blockName.isEmpty())
        return out;
    // Every stored mount is scanned, stacked and unlettered ones included, so the count can exceed
    // what the drive list shows.
    for (const MountEntry& m : mounts_) {
        if (classifyCached(m).blockName == blockName)
            out.append(m);
    }
    return out;
}

QString DriveMap::toNative(const QString& letterPath) const
{
    const LetterPath path(letterPath);
    const MappedDrive* d = path.isValid() ? byLetter(path.letter()) : nullptr;
    if (!d)
        return {};
    // ".." never climbs off the drive, as at a drive's root on the letter side.
    QStringList parts;
    // "F:\a\..\..\b" gives the parts [b], so the result is the mount point plus "/b". The result
    // carries no root prefix, and at a mount point of "/" it is just "/b".
    for (const QString& part : path.names()) {
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != QLatin1String(".")) {
            parts.append(part);
        }
    }
    const QString inner = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    const QString& base = d->mount.mountPoint;
    if (inner == QLatin1String("/"))
        return base;
    return (base == QLatin1String("/") ? QString() : base) + inner;
}

QString DriveMap::toLetter(const QString& nativePath) const
{
    // Only absolute slash paths are mapped; cleanPath then folds "." and ".." before matching.
    if (nativePath.contains(QLatin1Char('\\')) || !nativePath.startsWith(QLatin1Char('/')))
        return {};
    const QString path = QDir::cleanPath(nativePath);
    const MappedDrive* best = nullptr;
    for (const MappedDrive& d : drives_) {
        const QString& mp = d.mount.mountPoint;
        // The longest matching mount point wins. With C at "/" and E at /media/u/S, the path
        // /media/u/S/docs/a.txt maps to E's root text plus docs\a.txt.
        if (underFolder(path, mp) && (!best || mp.size() > best->mount.mountPoint.size()))
            best = &d;
    }
    if (!best)
        return {};
    const QString& mp = best->mount.mountPoint;
    QString rest = mp == QLatin1String("/") ? path.mid(1) : path.mid(mp.size() + 1);
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return LetterPath::rootOf(best->letter).rootText() + rest;
}

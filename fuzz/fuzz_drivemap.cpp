// The drive-letter map over a small system tree. The input, split at NUL bytes, is the
// mount table, the stick's "removable" attribute, the loop device's backing file and
// a path on a drive in letter form.
#include "platform/linux/volumes/drivemap.h"
#include "platform/linux/volumes/mounttable.h"

#include "fuzzfile.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Writes data to a file under the fuzz folder, replacing any earlier contents; rel has no leading
// slash because writeInput appends it straight onto the folder path.
void put(const QString& rel, const QByteArray& data)
{
    writeInput(QLatin1Char('/') + rel, data);
}

// Makes a directory symlink at 'at' pointing to 'target', both relative to the fuzz folder; any
// old entry is removed first, and the target is stored relative to the link's parent, as sysfs
// links are.
void link(const QString& at, const QString& target)
{
    const fs::path from((fuzzFolder() + QLatin1Char('/') + at).toStdString());
    fs::create_directories(from.parent_path());
    fs::remove(from);
    fs::create_directory_symlink(
        fs::relative(fs::path((fuzzFolder() + QLatin1Char('/') + target).toStdString()), from.parent_path()), from);
}

// Builds one fake sysfs device: its directory, a "maj:min" dev file, a partition marker or a
// removable "0", the class/block and dev/block links back to it, and an empty node under dev/.
void device(const QString& dir, const QString& name, const QString& majMin, bool partition)
{
    const QString d = QStringLiteral("sys/devices/") + dir;
    fs::create_directories((fuzzFolder() + QLatin1Char('/') + d).toStdString());
    put(d + QStringLiteral("/dev"), majMin.toUtf8() + '\n');
    if (partition)
        put(d + QStringLiteral("/partition"), "1\n");
    else
        put(d + QStringLiteral("/removable"), "0\n");
    link(QStringLiteral("sys/class/block/") + name, d);
    link(QStringLiteral("sys/dev/block/") + majMin, d);
    put(QStringLiteral("dev/") + name, {});
}

// The stick's whole-disk directory, under usb1; its removable file is rewritten from every input,
// replacing the "0" that device() writes.
const char kUsbDisk[] = "pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";

void buildTree()
{
    device(QStringLiteral("pci0000:00/0000:00:04.0/virtio2/block/vda"), QStringLiteral("vda"), QStringLiteral("254:0"),
           false);
    device(QStringLiteral("pci0000:00/0000:00:04.0/virtio2/block/vda/vda1"), QStringLiteral("vda1"),
           QStringLiteral("254:1"), true);
    device(QLatin1String(kUsbDisk), QStringLiteral("sdb"), QStringLiteral("8:16"), false);
    device(QLatin1String(kUsbDisk) + QStringLiteral("/sdb1"), QStringLiteral("sdb1"), QStringLiteral("8:17"), true);
    // Linking usb1's subsystem to sys/bus/usb gives sdb and sdb1 a USB ancestor in the tree.
    fs::create_directories((fuzzFolder() + QStringLiteral("/sys/bus/usb")).toStdString());
    link(QStringLiteral("sys/devices/pci0000:00/0000:00:14.0/usb1/subsystem"), QStringLiteral("sys/bus/usb"));
    device(QStringLiteral("virtual/block/loop0"), QStringLiteral("loop0"), QStringLiteral("7:0"), false);
    device(QStringLiteral("pci0000:00/0000:00:1f.2/ata1/host0/block/sr0"), QStringLiteral("sr0"),
           QStringLiteral("11:0"), false);
    // Gives sdb1 the label MUSIC through a by-label link.
    link(QStringLiteral("dev/disk/by-label/MUSIC"), QStringLiteral("dev/sdb1"));
}

// True only for an absolute path that cleanPath leaves unchanged and that has no backslash;
// "/mnt/x/" fails because cleanPath gives "/mnt/x".
bool cleanAbsolute(const QString& p)
{
    return p.startsWith(QLatin1Char('/')) && QDir::cleanPath(p) == p && !p.contains(QLatin1Char('\\'));
}

// The added '/' keeps "/media/ab" from counting as on "/media/a"; a mount point of "/" already
// ends in one.
bool onDrive(const QString& native, const QString& mountPoint)
{
    return native == mountPoint
           || native.startsWith(mountPoint == QLatin1String("/") ? mountPoint : mountPoint + QLatin1Char('/'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The tree is built once per process; later runs only rewrite the three files taken from the
    // input.
    static const bool built = (buildTree(), true);
    (void)built;
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    // Parts missing from the input read as empty, so an input with no NUL gives only a mount
    // table.
    auto part = [&](int i) { return i < parts.size() ? parts.at(i) : QByteArray(); };
    put(QStringLiteral("sys/devices/") + QLatin1String(kUsbDisk) + QStringLiteral("/removable"), part(1));
    put(QStringLiteral("sys/devices/virtual/block/loop0/loop/backing_file"), part(2));
    const QString tail = QString::fromUtf8(part(3));

    const QList<MountEntry> mounts = parseMountInfo(part(0));
    DriveMap map({fuzzFolder(), QStringLiteral("/home/me")});
    map.update(mounts);

    uint32_t mask = 0;
    QHash<QChar, QString> letters;
    QSet<QString> keys;
    for (const MappedDrive& d : map.drives()) {
        // Each letter sets bit (letter - 'A'): 'D' is bit 3, 0x8; a letter seen twice finds its
        // bit already set.
        FUZZ_CHECK(d.letter >= QLatin1Char('C') && d.letter <= QLatin1Char('Z'));
        FUZZ_CHECK(!(mask & (1u << (d.letter.unicode() - 'A'))));
        mask |= 1u << (d.letter.unicode() - 'A');
        letters.insert(d.letter, d.key);
        // byLetter must return the very element held in drives(), not a copy.
        FUZZ_CHECK(map.byLetter(d.letter) == &d);
        FUZZ_CHECK(!keys.contains(d.key));  // one letter per device or mount
        keys.insert(d.key);
        // C goes to the root mount and to nothing else.
        FUZZ_CHECK((d.letter == QLatin1Char('C')) == (d.mount.mountPoint == QLatin1String("/")));

        const QString mp = d.mount.mountPoint;
        const QString root = QString(d.letter) + QStringLiteral(":\\");
        // Only a clean absolute mount point is checked to map exactly to the drive root and back.
        if (cleanAbsolute(mp)) {
            FUZZ_CHECK(map.toLetter(mp) == root);
            FUZZ_CHECK(map.toNative(root) == mp);
        }
        // However the path climbs, it stays on its drive.
        const QString native = map.toNative(root + tail);
        // The tail comes from the input and may hold ".." or extra separators; the native path
        // must still be the mount point or below it.
        FUZZ_CHECK(onDrive(native, mp));
    }
    // The letters collected from drives() must match the map's own mask bit for bit.
    FUZZ_CHECK(mask == map.mask());

    // The same table again: every device keeps its letter.
    map.update(mounts);
    FUZZ_CHECK(map.drives().size() == letters.size());
    for (const MappedDrive& d : map.drives())
        FUZZ_CHECK(letters.value(d.letter) == d.key);
    return 0;
}

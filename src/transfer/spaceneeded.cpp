#include "transfer/spaceneeded.h"

namespace {

uint64_t roundUp(uint64_t bytes, uint64_t unit)
{
    return unit == 0 ? bytes : (bytes + unit - 1) / unit * unit;
}

uint64_t divUp(uint64_t n, uint64_t d)
{
    return (n + d - 1) / d;
}

bool isExt(const QString& fs)
{
    return fs == QLatin1String("ext2") || fs == QLatin1String("ext3") || fs == QLatin1String("ext4");
}

// A name FAT keeps in its 8.3 entry alone: no long-name entries follow it. Linux
// (shortname=mixed, its default) adds a long name to any name with a lower-case letter.
bool shortNameOnly(const QString& name)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot != name.lastIndexOf(QLatin1Char('.')))
        return false;
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    if (base.isEmpty() || base.size() > 8 || ext.size() > 3 || (dot >= 0 && ext.isEmpty()))
        return false;
    static const QString allowed = QStringLiteral("!#$%&'()-@^_`{}~");
    auto fitsShort = [](const QString& part) {
        for (const QChar c : part) {
            if (c.unicode() > 0x7E || c.unicode() <= 0x20 || c.isLower())
                return false;
            if (!c.isLetterOrNumber() && !allowed.contains(c))
                return false;
        }
        return true;
    };
    return fitsShort(base) && fitsShort(ext);
}

}  // namespace

uint64_t folderBytesOfName(const QString& name, const QString& fs)
{
    const uint64_t units = uint64_t(name.size());  // UTF-16 code units, as FAT and exFAT store names
    if (fs == QLatin1String("exfat"))
        return 32 * (2 + divUp(units, 15));  // file, stream extension, 15 characters per name entry
    if (fs == QLatin1String("vfat") || fs == QLatin1String("fat") || fs == QLatin1String("msdos"))
        return 32 * (shortNameOnly(name) ? 1 : 1 + divUp(units, 13));  // 8.3 entry, 13 characters per long-name entry
    if (isExt(fs))
        return roundUp(8 + uint64_t(name.toUtf8().size()), 4);
    return 0;
}

FixedBytes spaceNeeded(const QList<FileToPlace>& files, uint64_t clusterBytes, const QString& fileSystem)
{
    uint64_t data = 0;
    uint64_t folder = 0;
    for (const FileToPlace& f : files) {
        data += roundUp(uint64_t(qMax<qint64>(f.size, 0)), clusterBytes);
        folder += folderBytesOfName(f.name, fileSystem);
    }
    return toFixed(int64_t(data + roundUp(folder, clusterBytes)));
}

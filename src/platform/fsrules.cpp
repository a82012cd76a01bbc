/*
 * Holds a fixed table of rules for five file systems plus a derived ext2 entry, found by type,
 * display name or a few aliases. The rules check a drive label, make a file name storable, and
 * build the command lines that write a label or make the file system, each branching on type.
 * Returned pointers point into function-level statics, so they stay valid while the program runs.
 */
#include "platform/fsrules.h"

#include <array>

namespace {

// What Windows' file systems refuse in a name, whichever driver serves them.
QString windowsNameForbidden()
{
    // The nameForbidden of the FAT, exFAT and NTFS entries; storableName also replaces control
    // characters besides these.
    return QStringLiteral("\\/:*?\"<>|");
}

const std::array<FsRules, 5>& table()
{
    // Order matters: fsRules returns table()[0] for FAT aliases and table()[2] for ntfs3, and
    // ext2Rules copies table()[3]. Entries that leave largestFile out keep 0.
    static const std::array<FsRules, 5> rules = {{
        {
            .type = QStringLiteral("vfat"),
            .displayName = QStringLiteral("FAT32"),
            .maxLabel = 11,
            .labelInBytes = false,
            .asciiOnly = true,
            .forbidden = QStringLiteral("*?.,;:/\\|+=<>[]\""),
            .relabelMounted = false,
            .labelTool = QStringLiteral("fatlabel"),
            .mkfsTool = QStringLiteral("mkfs.vfat"),
            .fuseHelper = QStringLiteral("fusefat"),
            .ownerOptions = true,
            .nameForbidden = windowsNameForbidden(),
            .largestFile = 0xFFFFFFFFull,
        },
        {
            .type = QStringLiteral("exfat"),
            .displayName = QStringLiteral("exFAT"),
            .maxLabel = 15,
            .labelInBytes = false,
            .asciiOnly = false,
            .forbidden = QString(),
            .relabelMounted = false,
            .labelTool = QStringLiteral("exfatlabel"),
            .mkfsTool = QStringLiteral("mkfs.exfat"),
            .fuseHelper = QStringLiteral("mount.exfat-fuse"),
            .ownerOptions = true,
            .nameForbidden = windowsNameForbidden(),
        },
        {
            .type = QStringLiteral("ntfs"),
            .displayName = QStringLiteral("NTFS"),
            .maxLabel = 32,
            .labelInBytes = false,
            .asciiOnly = false,
            .forbidden = QString(),
            .relabelMounted = false,
            .labelTool = QStringLiteral("ntfslabel"),
            .mkfsTool = QStringLiteral("mkfs.ntfs"),
            .fuseHelper = QStringLiteral("ntfs-3g"),
            .ownerOptions = true,
            .nameForbidden = windowsNameForbidden(),
        },
        {
            .type = QStringLiteral("ext4"),
            .displayName = QStringLiteral("ext4"),
            .maxLabel = 16,
            .labelInBytes = true,
            .asciiOnly = false,
            .forbidden = QString(),
            .relabelMounted = true,
            .labelTool = QStringLiteral("e2label"),
            .mkfsTool = QStringLiteral("mkfs.ext4"),
            .fuseHelper = QString(),
            .ownerOptions = false,
            .nameForbidden = QString(),
        },
        // ext2/ext3 share ext4's rules; only their mkfs differs.
        {
            .type = QStringLiteral("ext3"),
            .displayName = QStringLiteral("ext3"),
            .maxLabel = 16,
            .labelInBytes = true,
            .asciiOnly = false,
            .forbidden = QString(),
            .relabelMounted = true,
            .labelTool = QStringLiteral("e2label"),
            .mkfsTool = QStringLiteral("mkfs.ext3"),
            .fuseHelper = QString(),
            .ownerOptions = false,
            .nameForbidden = QString(),
        },
    }};
    return rules;
}

const FsRules& ext2Rules()
{
    // Built once on first use from the ext4 entry, so it shares every rule but its names and mkfs
    // tool.
    static const FsRules r = [] {
        FsRules x = table()[3];
        x.type = x.displayName = QStringLiteral("ext2");
        x.mkfsTool = QStringLiteral("mkfs.ext2");
        return x;
    }();
    return r;
}

}  // namespace

const FsRules* fsRules(const QString& type)
{
    // Matching ignores case: "fat32" is neither a type nor an alias, and matches vfat only through
    // the lowered display name "FAT32".
    const QString t = type.toLower();
    if (t == QLatin1String("ext2"))
        return &ext2Rules();
    for (const FsRules& r : table()) {
        if (t == r.type || t == r.displayName.toLower())
            return &r;
    }
    if (t == QLatin1String("fat") || t == QLatin1String("msdos") || t == QLatin1String("fat16"))
        return &table()[0];
    if (t == QLatin1String("ntfs3"))
        return &table()[2];
    return nullptr;
}

QStringList formattableFileSystems()
{
    // ext2 and ext3 have rules but are not offered here.
    return {QStringLiteral("vfat"), QStringLiteral("exfat"), QStringLiteral("ntfs"), QStringLiteral("ext4")};
}

bool FsRules::checkLabel(const QString& label, QString* why) const
{
    auto refuse = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // Characters are checked one by one, so the first offending character decides the reason.
    // Length is checked only after all of them pass.
    for (const QChar c : label) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return refuse(QStringLiteral("A drive name cannot hold control characters."));
        if (asciiOnly && c.unicode() > 0x7e)
            return refuse(
                QStringLiteral("A %1 drive name may hold only plain letters, digits and common signs.").arg(displayName));
        if (forbidden.contains(c))
            return refuse(QStringLiteral("A %1 drive name cannot hold any of %2").arg(displayName, forbidden));
    }
    // Nine 'Ä' are 9 characters but 18 bytes of UTF-8, so they would fit a 16-character limit yet
    // fail ext's 16 bytes.
    const qsizetype length = labelInBytes ? label.toUtf8().size() : label.size();
    if (length > maxLabel)
        return refuse(QStringLiteral("A %1 drive name can be at most %2 %3 long.")
                          .arg(displayName)
                          .arg(maxLabel)
                          .arg(labelInBytes ? QStringLiteral("bytes") : QStringLiteral("characters")));
    // Only vfat refuses an all-blank label. An empty label passes, and labelCommand then writes it
    // with -r.
    if (type == QLatin1String("vfat") && !label.isEmpty() && label.trimmed().isEmpty())
        return refuse(QStringLiteral("A FAT32 drive name cannot be only blanks."));
    return true;
}

QString FsRules::storableName(const QString& name) const
{
    // The ext entries have no nameForbidden and take any name unchanged.
    if (nameForbidden.isEmpty())
        return name;
    QString safe = name;
    for (QChar& c : safe) {
        if (c.unicode() < 0x20 || nameForbidden.contains(c))
            c = QLatin1Char('_');
    }
    qsizetype end = safe.size();
    // "a:b. ." becomes "a_b". A name made only of dots or blanks ends empty and is stored as "_".
    while (end > 0 && (safe.at(end - 1) == QLatin1Char('.') || safe.at(end - 1) == QLatin1Char(' ')))
        --end;
    safe.truncate(end);
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

QStringList FsRules::labelCommand(const QString& device, const QString& label) const
{
    if (type == QLatin1String("vfat") && label.isEmpty())
        return {labelTool, QStringLiteral("-r"), device};  // fatlabel refuses an empty name
    return {labelTool, device, label};
}

QStringList FsRules::mkfsCommand(const QString& device, const QString& label, bool quick, const QString& owner) const
{
    // Each branch adds its own flags, and the device always comes last. For vfat with label STICK,
    // quick false and /dev/sdb1, the line is: mkfs.vfat -F 32 -I -n STICK -c /dev/sdb1.
    QStringList c{mkfsTool};
    if (type == QLatin1String("vfat")) {
        c << QStringLiteral("-F") << QStringLiteral("32") << QStringLiteral("-I");
        if (!label.isEmpty())
            c << QStringLiteral("-n") << label;
        if (!quick)
            c << QStringLiteral("-c");
    } else if (type == QLatin1String("exfat")) {
        if (!label.isEmpty())
            c << QStringLiteral("-L") << label;
        if (!quick)
            c << QStringLiteral("--full-format");
    } else if (type == QLatin1String("ntfs")) {
        c << QStringLiteral("-F");
        if (!label.isEmpty())
            c << QStringLiteral("-L") << label;
        // NTFS is the one type whose flag marks a quick format; quick false adds nothing.
        if (quick)
            c << QStringLiteral("-Q");
    } else {
        // Covers the remaining ext entries (ext4, ext3, ext2); only this branch uses owner.
        c << QStringLiteral("-F") << QStringLiteral("-q");
        if (!label.isEmpty())
            c << QStringLiteral("-L") << label;
        if (!owner.isEmpty())
            c << QStringLiteral("-E") << QStringLiteral("root_owner=") + owner;
        if (!quick)
            c << QStringLiteral("-c");
    }
    c << device;
    return c;
}

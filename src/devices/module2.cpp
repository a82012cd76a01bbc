/*
 * Reads drive figures through the Volumes service and turns them into size texts and usage-bar
 * values. sizeTextA and mbGbLabel round half away from zero over double byte counts from
 * spaceQuery. sizeTextB rounds half to even over a scaled FixedBytes total from DriveTotalBytes.
 * Module2 keeps no state beyond its Volumes and Dialogs references, and each method queries the
 * platform afresh.
 */
#include "devices/module2.h"

#include "platform/dialogs.h"
#include "platform/volumes.h"

#include <QtGlobal>
#include <cfenv>
#include <bit>
#include <cmath>

double roundHalfAway(double v)
{
    return std::round(v);
}

double roundHalfEven(double v)
{
    // nearbyint follows the current rounding mode, so nearest-even is forced for the call and the
    // caller's mode is restored afterwards: 2.5 gives 2, 3.5 gives 4.
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(old);
    return r;
}

double BytesToDouble(int32_t low, int32_t high)
{
    // Adding 2^32 turns a half read as negative back into its unsigned value: low -1 with high 0
    // gives 4294967295.
    double l = low, h = high;
    if (l < 0)
        l += 4294967296.0;
    if (h < 0)
        h += 4294967296.0;
    return h * 4294967296.0 + l;
}

static QString num(double whole)
{
    return QString::number(static_cast<long long>(whole));
}

QString sizeTextA(double b)
{
    // Later matches override earlier ones: 500 bytes gives kb 0, so "500 Bytes"; 600 bytes gives
    // kb 1 and mb 0, so "1 KB".
    const double mb = roundHalfAway(b / 1048576.0);
    const double kb = roundHalfAway(b / 1024.0);
    QString text = num(mb) + QStringLiteral(" MB");
    if (mb > 1024)
        text = num(mb) + QStringLiteral(" MB (") + num(roundHalfAway(b / 1073741824.0)) + QStringLiteral(" GB) ");
    if (mb < 1)
        text = num(kb) + QStringLiteral(" KB");
    if (kb < 1)
        text = num(roundHalfAway(b)) + QStringLiteral(" Bytes");
    return text;
}

QString sizeTextB(FixedBytes total)
{
    // Whole megabytes in 64 bits: a 2 TB drive keeps its real size.
    const double m = double(total) / double(kFixedScale) / 1024.0 / 1024.0;
    // Dividing by kFixedScale undoes the factor DriveTotalBytes applies. The GB figure rounds the
    // already rounded M: 2560 MB gives 2.5, shown as "2560 MB (2 GB)".
    const double M = roundHalfEven(m);
    // The test uses the unrounded m, so 1023.6 MB shows "1024 MB" with no GB part.
    if (m >= 1024)
        return num(M) + QStringLiteral(" MB (") + num(roundHalfEven(M / 1024.0)) + QStringLiteral(" GB)");
    if (m <= 0)
        return QStringLiteral("0 KB");
    return num(M) + QStringLiteral(" MB");
}

int Module2::CountDrives()
{
    // Only the low 26 bits of the mask count, one drive per set bit: 0b1100 gives 2.
    const uint32_t mask = volumes_.logicalDrives() & ((1u << 26) - 1);
    return std::popcount(mask);
}

FixedBytes Module2::DriveTotalBytes(const QString& root)
{
    Volumes::ClusterFigures c;
    // A failed query gives 0 rather than a partial figure.
    if (!volumes_.clusterFigures(root, &c))
        return 0;
    // 64-bit throughout: the sector count of a large drive does not fit in 32 bits.
    return FixedBytes(c.sectorsPerCluster * c.totalClusters) * FixedBytes(c.bytesPerSector) * kFixedScale;
}

bool Module2::DriveFreeBytes(const QString& root, FixedBytes* free, uint64_t* clusterBytes)
{
    Volumes::ClusterFigures c;
    const bool ok = volumes_.clusterFigures(root, &c);
    *free = ok ? FixedBytes(c.sectorsPerCluster * c.freeClusters) * FixedBytes(c.bytesPerSector) * kFixedScale : 0;
    if (clusterBytes)
        *clusterBytes = ok ? c.sectorsPerCluster * c.bytesPerSector : 0;
    return ok;
}

FixedBytes Module2::DriveFreeBytes(const QString& root)
{
    FixedBytes f = 0;
    DriveFreeBytes(root, &f);
    return f;
}

QString Module2::GetDriveName(const QString& root)
{
    QString label;
    if (!volumes_.volumeLabel(root, &label))
        return {};
    // The label is cut at its first NUL, then to at most 127 characters.
    const qsizetype nul = label.indexOf(QChar(0));
    if (nul >= 0)
        label.truncate(nul);
    return label.left(127);
}

void Module2::SetDriveName(const QString& root, const QString& name, QWidget* owner)
{
    QString why;
    if (volumes_.setVolumeLabel(root, name, &why))
        return;
    // The box says no more than that; whoever started the program from a terminal sees why.
    qWarning("Drive %s was not renamed: %s", qPrintable(root), qPrintable(why));
    dialogs_.message(owner, QStringLiteral("Name not set!"), QStringLiteral("Error!"), Dialogs::Icon::Critical,
                     Dialogs::Buttons::Ok);
}

static double toDouble(uint64_t v)
{
    // 2^32 + 5 splits into low 5 and high 1, which BytesToDouble rebuilds as 4294967301.
    return BytesToDouble(int32_t(uint32_t(v & 0xffffffffu)), int32_t(uint32_t(v >> 32)));
}

Module2::Space Module2::spaceQuery(const QString& root)
{
    Volumes::SpaceCounts s;
    volumes_.spaceCounts(root, &s);  // a failed query leaves zeros
    return {toDouble(s.available), toDouble(s.total), toDouble(s.totalFree)};
}

QString Module2::DriveSizeinMB(const QString& root)
{
    return num(roundHalfAway(spaceQuery(root).total / 1048576.0));
}

QString Module2::DriveUsedinMB(const QString& root)
{
    const Space s = spaceQuery(root);
    return num(roundHalfAway((s.total - s.totalFree) / 1048576.0));
}

static QString mbGbLabel(double bytes)
{
    return num(roundHalfAway(bytes / 1048576.0)) + QStringLiteral(" MB (") + num(roundHalfAway(bytes / 1073741824.0))
           + QStringLiteral(" GB) ");
}

QString Module2::DriveSizeLabel(const QString& root)
{
    return mbGbLabel(spaceQuery(root).total);
}

QString Module2::DriveUsedLabel(const QString& root)
{
    const Space s = spaceQuery(root);
    return mbGbLabel(s.total - s.totalFree);
}

Module2::Usage Module2::usage(const QString& root, const QString& shownRoot)
{
    Usage u;
    // The bar's numbers come back through number texts. Each helper queries the drive again, so
    // the four figures come from separate reads.
    u.maximum = DriveSizeinMB(root).toInt();
    u.value = DriveUsedinMB(root).toInt();
    const QString used = DriveUsedLabel(root);
    u.caption = QStringLiteral("Drive ") + shownRoot + QStringLiteral(" has ") + used + QStringLiteral(" of ")
                + DriveSizeLabel(root) + QStringLiteral(" Max used");
    return u;
}

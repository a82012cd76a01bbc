/*
 * Reads a device's file system type and label straight from the device with libblkid. It also
 * offers two other ways to get a label: the udev by-label links under a root prefix, whose escaped
 * names are decoded, and the label ioctl of a mounted file system's driver. Each function clears
 * its output first and returns false when it finds nothing.
 */
#include "platform/linux/volumes/blockprobe.h"

#include <QDir>
#include <QFileInfo>

#include <blkid/blkid.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

bool probeBlockDevice(const QString& deviceNode, ProbedFs* out)
{
    *out = {};
    blkid_probe pr = blkid_new_probe_from_filename(QFile::encodeName(deviceNode).constData());
    if (!pr)
        return false;
    blkid_probe_enable_superblocks(pr, 1);
    blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE);
    // A file system written over an old partition table leaves its traces; the file system counts.
    blkid_probe_enable_partitions(pr, 0);
    // blkid_do_safeprobe returns 0 only when exactly one file system was found. Otherwise (1 for
    // nothing, negative for conflicting signatures or errors) out stays empty and the result is
    // false.
    const int rc = blkid_do_safeprobe(pr);
    if (rc == 0) {
        const char* v = nullptr;
        size_t len = 0;
        if (blkid_probe_lookup_value(pr, "TYPE", &v, &len) == 0 && v)
            out->type = QString::fromUtf8(v);
        if (blkid_probe_lookup_value(pr, "LABEL", &v, &len) == 0 && v)
            out->label = QString::fromUtf8(v);
    }
    blkid_free_probe(pr);
    return rc == 0;
}

static QString unescapeUdev(const QString& name)
{
    QByteArray raw = QFile::encodeName(name), out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // udev writes some bytes of a label as \xHH, so "My\x20Stick" becomes "My Stick". A
        // backslash not followed by x and two hex digits is copied as it is.
        if (raw.at(i) == '\\' && i + 3 < raw.size() && raw.at(i + 1) == 'x') {
            bool ok = false;
            const int v = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(raw.at(i));
    }
    return QString::fromUtf8(out);
}

bool labelFromByLabel(const QString& rootPrefix, const QString& deviceNode, QString* label)
{
    label->clear();
    const QDir dir(rootPrefix + QStringLiteral("/dev/disk/by-label"));
    // Comparing canonical paths matches a link to the device even when deviceNode is itself a
    // symlink. A device that cannot be resolved gives an empty target and false.
    const QString target = QFileInfo(deviceNode).canonicalFilePath();
    if (!dir.exists() || target.isEmpty())
        return false;
    // A label may begin with a dot, and so may its link.
    for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (link.canonicalFilePath() == target) {
            *label = unescapeUdev(link.fileName());
            return true;
        }
    }
    return false;
}

bool labelFromMountedFs(const QString& mountPoint, QString* label)
{
    label->clear();
    const int fd = ::open(QFile::encodeName(mountPoint).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The extra zeroed byte and the qstrnlen bound keep the text terminated even when the driver
    // fills all FSLABEL_MAX bytes.
    char buf[FSLABEL_MAX + 1] = {};
    const bool ok = ::ioctl(fd, FS_IOC_GETFSLABEL, buf) == 0;
    ::close(fd);
    if (ok)
        *label = QString::fromUtf8(buf, int(qstrnlen(buf, FSLABEL_MAX)));
    return ok;
}

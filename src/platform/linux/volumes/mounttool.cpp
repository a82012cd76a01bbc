/*
 * Runs the system's mount tools and turns their output into text a person can act on. runTool
 * finds a program on the PATH or in the sbin directories, runs it under the C.UTF-8 locale with
 * its output in a temporary file, and kills it after a timeout. unmountEntry and mountDevice build
 * command lines from a MountEntry: umount or fusermount for unmounting; a kernel driver, fusefat
 * or the rules' FUSE helper for mounting again. Mounting carries over chosen flags and owner
 * options. waitDeviceFree polls an exclusive open until the device is released.
 */
#include "platform/linux/volumes/mounttool.h"

#include "platform/fsrules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

// The sbin directories are often missing from an ordinary user's PATH, so they are searched only
// when the PATH search fails.
QString findTool(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin")});
    return found;
}

ToolRun runTool(const QStringList& command, int timeoutMs)
{
    ToolRun r;
    // An empty command returns a run that never started.
    if (command.isEmpty())
        return r;
    const QString program = findTool(command.first());
    // started stays false here, so a missing fusermount3 lets unmountEntry fall back to
    // fusermount.
    if (program.isEmpty()) {
        r.output = command.first() + QStringLiteral(" is not installed");
        return r;
    }
    // Output goes to a file: a FUSE helper leaves a daemon behind that would keep a pipe open.
    QTemporaryFile out;
    if (!out.open())
        return r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // tools read labels in the locale's encoding
    p.setProcessEnvironment(env);
    // A tool that asks a question reads end of input instead of waiting.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(out.fileName());
    // Standard error appends to the same file, so it does not truncate what standard output wrote.
    p.setStandardErrorFile(out.fileName(), QIODevice::Append);
    p.start(program, command.mid(1));
    // Starting has its own 10-second bound, apart from timeoutMs.
    if (!p.waitForStarted(10000)) {
        r.output = p.errorString();
        return r;
    }
    r.started = true;
    if (!p.waitForFinished(timeoutMs)) {
        // The tool is killed and given 2 seconds to be reaped. The output then only says the tool
        // did not finish.
        p.kill();
        p.waitForFinished(2000);
        r.output = command.first() + QStringLiteral(" did not finish");
        return r;
    }
    // A tool that crashed reports exit code -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    out.seek(0);
    r.output = QString::fromLocal8Bit(out.readAll()).trimmed();
    return r;
}

QString driveInUseText()
{
    return QStringLiteral("The drive is in use. Close the files and programs that use it, then try again.");
}

QString systemRefusedText()
{
    return QStringLiteral("The system did not allow this.");
}

QString plainReason(const ToolRun& run, const QString& otherwise)
{
    // The raw output is logged whatever reason is chosen.
    qWarning("%s", qPrintable(run.output));
    const QString out = run.output.toLower();
    // "busy" wins over the permission words. For example, "target is busy." gives the in-use text.
    if (out.contains(QLatin1String("busy")))
        return driveInUseText();
    for (const char* refusal : {"permission denied", "not permitted", "must be superuser", "only root"})
        if (out.contains(QLatin1String(refusal)))
            return systemRefusedText();
    return otherwise;
}

QString driveSilentText()
{
    return QStringLiteral("The drive did not answer.");
}

bool unmountEntry(const MountEntry& mount, QString* why)
{
    const bool fuse = mount.fsType.startsWith(QLatin1String("fuse"));
    ToolRun r;
    // Root uses umount even for FUSE mounts.
    if (fuse && geteuid() != 0) {
        // fusermount undoes only the caller's own FUSE mounts; it would answer others in its own words.
        if (mount.superOption(QStringLiteral("user_id")) != QString::number(getuid())) {
            if (why)
                *why = QStringLiteral("The drive was not mounted by you, and no disk service is running that "
                                      "could unmount it for you.");
            return false;
        }
        r = runTool({QStringLiteral("fusermount3"), QStringLiteral("-u"), mount.mountPoint});
        if (!r.started)
            r = runTool({QStringLiteral("fusermount"), QStringLiteral("-u"), mount.mountPoint});
    } else {
        r = runTool({QStringLiteral("umount"), mount.mountPoint});
    }
    if (r.ok())
        return true;
    if (why)
        *why = plainReason(r, QStringLiteral("The drive could not be unmounted."));
    return false;
}

bool waitDeviceFree(const QString& deviceNode, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    const QByteArray path = QFile::encodeName(deviceNode);
    for (;;) {
        // An exclusive open of a block device fails with EBUSY while the system holds it, for
        // example while it is mounted.
        const int fd = ::open(path.constData(), O_RDONLY | O_EXCL | O_CLOEXEC);
        // errno is kept before close can change it.
        const int err = errno;
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (err != EBUSY)
            return true;  // cannot tell (no right to open it): let the tool decide
        // The device is polled every 20 ms. The eject's 60000 ms allows about 3000 tries.
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
}

static bool kernelHas(const QString& rootPrefix, const QString& fs)
{
    // Each line of /proc/filesystems ends in a file system name, sometimes after "nodev".
    QFile f(rootPrefix + QStringLiteral("/proc/filesystems"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // simplified turns the tab into a space and trims the line, so the last part is the name.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (!parts.isEmpty() && QString::fromLatin1(parts.last()) == fs)
            return true;
    }
    return false;
}

bool mountDevice(const QString& device, const QString& fsType, const QString& mountPoint, const MountEntry& was,
                 const QString& rootPrefix, QString* why)
{
    // The mount point is created again in case it went with the unmount.
    QDir().mkpath(mountPoint);
    const FsRules* rules = fsRules(fsType);
    QStringList flags;
    // Only these flags carry over; others such as rw or relatime are left to the defaults.
    static const QStringList kept = {QStringLiteral("ro"),     QStringLiteral("nosuid"),  QStringLiteral("nodev"),
                                     QStringLiteral("noexec"), QStringLiteral("noatime"), QStringLiteral("sync")};
    for (const QString& o : was.mountOptions.split(QLatin1Char(',')))
        if (kept.contains(o))
            flags << o;
    QStringList owner;
    // For file systems whose rules have ownerOptions, uid, gid and the masks come from the old
    // super options, so the same owner keeps access. For example, uid=1000,fmask=0022 is passed on
    // as it was.
    if (rules && rules->ownerOptions) {
        for (const char* key : {"uid", "gid", "fmask", "dmask", "umask"}) {
            const QString v = was.superOption(QString::fromLatin1(key));
            if (!v.isEmpty())
                owner << QString::fromLatin1(key) + QLatin1Char('=') + v;
        }
    }
    // The kernel names its NTFS driver "ntfs3", the reverse of canonicalType.
    QString kernelType = fsType == QLatin1String("ntfs") ? QStringLiteral("ntfs3") : fsType;
    ToolRun r;
    // A kernel driver listed in /proc/filesystems is preferred over FUSE.
    if (kernelHas(rootPrefix, kernelType)) {
        const QStringList opts = flags + owner;
        QStringList cmd{QStringLiteral("mount"), QStringLiteral("-t"), kernelType};
        if (!opts.isEmpty())
            cmd << QStringLiteral("-o") << opts.join(QLatin1Char(','));
        r = runTool(cmd << device << mountPoint);
    } else if (fsType == QLatin1String("vfat")) {
        // Without blkdev and fsname the mount would not name its device, and mkfs would format under it.
        QStringList opts{flags.contains(QLatin1String("ro")) ? QStringLiteral("ro") : QStringLiteral("rw+"),
                         QStringLiteral("blkdev"), QStringLiteral("fsname=") + device};
        // allow_other is passed on only when the old mount had it.
        if (was.hasSuperOption(QStringLiteral("allow_other")))
            opts << QStringLiteral("allow_other");
        r = runTool({QStringLiteral("fusefat"), QStringLiteral("-o"), opts.join(QLatin1Char(',')), device, mountPoint});
    } else if (rules && !rules->fuseHelper.isEmpty()) {
        QStringList cmd{rules->fuseHelper};
        if (!flags.isEmpty())
            cmd << QStringLiteral("-o") << flags.join(QLatin1Char(','));
        r = runTool(cmd << device << mountPoint);
    } else {
        if (why)
            *why = QStringLiteral("This computer cannot mount a %1 drive.").arg(fsType);
        return false;
    }
    // A run that failed to start or timed out also lands in plainReason's fallback text.
    if (r.ok())
        return true;
    if (why)
        *why = plainReason(r, QStringLiteral("The drive could not be mounted again."));
    return false;
}

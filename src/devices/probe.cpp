/*
 * Proves a folder writable by making a fresh file, writing, closing and deleting it, with the
 * whole attempt run through askDrive.
 */
#include "devices/probe.h"

#include "platform/drivewait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
bool occupied(const QString& path)
{
    const QFileInfo fi(path);
    // isSymLink also counts a link whose target is missing, which exists() reports as absent.
    return fi.exists() || fi.isSymLink();
}

bool removeProbe(const QString& path)
{
    // A second try covers a delete refused by a drive that is still settling.
    if (QFile::remove(path))
        return true;
    QFile::remove(path);
    // Success is judged by the path being gone, not by the second remove's result.
    return !occupied(path);
}

bool probeNow(const QString& nativeFolder, const QString& designedName, const QByteArray& content)
{
    if (nativeFolder.isEmpty() || !QFileInfo(nativeFolder).isDir())
        return false;
    const QDir dir(nativeFolder);
    const QFileInfo designed(designedName);
    QFile file;
    bool created = false;
    for (int n = 0; n < 1000 && !created; ++n) {
        // Test.dat is tried first, then Test-1.dat, Test-2.dat and so on, up to n 999.
        const QString name = n == 0 ? designedName
                                    : designed.completeBaseName() + QLatin1Char('-') + QString::number(n)
                                          + QLatin1Char('.') + designed.suffix();
        const QString path = dir.filePath(name);
        if (occupied(path))
            continue;
        file.setFileName(path);
        // NewOnly: never open a file that appeared since the look above.
        created = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        // An open that fails on a still-free path means the folder refuses new files. If the path
        // became taken meanwhile, the next name is tried.
        if (!created && !occupied(path))
            return false;  // the folder refuses new files
    }
    if (!created)
        return false;
    const bool written = file.write(content) == content.size() && file.flush();
    file.close();
    const bool closed = file.error() == QFileDevice::NoError;
    const bool removed = removeProbe(file.fileName());
    return written && closed && removed;
}
}  // namespace

bool probeWritable(const QString& nativeFolder, const QString& designedName, const QByteArray& content, Cursor* cursor)
{
    // An empty result from askDrive counts as not writable.
    return askDrive<bool>({driveBound::kQuery, cursor, nativeFolder},
                          [nativeFolder, designedName, content] { return probeNow(nativeFolder, designedName, content); })
        .value_or(false);
}

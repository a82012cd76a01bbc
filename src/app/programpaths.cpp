/*
 * Builds file paths from folder-relative literals. programFile joins the parts with one slash
 * between them. writtenFile sends written files to a per-user folder by their bare name.
 * userFolderFor chooses that folder and prepares it.
 */
#include "app/programpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString programFile(const QString& programFolder, const QString& literal)
{
    QString rest = literal;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    QString folder = programFolder;
    // Example: folder "/opt/k//" becomes "/opt/k", and literal "\Data\intro.mp3" becomes
    // "Data/intro.mp3", giving "/opt/k/Data/intro.mp3". size() > 1 keeps a lone "/" root intact.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder.endsWith(QLatin1Char('/')) ? folder + rest : folder + QLatin1Char('/') + rest;
}

QString writtenFile(const QString& programFolder, const QString& userFolder, const QString& literal)
{
    if (userFolder.isEmpty())
        return programFile(programFolder, literal);
    QString name = literal;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the last segment is kept, so "/Data/Path.ini" lands as userFolder/Path.ini.
    return programFile(userFolder, name.section(QLatin1Char('/'), -1));
}

QString userFolderFor(const QString& programFolder, bool programFolderWritable, const QString& configHome)
{
    if (programFolderWritable || !QDir::isAbsolutePath(configHome))
        return {};
    const QString folder = programFile(configHome, QStringLiteral("/korvane"));
    if (!QDir().mkpath(folder))
        return {};
    const QString config = programFile(folder, QStringLiteral("/Config.ini"));
    const QString shipped = programFile(programFolder, QStringLiteral("/Config.ini"));
    // An existing Config.ini is never overwritten, and a failed copy still returns the folder.
    if (!QFileInfo::exists(config) && QFile::copy(shipped, config))
        QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return folder;
}

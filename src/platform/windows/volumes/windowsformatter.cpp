/*
 * Formats drives through the shell's Format window. canFormat accepts only the vfat, exfat and
 * ntfs rule types. format checks that the drive is removable, shows the shell dialog, and maps its
 * cancel, cannot-format and error answers to reasons. It then writes the requested label unless
 * the volume already carries it. currentFileSystem maps the volume's reported name to a rule type.
 */
#include "platform/windows/volumes/windowsformatter.h"

#include "platform/fsrules.h"
#include "platform/windows/volumes/windowsvolumes.h"

#include <windows.h>
#include <shlobj.h>

bool WindowsFormatter::canFormat(const QString& fileSystem, QString* why)
{
    const FsRules* rules = fsRules(fileSystem);
    if (rules
        && (rules->type == QLatin1String("vfat") || rules->type == QLatin1String("exfat")
            || rules->type == QLatin1String("ntfs")))
        return true;
    *why = QStringLiteral("Windows cannot make %1 file systems.").arg(rules ? rules->displayName : fileSystem);
    return false;
}

bool WindowsFormatter::format(const QString& root, const Options& options, QString* why)
{
    if (volumes_.driveType(root) != Volumes::Removable) {
        *why = QStringLiteral("Only a removable drive can be formatted.");
        return false;
    }
    // SHFormatDrive counts drives from 0 for A. For root "F:\", 'F' - 'A' gives 5.
    const int drive = root.at(0).toUpper().unicode() - 'A';
    // The shell's window is modal and runs its own message loop, so the program's windows paint.
    const DWORD answer =
        SHFormatDrive(GetActiveWindow(), UINT(drive), SHFMT_ID_DEFAULT, options.quick ? 0 : SHFMT_OPT_FULL);
    switch (answer) {
    case SHFMT_CANCEL: *why = QStringLiteral("The format was cancelled."); return false;
    case SHFMT_NOFORMAT: *why = QStringLiteral("This drive cannot be formatted."); return false;
    case SHFMT_ERROR: *why = QStringLiteral("The format failed."); return false;
    default: break;
    }
    QString label;
    // The label is written only if one was asked for and the current label is different or cannot
    // be read.
    if (!options.label.isEmpty() && (!volumes_.volumeLabel(root, &label) || label != options.label))
        return volumes_.setVolumeLabel(root, options.label, why);
    return true;
}

QString WindowsFormatter::currentFileSystem(const QString& root)
{
    const QString name = volumes_.fileSystemName(root);
    const FsRules* rules = fsRules(name);
    // A name without rules comes back lower-cased.
    return rules ? rules->type : name.toLower();
}

/*
 * The device tools of the Configure window. They start the system information tool found through
 * two registry keys, read a registry value, complete a drive name to a root and query its type.
 * They also run the format dialog for a removable drive and show the selected drive's files.
 * FormatDrive pauses the picker's drive watch while the modal dialog runs. It then refreshes the
 * configuration page when the formatted drive is the one on show.
 */
#include "app/programpaths.h"
#include "app/showfolder.h"
#include "configure/form4_ui.h"
#include "configure/formatdialog_ui.h"
#include "configure/registryread.h"
#include "devices/getdrivepage_ui.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/letterpath.h"
#include "platform/platform.h"
#include "platform/systemregistry.h"
#include "platform/volumes.h"

#include <QFileInfo>
#include <QGroupBox>

namespace {
const QString kInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// Example: a path under "C:\Program Files" comes back wrapped in double quotes; a path with no
// blanks comes back unchanged.
QString commandFor(const QString& program)
{
    // Quoted so a folder with blanks stays one program path.
    return program.contains(QLatin1Char(' ')) ? QLatin1Char('"') + program + QLatin1Char('"') : program;
}
}

bool Form4::GetKeyValue(uint32_t root, const QString& keyName, const QString& valueName, QString& value)
{
    return ::GetKeyValue(*ctx_.platform->registry, root, keyName, valueName, value);
}

void Form4::StartSysInfo()
{
    Desktop& desktop = *ctx_.platform->desktop;
    QString path;
    bool started = false;
    // If the first key's PATH can be read, it is taken as the whole program, and the search ends
    // there even if starting it fails. Only when that key cannot be read is the second key's
    // folder tried, joined with MSINFO32.EXE and checked to be an existing file.
    if (GetKeyValue(SystemRegistry::HKEY_LOCAL_MACHINE, kInfoKey, QStringLiteral("PATH"), path)) {
        started = desktop.startProgram(commandFor(path), Desktop::Normal);
    } else if (GetKeyValue(SystemRegistry::HKEY_LOCAL_MACHINE, kLocationKey, QStringLiteral("MSINFO"), path)) {
        const QString tool = programFile(path, QStringLiteral("\\MSINFO32.EXE"));
        if (QFileInfo(tool).isFile())
            started = desktop.startProgram(commandFor(tool), Desktop::Normal);
    }
    // Every path that did not start the program ends in this one message.
    if (!started)
        ctx_.platform->dialogs->message(this, QStringLiteral("System Information Is Unavailable At This Time"),
                                        QString(), Dialogs::Icon::None, Dialogs::Buttons::Ok);
}

Volumes::DriveType Form4::QueryDriveType(QString& drive)
{
    // Changes the caller's string in place: "f" becomes "f:\" and "F:" becomes "F:\". Longer forms
    // pass unchanged.
    if (drive.size() == 1)
        drive += QStringLiteral(":\\");
    if (drive.size() == 2 && drive.endsWith(QLatin1Char(':')))
        drive += QLatin1Char('\\');
    return ctx_.platform->volumes->driveType(drive);
}

bool Form4::FormatDrive(const QString& drive)
{
    QString d = drive.toUpper();
    if (d.isEmpty())
        return false;
    // Only removable drives are formatted; any other type returns false and shows no dialog.
    if (QueryDriveType(d) != Volumes::Removable)
        return false;
    const QString root = LetterPath(d).rootText();
    // The drive is unmounted for a while during a format: the watch must not take it for gone.
    drivePage_->holdWatch(true);
    formatting_ = true;
    // exec returns only when the dialog closes. Meanwhile formatting_ makes closeEvent refuse to
    // close this window.
    FormatDialog dialog(ctx_, root, this);
    dialog.exec();
    formatting_ = false;
    drivePage_->holdWatch(false);
    // The page shows the drive as it is now: its new name, sizes and use.
    if (dialog.formatted() && configurationPage_->isVisible() && configuredDrive_ == root) {
        drivePage_->SelectDrive();
        showConfiguration(root);
    }
    return dialog.formatted();
}

void Form4::viewFiles()
{
    showFolder(*ctx_.platform, this, drivePage_->selectedRoot());
}

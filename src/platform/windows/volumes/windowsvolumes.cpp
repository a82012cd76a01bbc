/*
 * Implements Volumes with Win32 calls. Calls that may wait on a medium (space figures, label,
 * file-system name, rename and the reparse walk) run through askDrive with a DriveWait and
 * cursor_. askDrive yields an empty optional when the drive does not answer. logicalDrives and
 * driveType call Windows directly. The file-system name selects the fsRules entry that governs
 * labels, storable names and the largest file. ejectWork reads the label and drive type up front
 * and returns a closure that performs the eject when called.
 */
#include "platform/windows/volumes/windowsvolumes.h"

#include "platform/drivewait.h"
#include "platform/fsrules.h"
#include "platform/windows/volumes/pathbeneath_windows.h"
#include "platform/windows/volumes/windowseject.h"

#include <QDir>
#include <windows.h>

namespace {
// One GetVolumeInformationW call yields both fields.
struct VolumeInfo {
    QString label, fileSystem;
};

std::optional<VolumeInfo> readVolumeInfo(const std::wstring& root)
{
    wchar_t label[MAX_PATH + 1] = {};
    wchar_t fs[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, fs, MAX_PATH + 1))
        return std::nullopt;
    return VolumeInfo{QString::fromWCharArray(label), QString::fromWCharArray(fs)};
}
}  // namespace

uint32_t WindowsVolumes::logicalDrives()
{
    return GetLogicalDrives();
}

Volumes::DriveType WindowsVolumes::driveType(const QString& root)
{
    // rootOf reduces any letter path or native path to its drive root, so root may also be a
    // longer path.
    const std::wstring r = winpath::rootOf(root);
    if (r.empty())
        return NoRootDir;
    // The type comes from the drive's driver, never from its medium: it does not wait on it.
    // Its codes are the ones DriveType keeps.
    return DriveType(GetDriveTypeW(r.c_str()));
}

bool WindowsVolumes::clusterFigures(const QString& root, ClusterFigures* out)
{
    *out = {};
    const std::wstring r = winpath::rootOf(root);
    if (r.empty())
        return false;
    const auto figures = askDrive<ClusterFigures>(DriveWait{driveBound::kQuery, cursor_, root}, [r] {
        DWORD perCluster = 0, perSector = 0, free = 0, total = 0;
        ClusterFigures f;
        if (GetDiskFreeSpaceW(r.c_str(), &perCluster, &perSector, &free, &total))
            f = {perCluster, perSector, free, total};
        return f;
    });
    // A bytesPerSector of zero is treated as a failed read.
    if (!figures || figures->bytesPerSector == 0)
        return false;
    *out = *figures;
    return true;
}

bool WindowsVolumes::spaceCounts(const QString& root, SpaceCounts* out)
{
    *out = {};
    const std::wstring r = winpath::rootOf(root);
    if (r.empty())
        return false;
    const auto counts = askDrive<std::optional<SpaceCounts>>(
        DriveWait{driveBound::kQuery, cursor_, root}, [r]() -> std::optional<SpaceCounts> {
            ULARGE_INTEGER available{}, total{}, totalFree{};
            if (!GetDiskFreeSpaceExW(r.c_str(), &available, &total, &totalFree))
                return std::nullopt;
            return SpaceCounts{available.QuadPart, total.QuadPart, totalFree.QuadPart};
        });
    // The outer optional is empty when the drive did not answer. The inner one is empty when
    // GetDiskFreeSpaceExW failed.
    if (!counts || !*counts)
        return false;
    *out = **counts;
    return true;
}

bool WindowsVolumes::volumeLabel(const QString& root, QString* label)
{
    label->clear();
    const std::wstring r = winpath::rootOf(root);
    if (r.empty())
        return false;
    const auto info = askDrive<std::optional<VolumeInfo>>(DriveWait{driveBound::kQuery, cursor_, root},
                                                          [r] { return readVolumeInfo(r); });
    if (!info || !*info)
        return false;
    *label = (*info)->label;
    return true;
}

QString WindowsVolumes::fileSystemName(const QString& root)
{
    const std::wstring r = winpath::rootOf(root);
    if (r.empty())
        return {};
    const auto info = askDrive<std::optional<VolumeInfo>>(DriveWait{driveBound::kQuery, cursor_, root},
                                                          [r] { return readVolumeInfo(r); });
    return info && *info ? (*info)->fileSystem : QString();
}

bool WindowsVolumes::setVolumeLabel(const QString& root, const QString& label, QString* why)
{
    const std::wstring r = winpath::rootOf(root);
    // driveType does not wait on the medium, so a missing drive fails at once instead of through a
    // wait.
    if (r.empty() || driveType(root) == NoRootDir) {
        *why = QStringLiteral("The drive is not there.");
        return false;
    }
    const FsRules* rules = fsRules(fileSystemName(root));
    // The label is checked against the current file system's rules before writing. With no rules,
    // Windows alone judges the label.
    if (rules && !rules->checkLabel(label, why))
        return false;
    const std::wstring name = label.toStdWString();
    // Renaming uses the kRename bound, which may differ from the bound used for queries.
    const auto error = askDrive<DWORD>(DriveWait{driveBound::kRename, cursor_, root}, [r, name] {
        return SetVolumeLabelW(r.c_str(), name.c_str()) ? DWORD(ERROR_SUCCESS) : GetLastError();
    });
    // An empty result means askDrive got no answer, which is different from a Windows error code.
    if (!error) {
        *why = QStringLiteral("The drive did not answer.");
        return false;
    }
    switch (*error) {
    case ERROR_SUCCESS: return true;
    case ERROR_WRITE_PROTECT: *why = QStringLiteral("The drive is write-protected."); return false;
    case ERROR_ACCESS_DENIED:
        *why = QStringLiteral("Windows does not let this account rename the drive.");
        return false;
    case ERROR_INVALID_NAME:
    // Both codes mean the file system refused the name.
    case ERROR_LABEL_TOO_LONG: *why = QStringLiteral("The drive's file system does not take this name."); return false;
    default: *why = QStringLiteral("The name could not be written (Windows error %1).").arg(*error); return false;
    }
}

QString WindowsVolumes::storableName(const QString& root, const QString& name)
{
    const FsRules* rules = fsRules(fileSystemName(root));
    return rules ? rules->storableName(name) : name;
}

uint64_t WindowsVolumes::largestFile(const QString& root, QString* fileSystem)
{
    const FsRules* rules = fsRules(fileSystemName(root));
    if (fileSystem)
        *fileSystem = rules ? rules->displayName : QString();
    // A file system without rules reports 0 and an empty name.
    return rules ? rules->largestFile : 0;
}

std::function<Volumes::EjectResult()> WindowsVolumes::ejectWork(const QString& root)
{
    QString label;
    // If the label cannot be read, it stays empty, because volumeLabel clears it first.
    volumeLabel(root, &label);
    const DriveType type = driveType(root);
    const std::wstring r = winpath::rootOf(root);
    // The closure captures only copies, so it can run later without touching this object.
    return [r, label, type] {
        EjectResult result;
        result.label = label;
        if (r.empty() || type == NoRootDir) {
            result.why = QStringLiteral("The drive is not there.");
            return result;
        }
        if (type != Removable) {
            result.why = QStringLiteral("Only a removable drive can be ejected.");
            return result;
        }
        return ejectDrive(r, result);
    };
}

QString WindowsVolumes::toNative(const QString& letterPath)
{
    const LetterPath p(letterPath);
    // The letter must be a present drive. For 'F', bit 1 << 5 of the GetLogicalDrives mask must be
    // set.
    if (!p.isValid() || !(logicalDrives() & (1u << (p.letter().unicode() - 'A'))))
        return {};
    // The result is the root with a slash followed by the names. For example, "F:/" plus
    // "Music/Album" gives "F:/Music/Album".
    QString native = p.rootText(LetterPath::Separator::Slash);
    native += p.names().join(QLatin1Char('/'));
    return native;
}

QString WindowsVolumes::toLetter(const QString& nativePath)
{
    // A name never holds '\' here: every native path with a drive letter has a letter form.
    const LetterPath p(QDir::toNativeSeparators(QDir::cleanPath(nativePath)));
    return p.isValid() ? p.text() : QString();
}

bool WindowsVolumes::leadsOffDrive(const QString& root, const QString& nativePath)
{
    // Only removable drives are walked; any other drive never leads off.
    if (driveType(root) != Removable)
        return false;
    const QString base = toNative(root);
    const QString path = nativePath;
    const auto off = askDrive<bool>(DriveWait{driveBound::kQuery, cursor_, root},
                                    [base, path] { return winpath::leadsOff(base, path); });
    // A drive that does not answer counts as leading off.
    return !off || *off;
}

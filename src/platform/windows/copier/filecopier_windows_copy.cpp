/*
 * Carries out one copy for the Windows copier and removes the temporary files that copies leave
 * behind. copyOne first checks that neither side leads off a removable drive. It then copies the
 * source to a random temporary name beside the destination with CopyFileExW and a progress
 * callback, flushes that file and moves it over the destination with write-through. Any failure
 * deletes the temporary file and maps the Windows error to an errno code and a plain reason. While
 * its copy runs, each temporary name is registered in a process-wide set, so clearLeftoversNow
 * never deletes a file this process is still writing.
 */
#include "platform/windows/copier/filecopier_windows_job.h"

#include "platform/windows/volumes/pathbeneath_windows.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <mutex>
#include <random>
#include <set>
#include <windows.h>

namespace {
// A copy in progress is written to ".NAME.korvane-XXXXXX" beside its destination.
const QString kMarker = QStringLiteral(".korvane-");
// Temporary names are built from at most kStem characters of the destination name, then kMarker,
// then kRandom characters from kAlphabet; isTempName reads names back with the same constants.
constexpr int kStem = 64;
constexpr int kRandom = 6;
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Temporary files of copies in hand in this process (case-folded paths): never leftovers.
std::mutex heldLock;
// Used by the worker thread and by any clearLeftovers thread, hence heldLock.
std::set<QString> held;

// Cleaned, '/'-separated and case-folded, so two spellings of one path on a case-insensitive file
// system give the same key.
QString heldKey(const QString& path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path)).toCaseFolded();
}

// Registers a path in held for as long as the object lives; copyOne keeps one from before the
// temporary file is created until it is moved or deleted.
class Held {
public:
    explicit Held(QString path) : key_(heldKey(path))
    {
        std::lock_guard<std::mutex> g(heldLock);
        held.insert(key_);
    }
    ~Held()
    {
        std::lock_guard<std::mutex> g(heldLock);
        held.erase(key_);
    }

private:
    QString key_;
};

bool isHeld(const QString& path)
{
    std::lock_guard<std::mutex> g(heldLock);
    return held.count(heldKey(path)) != 0;
}

enum class Side { Source, Destination };

// Maps a Windows error to an errno code and a plain reason. side changes only the wording for
// missing files and denied access; any other code becomes EIO with its number.
FileCopier::Result failure(DWORD error, Side side)
{
    const bool source = side == Side::Source;
    auto r = [](int code, const QString& reason) { return FileCopier::Result{false, code, reason}; };
    switch (error) {
    case ERROR_REQUEST_ABORTED: return r(ECANCELED, QStringLiteral("The copy was stopped."));
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return r(ENOSPC, QStringLiteral("The drive is full."));
    case ERROR_WRITE_PROTECT: return r(EROFS, QStringLiteral("The drive is write-protected."));
    case ERROR_FILE_TOO_LARGE:
        return r(EFBIG, QStringLiteral("The file is too large for the drive's file system (4 GiB or more on FAT32)."));
    case ERROR_NOT_READY:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_INVALID_DRIVE:
    case ERROR_DEVICE_REMOVED: return r(ENODEV, QStringLiteral("The drive was removed."));
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return source ? r(ENOENT, QStringLiteral("The source file is gone."))
                      : r(ENOENT, QStringLiteral("The destination folder does not exist."));
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return source ? r(EACCES, QStringLiteral("The source file cannot be read: access is denied."))
                      : r(EACCES, QStringLiteral("The destination folder cannot be written: access is denied."));
    case ERROR_FILENAME_EXCED_RANGE:
        return r(ENAMETOOLONG, QStringLiteral("The name is too long for the drive's file system."));
    case ERROR_INVALID_NAME:
        return r(EINVAL, QStringLiteral("The name holds characters the drive's file system does not allow."));
    default: return r(EIO, QStringLiteral("The copy failed (Windows error %1).").arg(error));
    }
}

FileCopier::Result offDrive(Side side)
{
    return {false, ELOOP,
            side == Side::Source
                ? QStringLiteral("The source file lies outside its drive (through a link or another drive).")
                : QStringLiteral("The destination folder lies outside the drive (through a link or another drive).")};
}

// sizeof kAlphabet counts the terminating null, so the highest index is sizeof - 2, the last
// digit. For "song.mp3" the result is ".song.mp3", then kMarker, then six random characters; a
// longer name is cut to its first 64 characters.
QString tempName(const QString& name)
{
    // thread_local keeps the generator from being shared between threads; each one is seeded once.
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, int(sizeof kAlphabet) - 2);
    QString t = QLatin1Char('.') + name.left(kStem) + kMarker;
    for (int i = 0; i < kRandom; ++i)
        t += QLatin1Char(kAlphabet[pick(random)]);
    return t;
}

struct Progressing {
    WindowsFileCopier::Job* job;
    const std::function<void()>* progressed;
};

// CopyFileExW's progress routine: it stores the figures in the atomics that the window thread
// reads and asks for a report. Returning PROGRESS_CANCEL makes CopyFileExW fail with
// ERROR_REQUEST_ABORTED, which failure turns into ECANCELED.
DWORD CALLBACK onChunk(LARGE_INTEGER total, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD,
                       HANDLE, HANDLE, LPVOID data)
{
    auto* p = static_cast<Progressing*>(data);
    p->job->total = uint64_t(total.QuadPart);
    p->job->transferred = uint64_t(transferred.QuadPart);
    (*p->progressed)();
    return p->job->cancel ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

// Writes what the system still holds of the file to the device.
DWORD flushFile(const std::wstring& path)
{
    // FlushFileBuffers needs a handle with write access; share mode 0 also makes the open fail
    // while another handle holds the file.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    const DWORD error = FlushFileBuffers(h) ? DWORD(ERROR_SUCCESS) : GetLastError();
    CloseHandle(h);
    return error;
}
}  // namespace

namespace wincopy {

// No QRegularExpression here: this runs on plain threads, and freeing pcre's per-thread
// JIT stack when such a thread ends crashed the program under Wine now and then.
bool isTempName(const QString& name)
{
    // The stem length the name must have to fit the pattern: its size minus the leading dot, the
    // marker and the random tail. A stem outside 1..kStem cannot come from tempName.
    const qsizetype stem = name.size() - 1 - kMarker.size() - kRandom;
    if (stem < 1 || stem > kStem || !name.startsWith(QLatin1Char('.'))
        || QStringView(name).mid(1 + stem, kMarker.size()) != kMarker)
        return false;
    for (qsizetype i = name.size() - kRandom; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // strchr also finds the terminating null, so a zero character has to be rejected on its
        // own.
        if (c > 127 || !std::strchr(kAlphabet, char(c)) || c == 0)
            return false;
    }
    return true;
}

FileCopier::Result copyOne(WindowsFileCopier::Shared&, WindowsFileCopier::Job& job,
                           const std::function<void()>& progressed)
{
    // A copy cancelled while still queued fails before it touches either drive.
    if (job.cancel)
        return failure(ERROR_REQUEST_ABORTED, Side::Source);
    const QFileInfo dest(job.dest);
    const QString folder = dest.absolutePath();
    // The destination's folder is checked rather than the file, which may not exist yet.
    if (!job.bounds.sourceRoot.isEmpty() && winpath::leadsOff(job.bounds.sourceRoot, job.source))
        return offDrive(Side::Source);
    if (!job.bounds.destRoot.isEmpty() && winpath::leadsOff(job.bounds.destRoot, folder))
        return offDrive(Side::Destination);

    const std::wstring source = winpath::wide(job.source);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &info))
        return failure(GetLastError(), Side::Source);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return {false, EISDIR, QStringLiteral("The source is a folder, not a file.")};
    const std::wstring target = winpath::wide(job.dest);
    const DWORD existing = GetFileAttributesW(target.c_str());
    // A folder at the destination name would block the final move; a reparse point carrying the
    // folder flag is not counted as one here.
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)
        && !(existing & FILE_ATTRIBUTE_REPARSE_POINT))
        return {false, EISDIR, QStringLiteral("A folder of that name is in the way.")};
    // Set before the copy so the first report already carries the total.
    job.total = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;

    const QString tempPath = QDir(folder).filePath(tempName(dest.fileName()));
    const std::wstring temp = winpath::wide(tempPath);
    // Registered before CopyFileExW creates the file, so a concurrent sweep cannot delete it
    // between its creation and the move.
    const Held keep(tempPath);
    Progressing p{&job, &progressed};
    // COPY_FILE_FAIL_IF_EXISTS keeps an existing file that happens to have the random name from
    // being overwritten.
    if (!CopyFileExW(source.c_str(), temp.c_str(), onChunk, &p, nullptr, COPY_FILE_FAIL_IF_EXISTS)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        // ERROR_FILE_NOT_FOUND can come from either side; the source is blamed only when it is now
        // missing itself.
        if (error == ERROR_FILE_NOT_FOUND && GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES)
            return failure(error, Side::Source);
        return failure(error, Side::Destination);
    }
    // A read-only copy cannot be opened to flush it: its attributes come back after.
    const DWORD attributes = GetFileAttributesW(temp.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(temp.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    // Cancel is checked once more after the flush, the last point before the move puts the file at
    // its name.
    DWORD error = flushFile(temp);
    if (error == ERROR_SUCCESS && job.cancel)
        error = ERROR_REQUEST_ABORTED;
    if (error == ERROR_SUCCESS && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(temp.c_str(), attributes);
    // MOVEFILE_WRITE_THROUGH makes the rename reach the device before the copy is answered.
    if (error == ERROR_SUCCESS
        && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS) {
        // Clears any read-only flag so DeleteFileW can remove the temporary file.
        SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temp.c_str());
        return failure(error, Side::Destination);
    }
    // Sets the figures to the whole file and reports once more, so the last figures the window
    // sees are complete even when an earlier chunk report was skipped.
    job.transferred = job.total.load();
    progressed();
    return {};
}

}  // namespace wincopy

// Sweeps the folder and its direct subfolders only; returns how many temporary files were deleted,
// 0 when the folder cannot be listed.
int WindowsFileCopier::clearLeftoversNow(const QString& folderNative)
{
    int removed = 0;
    auto sweep = [&removed](const QString& folder) {
        WIN32_FIND_DATAW found{};
        const std::wstring pattern = winpath::wide(QDir(folder).filePath(QStringLiteral("*")));
        HANDLE h = FindFirstFileW(pattern.c_str(), &found);
        if (h == INVALID_HANDLE_VALUE)
            return QStringList();
        QStringList folders;
        do {
            const QString name = QString::fromWCharArray(found.cFileName);
            if (name == QLatin1String(".") || name == QLatin1String(".."))
                continue;
            const QString path = QDir(folder).filePath(name);
            // Reparse points are skipped, both files and folders, so the sweep never follows a
            // link.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                folders << path;
                continue;
            }
            // A file still open (a copy of another process) is not deleted by Windows.
            if (wincopy::isTempName(name) && !isHeld(path) && DeleteFileW(winpath::wide(path).c_str()))
                ++removed;
        } while (FindNextFileW(h, &found));
        FindClose(h);
        return folders;
    };
    // The subfolders are swept for files only; their own subfolders are ignored.
    for (const QString& below : sweep(folderNative))
        sweep(below);
    return removed;
}

#include "platform/linux/copier/filecopier_linux_worker.h"

#include "platform/linux/copier/filecopier_linux_commit.h"
#include "platform/linux/copier/filecopier_linux_fs.h"
#include "platform/linux/copier/filecopier_linux_temp.h"
#include "platform/linux/volumes/pathbeneath.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace copier {

using Clock = std::chrono::steady_clock;

namespace {

// Longest the window waits for news of a file being copied.
constexpr auto kProgressInterval = std::chrono::milliseconds(15);
// Chunks are sized by time so a slow drive still reports often; larger ones gained nothing.
constexpr size_t kFirstChunk = size_t(1) << 20;
constexpr size_t kSmallestChunk = size_t(128) << 10;
constexpr size_t kLargestChunk = size_t(4) << 20;
constexpr auto kChunkTime = std::chrono::milliseconds(15);
// Writeback in flight before the copy waits for it: deep enough to keep the device's queue
// full, shallow enough that dirty pages never pile up, and never more than the drive
// writes in a moment, so the copy's progress follows what the drive holds.
constexpr uint64_t kLeastWriteBehind = uint64_t(512) << 10;
constexpr uint64_t kMostWriteBehind = uint64_t(16) << 20;
// Flushes along a copy are sized so each takes a fraction of a second on the drive: its
// progress then follows what the drive holds, and a slow stick never looks stalled.
constexpr uint64_t kFirstFlushEvery = uint64_t(4) << 20;
constexpr uint64_t kLeastFlushEvery = uint64_t(512) << 10;
constexpr uint64_t kMostFlushEvery = uint64_t(64) << 20;
// The copy tells the commit stage how fast its data reaches the device, over spans this
// long at least, so the first file on a drive is paced before its first commit.
constexpr uint64_t kPaceSample = uint64_t(2) << 20;
constexpr auto kPaceTime = std::chrono::milliseconds(25);
constexpr auto kFlushQuick = std::chrono::milliseconds(150);
// A folder kept open for the files after it is opened afresh after this long, so a folder
// put in its place is soon followed.
constexpr auto kFolderKept = std::chrono::seconds(1);
constexpr auto kFlushSlow = std::chrono::milliseconds(600);

FileCopier::Result failure(int error, Side side)
{
    return {false, error, copier::failureReason(error, side)};
}

FileCopier::Result failure(int error, const QString& reason)
{
    return {false, error, reason};
}

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

ssize_t writeAll(int fd, const char* data, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

}  // namespace

TempFile::~TempFile()
{
    if (fd >= 0)
        ::close(fd);
    if (!name.isEmpty())
        ::unlinkat(dirFd, name.constData(), 0);
    if (held)
        releaseTemp(held->first, held->second);
}

Worker::Worker(CommitStage& c, Events events)
    : commits_(c), events_(std::move(events)), flushEvery_(kFirstFlushEvery), thread_([this] { loop(); })
{}

Worker::~Worker()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    closeFolder();
}

void Worker::submit(std::shared_ptr<Job> job)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void Worker::loop()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> l(lock_);
            wake_.wait(l, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
        }
        if (forgetLeftovers_.exchange(false)) {
            swept_.clear();
            closeFolder();
        }
        running_ = job;
        FileCopier::Result r = copy(*job);
        running_.reset();
        // A failed copy may have left a temporary file that a pulled stick kept.
        if (!r.ok) {
            swept_.clear();
            closeFolder();
        }
        job->result = std::move(r);
        events_.finished(job);
        bool more = false;
        {
            std::lock_guard<std::mutex> g(lock_);
            busy_ = false;
            more = !jobs_.empty();
        }
        // A batch ends where the queue runs dry: the folder is not held open between runs.
        if (!more)
            closeFolder();
        idle_.notify_all();
    }
}

bool Worker::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> l(lock_);
    return idle_.wait_for(l, std::chrono::milliseconds(timeoutMs), [this] { return !busy_ && jobs_.empty(); });
}

FileCopier::Result Worker::openSource(const Job& job, int* fd, struct stat* st)
{
    // Opening never waits: a pipe or device put where a file was listed would block a
    // plain open for good, and is refused below instead.
    *fd = job.sourceRoot.isEmpty() ? ::open(job.source.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                                   : beneath::openBeneath(job.sourceRoot, job.source, O_RDONLY | O_NONBLOCK);
    if (*fd < 0)
        return failure(errno, Side::Source);
    if (::fstat(*fd, st) != 0)
        return failure(errno, Side::Source);
    if (S_ISDIR(st->st_mode))
        return failure(EISDIR, Side::Source);
    if (!S_ISREG(st->st_mode))
        return failure(EINVAL, QStringLiteral("The source is not a regular file."));
    ::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
    return {};
}

void Worker::closeFolder()
{
    if (folder_.fd >= 0)
        ::close(folder_.fd);
    folder_ = {};
}

FileCopier::Result Worker::openFolder(const Job& job, const QByteArray& folder, int* fd, struct stat* st)
{
    const auto now = Clock::now();
    if (folder_.fd < 0 || folder_.root != job.destRoot || folder_.path != folder || now - folder_.opened > kFolderKept) {
        closeFolder();
        // Resolved once: everything below is relative to this folder, so a link put in
        // its place afterwards is never followed.
        const int opened = job.destRoot.isEmpty() ? ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                                  : beneath::openBeneath(job.destRoot, folder, O_RDONLY | O_DIRECTORY);
        if (opened < 0)
            return failure(errno, Side::Folder);
        struct stat opSt {};
        if (::fstat(opened, &opSt) != 0) {
            const int e = errno;
            ::close(opened);
            return failure(e, Side::Folder);
        }
        folder_ = {job.destRoot, folder, opened, opSt, now};
    }
    // The commit stage owns a descriptor of its own.
    *fd = ::fcntl(folder_.fd, F_DUPFD_CLOEXEC, 0);
    if (*fd < 0)
        return failure(errno, Side::Folder);
    *st = folder_.st;
    return {};
}

FileCopier::Result Worker::copy(Job& job)
{
    if (job.cancel)
        return failure(ECANCELED, Side::Write);
    // A file copied within one report's time has no news before its end.
    job.lastReport = Clock::now();
    Fd src;
    struct stat srcStat {};
    if (FileCopier::Result r = openSource(job, &src.fd, &srcStat); !r.ok)
        return r;
    const uint64_t total = uint64_t(srcStat.st_size);
    job.total = total;
    job.sized = true;

    const int slash = job.dest.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : job.dest.left(slash);
    const QByteArray name = job.dest.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return failure(EISDIR, Side::Create);

    Fd dir;
    struct stat dirStat {};
    if (FileCopier::Result r = openFolder(job, folder, &dir.fd, &dirStat); !r.ok)
        return r;

    const std::pair<dev_t, ino_t> folderId{dirStat.st_dev, dirStat.st_ino};
    auto swept = swept_.find(folderId);
    if (swept == swept_.end()) {
        swept = swept_.emplace(folderId, std::set<QString>{}).first;
        removeLeftovers(dir.fd, &swept->second);
    }
    // The name needs a look only where it may be the source itself (one file system) or
    // something other than a file; elsewhere the rename replaces a file and fails on a
    // folder made since the sweep. A link at the name is not looked through: the rename
    // replaces the link itself.
    struct stat existing {};
    const bool look = srcStat.st_dev == dirStat.st_dev || swept->second.count(QFile::decodeName(name).toCaseFolded());
    if (look && ::fstatat(dir.fd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(existing.st_mode)) {
        // The destination already is the source (same path, reached through a link, another
        // mount of it): the content is in place, and writing it again could only risk it.
        if (existing.st_dev == srcStat.st_dev && existing.st_ino == srcStat.st_ino) {
            job.transferred = total;
            return {};
        }
        if (S_ISDIR(existing.st_mode))
            return failure(EISDIR, Side::Create);
    }

    const copier::DestinationFs fs = copier::probeDestination(dir.fd);
    if (fs.fatNames && !copier::fatNameAllowed(name))
        return failure(EINVAL, Side::Create);
    if (total > fs.largestFile)
        return failure(EFBIG, Side::Write);

    // FAT, exFAT and NTFS keep no modes and call every file 0755: their files arrive as
    // plain files, as a file manager would make them.
    const mode_t mode = copier::probeDestination(src.fd).unixModes ? (srcStat.st_mode & 0777) : 0666;
    commits_.useDevice(dirStat.st_dev);
    TempFile temp;
    temp.dirFd = dir.fd;
    if (!createTemp(temp, name, mode))
        return failure(errno, Side::Create);

    // Reserving the space up front finds a full drive before gigabytes are written.
    if (total > kFirstChunk && fs.writeBehind && ::fallocate(temp.fd, FALLOC_FL_KEEP_SIZE, 0, off_t(total)) != 0) {
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)
            return failure(errno, Side::Write);
    }

    // A file of one chunk is flushed right after it is written: starting early gains nothing.
    const Pace pace = fs.flushAlong                           ? Pace::FlushAlong
                      : fs.writeBehind && total > kFirstChunk ? Pace::WriteBehind
                                                              : Pace::None;
    uint64_t unflushed = total;
    Clock::time_point writtenSince = Clock::now();
    FileCopier::Result r = copyData(job, src.fd, temp.fd, srcStat, dirStat, pace, &unflushed, &writtenSince);
    if (!r.ok)
        return r;

    const struct timespec times[2] = {srcStat.st_atim, srcStat.st_mtim};
    ::futimens(temp.fd, times);
    // The flush, the rename and the folder's flush happen in the commit stage.
    const ino_t tempInode = temp.held ? std::exchange(temp.held, std::nullopt)->second : 0;
    commits_.hand({job.ticket, job.source, job.dest, std::exchange(dir.fd, -1), std::exchange(temp.fd, -1),
                   std::exchange(temp.name, {}), name, dirStat.st_dev, dirStat.st_ino, tempInode, fs.batchFlush,
                   unflushed, writtenSince});
    return {};
}

void Worker::reportProgress(Job& job)
{
    const auto now = Clock::now();
    if (now - job.lastReport < kProgressInterval || !running_)
        return;
    job.lastReport = now;
    events_.progressed(running_);
}

FileCopier::Result Worker::copyData(Job& job, int src, int dst, const struct stat& srcStat, const struct stat& dirStat,
                                    Pace pace, uint64_t* unflushed, Clock::time_point* writtenSince)
{

    const uint64_t total = uint64_t(srcStat.st_size);
    const auto devices = std::make_pair(srcStat.st_dev, dirStat.st_dev);
    bool copyRange = !noCopyRange_.count(devices);
    size_t chunk = kFirstChunk;
    uint64_t offset = 0;
    uint64_t waitedTo = 0;  // everything before this offset has reached the device
    uint64_t pacedFrom = 0;
    auto pacedSince = Clock::now();
    // Everything before reached is on the device.
    const auto paced = [&](uint64_t reached) {
        const auto now = Clock::now();
        *writtenSince = now;
        if (reached - pacedFrom >= kPaceSample && now - pacedSince >= kPaceTime) {
            commits_.observe(reached - pacedFrom, std::chrono::duration<double>(now - pacedSince).count());
            pacedFrom = reached;
            pacedSince = now;
        }
    };

    ::posix_fadvise(src, 0, 0, POSIX_FADV_SEQUENTIAL);
    while (offset < total) {
        if (job.cancel)
            return failure(ECANCELED, Side::Write);
        // Follows the drive's pace as it is learnt, the first file's too.
        const uint64_t ahead = commits_.paceBytes();
        const uint64_t writeBehind = std::clamp(ahead, kLeastWriteBehind, kMostWriteBehind);
        const uint64_t flushEvery = std::min(flushEvery_, std::max(kLeastFlushEvery, ahead));
        const size_t want = size_t(std::min<uint64_t>(chunk, total - offset));
        const auto started = Clock::now();
        ssize_t n = -1;
        if (copyRange) {
            loff_t in = loff_t(offset), out = loff_t(offset);
            n = ::copy_file_range(src, &in, dst, &out, want, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Refused across file systems and by some drivers: the plain path works everywhere,
                // and it also tells a short source from a failing destination.
                if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS))
                    noCopyRange_.insert(devices);
                copyRange = false;
                continue;
            }
        } else {
            if (buffer_.size() < kLargestChunk)
                buffer_.resize(kLargestChunk);
            n = ::pread(src, buffer_.data(), want, off_t(offset));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return failure(errno, Side::Source);
            }
            if (n == 0)
                return failure(EIO, QStringLiteral("The source file changed while it was being copied."));
            if (writeAll(dst, buffer_.data(), size_t(n), off_t(offset)) < 0)
                return failure(errno, Side::Write);
        }

        if (pace == Pace::WriteBehind) {
            // Start this chunk on its way and wait for what lies a window behind, so the flush
            // at the end finds little left.
            if (::sync_file_range(dst, off_t(offset), off_t(n), SYNC_FILE_RANGE_WRITE) != 0)
                return failure(errno, Side::Write);
            const uint64_t end = offset + uint64_t(n);
            if (end > waitedTo + writeBehind) {
                const uint64_t upTo = end - writeBehind;
                if (::sync_file_range(dst, off_t(waitedTo), off_t(upTo - waitedTo),
                                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
                    != 0)
                    return failure(errno, Side::Write);
                waitedTo = upTo;
                paced(waitedTo);
            }
        }
        offset += uint64_t(n);
        if (pace == Pace::FlushAlong && offset - waitedTo >= flushEvery && offset < total) {
            const auto flushStarted = Clock::now();
            if (::fdatasync(dst) != 0)
                return failure(errno, Side::Write);
            waitedTo = offset;
            paced(waitedTo);
            const auto flushTook = Clock::now() - flushStarted;
            if (flushTook < kFlushQuick && flushEvery_ < kMostFlushEvery)
                flushEvery_ *= 2;
            else if (flushTook > kFlushSlow && flushEvery_ > kLeastFlushEvery)
                flushEvery_ /= 2;
        }
        job.transferred = offset;
        reportProgress(job);
        commits_.waitRoom(offset - std::min(waitedTo, offset));

        const auto took = Clock::now() - started;
        if (took > kChunkTime && chunk > kSmallestChunk)
            chunk /= 2;
        else if (took < kChunkTime / 4 && chunk < kLargestChunk)
            chunk *= 2;
    }

    struct stat after {};
    if (::fstat(src, &after) == 0 && after.st_size != srcStat.st_size)
        return failure(EIO, QStringLiteral("The source file changed while it was being copied."));
    *unflushed = total - std::min(waitedTo, total);
    return {};
}

}  // namespace copier

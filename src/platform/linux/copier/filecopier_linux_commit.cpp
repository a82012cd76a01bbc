#include "platform/linux/copier/filecopier_linux_commit.h"

#include "platform/linux/copier/filecopier_linux_fs.h"
#include "platform/linux/copier/filecopier_linux_temp.h"

#include <QFile>
#include <cerrno>
#include <chrono>
#include <algorithm>
#include <fcntl.h>
#include <set>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace copier {

namespace {

// Unflushed data is bounded by what the drive took in this long in the last batch: what
// the window shows as copied is then at its name on the drive within about a second,
// and the last commit never keeps a run waiting with nothing to show. The floor holds
// until the drive has been timed, and is half a second of the slowest sticks; the
// device's journal and metadata writes come on top.
constexpr double kLeadSeconds = 0.75;
constexpr uint64_t kLeastBudget = uint64_t(512) << 10;
constexpr uint64_t kMostBudget = uint64_t(512) << 20;
constexpr uint64_t kMeasuredBatch = uint64_t(512) << 10;  // smaller spans time their flushes, not the drive
// Small files still share their flushes.
constexpr uint64_t kOwnFlush = uint64_t(256) << 10;
// Longest a commit waits for more small files: a small part of the second a file may wait.
constexpr auto kGather = std::chrono::milliseconds(100);
// A span of commits back to back is timed afresh after this long, so the pace follows the drive.
constexpr auto kLongestSpan = std::chrono::seconds(2);

// Each queued commit holds two descriptors; the process's limit is raised towards its
// hard limit once, and a batch stays well below what it allows.
constexpr rlim_t kMostQueued = 1024;
size_t mostQueued()
{
    static const size_t most = [] {
        rlimit r{};
        if (::getrlimit(RLIMIT_NOFILE, &r) != 0)
            return size_t(64);
        const rlim_t want = std::min<rlim_t>(r.rlim_max, 8192);
        if (r.rlim_cur < want) {
            rlimit raised = r;
            raised.rlim_cur = want;
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
                r = raised;
        }
        const rlim_t spare = r.rlim_cur > 512 ? (r.rlim_cur - 256) / 2 : 64;
        return size_t(std::clamp<rlim_t>(spare, 64, kMostQueued));
    }();
    return most;
}

// The budget after the drive took bytes in seconds. From commits it falls at once but at
// most doubles: a flush can find its data written already, and a drive that takes a burst
// into its cache now and then must not let a run far ahead. A copy's own waits on the
// device time it directly.
uint64_t budgetFor(uint64_t budget, uint64_t bytes, double seconds, bool direct)
{
    double paced = kLeadSeconds * double(bytes) / seconds;
    if (!direct)
        paced = std::min(paced, 2.0 * double(budget));
    return uint64_t(std::clamp(paced, double(kLeastBudget), double(kMostBudget)));
}

bool flushUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

CommitStage::CommitStage() : byteBudget_(kLeastBudget), thread_([this] { loop(); }) {}

CommitStage::~CommitStage()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        stopping_ = true;
        paused_ = false;
    }
    wake_.notify_all();
    thread_.join();
}

void CommitStage::hand(PendingCommit pending)
{
    std::unique_lock<std::mutex> l(lock_);
    space_.wait(l, [this] { return paused_ || queue_.size() < mostQueued(); });
    const uint64_t ticket = ++handed_;
    // Where each file needs a flush of the whole device (FUSE), a copy going on beside it
    // makes that flush carry its data too: a file with much left to flush waits for it.
    const bool ownFlush = pending.batchFlush != BatchFlush::Syncfs && pending.unflushed >= kOwnFlush;
    if (queue_.empty())
        firstQueuedAt_ = std::chrono::steady_clock::now();
    queuedBytes_ += pending.unflushed;
    queue_.push_back(std::move(pending));
    wake_.notify_all();
    const auto room = [this, ticket, ownFlush] {
        return paused_ || committed_ >= ticket || (!ownFlush && queuedBytes_ + committingBytes_ <= byteBudget_);
    };
    if (!room()) {
        ++blocked_;
        wake_.notify_all();  // no more gathering: the copy waits for this batch
        space_.wait(l, room);
        --blocked_;
    }
}

void CommitStage::waitRoom(uint64_t writing)
{
    std::unique_lock<std::mutex> l(lock_);
    const auto room = [this, writing] {
        return paused_ || (queue_.empty() && !busy_) || queuedBytes_ + committingBytes_ + writing <= byteBudget_;
    };
    if (!room()) {
        ++blocked_;
        wake_.notify_all();
        space_.wait(l, room);
        --blocked_;
    }
}

void CommitStage::observe(uint64_t bytes, double seconds)
{
    std::lock_guard<std::mutex> g(lock_);
    if (bytes >= kMeasuredBatch && seconds > 0)
        byteBudget_ = budgetFor(byteBudget_, bytes, seconds, true);
}

void CommitStage::useDevice(dev_t device)
{
    std::lock_guard<std::mutex> g(lock_);
    if (device != budgetDevice_) {
        budgetDevice_ = device;
        byteBudget_ = kLeastBudget;
    }
}

uint64_t CommitStage::paceBytes()
{
    std::lock_guard<std::mutex> g(lock_);
    return byteBudget_ / 2;
}

bool CommitStage::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> l(lock_);
    ++blocked_;
    wake_.notify_all();
    const bool done =
        idle_.wait_for(l, std::chrono::milliseconds(timeoutMs), [this] { return queue_.empty() && !busy_; });
    --blocked_;
    return done;
}

void CommitStage::whenIdle(std::function<void()> then)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!queue_.empty() || busy_) {
            whenIdle_.push_back(std::move(then));
            wake_.notify_all();  // no more gathering: someone is waiting
            return;
        }
    }
    then();
}

QList<FileCopier::Late> CommitStage::takeFailures()
{
    std::lock_guard<std::mutex> g(lock_);
    return std::exchange(failures_, {});
}

void CommitStage::setPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        paused_ = paused;
    }
    wake_.notify_all();
    space_.notify_all();
}

void CommitStage::loop()
{
    std::unique_lock<std::mutex> l(lock_);
    bool backToBack = false;
    for (;;) {
        if (queue_.empty())
            backToBack = false;
        wake_.wait(l, [this] { return (!queue_.empty() && !paused_) || (stopping_ && queue_.empty()); });
        if (queue_.empty())
            return;
        // Small files gather for a moment, unless anyone waits: their flushes cost the
        // device the same for one file as for many.
        wake_.wait_until(l, firstQueuedAt_ + kGather, [this] {
            return paused_ || stopping_ || blocked_ > 0 || !whenIdle_.empty() || queue_.size() >= mostQueued()
                   || queuedBytes_ >= byteBudget_ / 4;
        });
        if (paused_)
            continue;
        std::deque<PendingCommit> batch;
        batch.swap(queue_);
        committingBytes_ = std::exchange(queuedBytes_, 0);
        const uint64_t last = handed_;
        busy_ = true;
        l.unlock();
        space_.notify_all();
        // A flush can find much of its data written already: the drive is timed from when
        // that data began to be written.
        auto started = std::chrono::steady_clock::now();
        for (const PendingCommit& p : batch)
            started = std::min(started, p.writtenSince);
        QList<FileCopier::Late> failed = commit(batch);
        const auto ended = std::chrono::steady_clock::now();
        l.lock();
        if (!backToBack || ended - spanStart_ > kLongestSpan) {
            spanStart_ = started;
            spanBytes_ = 0;
        }
        spanStart_ = std::min(spanStart_, started);
        spanBytes_ += committingBytes_;
        const double seconds = std::chrono::duration<double>(ended - spanStart_).count();
        if (spanBytes_ >= kMeasuredBatch && seconds > 0)
            byteBudget_ = budgetFor(byteBudget_, spanBytes_, seconds, false);
        backToBack = true;
        committingBytes_ = 0;
        committed_ = last;
        failures_ += failed;
        busy_ = false;
        idle_.notify_all();
        space_.notify_all();
        if (queue_.empty() && !whenIdle_.empty()) {
            std::vector<std::function<void()>> then = std::exchange(whenIdle_, {});
            l.unlock();
            for (auto& f : then)
                f();
            l.lock();
        }
    }
}

QList<FileCopier::Late> CommitStage::commit(std::deque<PendingCommit>& batch)
{
    const size_t n = batch.size();
    std::vector<int> error(n, 0);
    std::vector<Side> side(n, Side::Write);
    std::vector<bool> renamed(n, false);

    // The data first, per file system, with as few device flushes as cover the whole batch.
    std::set<dev_t> flushed;
    for (size_t i = 0; i < n; ++i) {
        if (flushed.count(batch[i].device))
            continue;
        flushed.insert(batch[i].device);
        const auto sameDevice = [&](size_t j) { return batch[j].device == batch[i].device; };
        if (batch[i].batchFlush == BatchFlush::OneFsync) {
            // Which file a failed flush lost is not told: none of them is known to be on the device.
            size_t last = i;
            for (size_t j = i; j < n; ++j)
                if (sameDevice(j))
                    last = j;
            if (::fsync(batch[last].fd) != 0) {
                const int e = errno;
                for (size_t j = i; j < n; ++j)
                    if (sameDevice(j))
                        error[j] = e;
            }
            continue;
        }
        // A failed writeback after a syncfs is still told per file by the wait on its own range.
        const bool whole = batch[i].batchFlush == BatchFlush::Syncfs && ::syncfs(batch[i].dirFd) == 0;
        for (size_t j = i; j < n; ++j) {
            if (!sameDevice(j))
                continue;
            const int fd = batch[j].fd;
            const int r = whole ? ::sync_file_range(
                              fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
                                : ::fdatasync(fd);
            if (r != 0)
                error[j] = errno;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const int fd = std::exchange(batch[i].fd, -1);
        if (::close(fd) != 0 && !error[i])
            error[i] = errno;
    }

    // In the order handed over, so of two copies to one name the later one wins.
    for (size_t i = 0; i < n; ++i) {
        PendingCommit& p = batch[i];
        if (!error[i] && ::renameat(p.dirFd, p.tempName.constData(), p.dirFd, p.name.constData()) == 0) {
            renamed[i] = true;
        } else {
            if (!error[i]) {
                error[i] = errno;
                side[i] = Side::Create;
            }
            ::unlinkat(p.dirFd, p.tempName.constData(), 0);
        }
        if (p.tempInode)
            releaseTemp(p.device, p.tempInode);
    }

    // The new names are only safe on the drive once their folders are flushed; where one
    // fsync covers the mount, one folder's flush covers every folder on it.
    std::set<std::pair<dev_t, ino_t>> folders;
    const auto folderOf = [&](size_t i) {
        return std::make_pair(batch[i].device, batch[i].batchFlush == BatchFlush::OneFsync ? 0 : batch[i].folderInode);
    };
    for (size_t i = 0; i < n; ++i) {
        if (!renamed[i] || !folders.insert(folderOf(i)).second)
            continue;
        if (::fsync(batch[i].dirFd) == 0 || flushUnsupported(errno))
            continue;
        const int e = errno;
        for (size_t j = i; j < n; ++j) {
            if (renamed[j] && folderOf(j) == folderOf(i))
                error[j] = e;
        }
    }

    QList<FileCopier::Late> failed;
    for (size_t i = 0; i < n; ++i) {
        ::close(batch[i].dirFd);
        if (error[i]) {
            failed.append({batch[i].ticket,
                           QFile::decodeName(batch[i].source),
                           QFile::decodeName(batch[i].dest),
                           {false, error[i], failureReason(error[i], side[i])}});
        }
    }
    return failed;
}

}  // namespace copier

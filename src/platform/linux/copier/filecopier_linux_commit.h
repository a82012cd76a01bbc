#pragma once
#include "platform/filecopier.h"
#include "platform/linux/copier/filecopier_linux_fs.h"

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace copier {

// A copy whose data is all in its temporary file, waiting to be flushed and renamed.
struct PendingCommit {
    FileCopier::Ticket ticket;
    QByteArray source, dest;  // as handed to copyFile, for the report
    int dirFd = -1;  // the destination folder; owned
    int fd = -1;  // the temporary file; owned
    QByteArray tempName, name;
    dev_t device = 0;
    ino_t folderInode = 0;
    ino_t tempInode = 0;  // held from the leftover sweeps until renamed or removed; 0: not held
    BatchFlush batchFlush = BatchFlush::Syncfs;
    uint64_t unflushed = 0;  // bytes that may be only in memory
    std::chrono::steady_clock::time_point writtenSince;  // when they began to be written
};

// Commits on a thread of its own, so that a file's flush overlaps the copy of the next:
// a commit starts as soon as the stage is free, and what was handed over meanwhile goes
// in the next batch, so many small files share their flushes. A batch flushes the data
// of every file in it, then renames them, then flushes each folder once. A name
// therefore only ever appears for a complete copy whose data is on the device.
class CommitStage {
public:
    CommitStage();
    // Commits whatever is still queued.
    ~CommitStage();

    // Takes ownership of the descriptors. Returns once the data not yet on the device,
    // this copy's included, is what the drive flushes in well under a second at its
    // measured pace, or once this copy is committed: a copy told as done is then at its
    // name within about a second.
    void hand(PendingCommit pending);
    // Waits while a copy with this much data not yet flushed would take the unflushed data
    // past the budget: a flush of a file system, or of a FUSE device, carries the data of
    // the copy in progress too, so it counts towards every commit's time.
    void waitRoom(uint64_t writing);
    // Unflushed data the drive takes in about half that time: how far a copy may write
    // ahead of the device before it waits for it.
    uint64_t paceBytes();
    // A copy to this device starts: the pace learnt on another drive does not hold here.
    void useDevice(dev_t device);
    // A copy saw this much of its data reach the device in this many seconds.
    void observe(uint64_t bytes, double seconds);
    // Whether everything handed over is committed, waiting up to timeoutMs for it.
    bool waitIdle(int timeoutMs);
    // Calls then once everything handed over so far is committed: at once on this thread
    // when nothing is pending, else on the commit thread. Ends a batch's gathering.
    void whenIdle(std::function<void()> then);
    // The commits that failed since the last call.
    QList<FileCopier::Late> takeFailures();
    // Holds commits back (queued ones wait) until resumed.
    void setPaused(bool paused);

private:
    void loop();
    QList<FileCopier::Late> commit(std::deque<PendingCommit>& batch);

    std::mutex lock_;
    std::condition_variable wake_, space_, idle_;
    std::deque<PendingCommit> queue_;
    uint64_t queuedBytes_ = 0, committingBytes_ = 0;
    uint64_t byteBudget_;  // unflushed data allowed, from how fast the drive takes its data
    dev_t budgetDevice_ = 0;
    // Batches committed back to back: one flush of a file system also carries the data of
    // the files queued behind, so only their sum over the span times the drive.
    uint64_t spanBytes_ = 0;
    std::chrono::steady_clock::time_point spanStart_;
    uint64_t handed_ = 0, committed_ = 0;  // counts of copies handed over, and of those committed
    int blocked_ = 0;  // copies and callers waiting on a commit
    std::chrono::steady_clock::time_point firstQueuedAt_;
    bool busy_ = false, paused_ = false, stopping_ = false;
    std::vector<std::function<void()>> whenIdle_;
    QList<FileCopier::Late> failures_;
    std::thread thread_;
};

}  // namespace copier

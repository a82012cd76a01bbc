#pragma once
#include "platform/filecopier.h"

#include <QByteArray>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace copier {

class CommitStage;

// The hidden file the copy is written to; removed unless handed to the commit stage.
struct TempFile {
    int dirFd = -1;
    QByteArray name;
    int fd = -1;
    std::optional<std::pair<dev_t, ino_t>> held;  // kept from the leftover sweeps
    ~TempFile();
};

// One file to copy. The worker writes the figures and the result; the calling thread
// keeps the rest and reads the result only once the worker said it finished.
struct Job {
    FileCopier::Ticket ticket;
    QByteArray source, dest;
    QByteArray sourceRoot, destRoot;  // bounds; empty: none
    std::atomic<uint64_t> total{0}, transferred{0};
    std::atomic<bool> sized{false}, cancel{false};
    FileCopier::Result result;
    std::chrono::steady_clock::time_point lastReport;  // the worker's

    // The calling thread's.
    QPointer<QObject> context;
    FileCopier::Progress progress;
    FileCopier::Done done;
    std::atomic<bool> reportQueued{false};
};

// Copies the jobs handed to it one after the other on a thread of its own, and hands
// each finished copy to the commit stage.
class Worker {
public:
    // Called on the worker thread: news of a job's figures (at most every few ms) and
    // its end, after its result is set.
    struct Events {
        std::function<void(const std::shared_ptr<Job>&)> progressed, finished;
    };

    Worker(CommitStage& commits, Events events);
    // Finishes the job in hand; jobs not yet started are dropped unreported.
    ~Worker();

    void submit(std::shared_ptr<Job> job);
    // Whether no job is in hand or queued, waiting up to timeoutMs for it.
    bool waitIdle(int timeoutMs);
    // The next copy clears its folder afresh (a run has ended).
    void forgetLeftovers() { forgetLeftovers_ = true; }

private:
    void loop();
    FileCopier::Result copy(Job& job);
    // The source, opened for reading: a regular file, reached within its bounds.
    static FileCopier::Result openSource(const Job& job, int* fd, struct stat* st);
    // How the copy's data is sent on its way to the device as it goes.
    enum class Pace { None, WriteBehind, FlushAlong };
    // Copies the data; *unflushed is what may still be only in memory when it returns,
    // written since *writtenSince.
    FileCopier::Result copyData(Job& job, int src, int dst, const struct stat& srcStat, const struct stat& dirStat,
                                Pace pace, uint64_t* unflushed, std::chrono::steady_clock::time_point* writtenSince);
    void reportProgress(Job& job);

    // A copy cut short (a pulled stick, a power cut) leaves its temporary file behind,
    // and nothing else ever completes it: the first copy of a run into a folder clears
    // the folder of them.
    bool createTemp(TempFile& temp, const QByteArray& name, mode_t mode);

    // The destination folder, opened once for the files of a batch that go there: through
    // FUSE every open is a round trip per path component.
    struct OpenFolder {
        QByteArray root, path;
        int fd = -1;
        struct stat st {};
        std::chrono::steady_clock::time_point opened;
    };
    FileCopier::Result openFolder(const Job& job, const QByteArray& folder, int* fd, struct stat* st);
    void closeFolder();

    CommitStage& commits_;
    Events events_;
    std::mutex lock_;
    std::condition_variable wake_, idle_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    bool busy_ = false;

    // Touched by the worker thread only.
    std::shared_ptr<Job> running_;
    std::set<std::pair<dev_t, dev_t>> noCopyRange_;
    std::vector<char> buffer_;
    uint64_t flushEvery_;  // bytes between flushes along a copy, sized by how long they take
    std::mt19937 random_{std::random_device{}()};
    // Folders cleared of leftovers in this run, each with the case-folded names in it that
    // are not plain files: only those names need a look before a copy is written.
    std::map<std::pair<dev_t, ino_t>, std::set<QString>> swept_;
    OpenFolder folder_;
    std::atomic<bool> forgetLeftovers_{false};

    std::thread thread_;  // last: starts once everything above is built
};

}  // namespace copier

#include "platform/linux/copier/filecopier_linux.h"

#include "platform/callrelay.h"
#include "platform/linux/copier/filecopier_linux_commit.h"
#include "platform/linux/copier/filecopier_linux_temp.h"
#include "platform/linux/copier/filecopier_linux_worker.h"

#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using copier::Job;

namespace {
// How long closing waits for a drive to finish what it was given.
constexpr int kClosingWaitMs = 3000;
// The folders right below a drive's root that a sweep looks into: where copies go.
constexpr int kMostSubfolders = 256;
}

// What the copier's threads post to: it outlives the copier when a drive held them at
// closing, and then tells nothing more.
struct LinuxFileCopier::Relay {
    CallRelay calls;  // lives on the thread that made the copier
    bool closed = false;  // that thread's
    LinuxFileCopier* copier = nullptr;

    void post(std::function<void(LinuxFileCopier&)> f)
    {
        calls.post([this, f = std::move(f)] {
            if (!closed)
                f(*copier);
        });
    }
};

LinuxFileCopier::LinuxFileCopier() : relay_(new Relay)
{
    relay_->copier = this;
    Relay* relay = relay_;
    commits_ = std::make_unique<copier::CommitStage>();
    worker_ = std::make_unique<copier::Worker>(
        *commits_, copier::Worker::Events{// One report in the queue at a time, read when it is handled.
                                          [relay](const std::shared_ptr<Job>& job) {
                                              if (!job->reportQueued.exchange(true))
                                                  relay->post([job](LinuxFileCopier&) {
                                                      job->reportQueued = false;
                                                      if (job->context && job->progress && job->sized)
                                                          job->progress(job->ticket, job->total, job->transferred);
                                                  });
                                          },
                                          [relay](const std::shared_ptr<Job>& job) {
                                              relay->post([job](LinuxFileCopier& self) { self.finished(job); });
                                          }});
}

LinuxFileCopier::~LinuxFileCopier()
{
    relay_->closed = true;
    commits_->setPaused(false);
    cancel();
    if (!worker_->waitIdle(kClosingWaitMs) || !commits_->waitIdle(kClosingWaitMs)) {
        // A stalled drive holds a thread in a call that only the drive can end; the
        // program is closing, so what it was given stays where the drive has it.
        (void)worker_.release();
        (void)commits_.release();
        return;
    }
    worker_.reset();
    commits_.reset();
    delete relay_;
}

void LinuxFileCopier::enqueue(Ticket ticket, const QString& sourceNative, const QString& destNative,
                              const Bounds& bounds, QObject* context, Progress progress, Done done)
{
    auto job = std::make_shared<Job>();
    job->ticket = ticket;
    job->source = QFile::encodeName(sourceNative);
    job->dest = QFile::encodeName(destNative);
    job->sourceRoot = QFile::encodeName(bounds.sourceRoot);
    job->destRoot = QFile::encodeName(bounds.destRoot);
    job->context = context;
    job->progress = std::move(progress);
    job->done = std::move(done);
    inHand_.push_back(job);
    worker_->submit(std::move(job));
}

void LinuxFileCopier::cancel()
{
    for (const std::shared_ptr<Job>& job : inHand_)
        job->cancel = true;
}

void LinuxFileCopier::finished(const std::shared_ptr<Job>& job)
{
    if (auto at = std::find(inHand_.begin(), inHand_.end(), job); at != inHand_.end())
        inHand_.erase(at);
    if (!job->context)
        return;
    if (job->result.ok && job->progress)
        job->progress(job->ticket, job->total, job->total);
    if (job->context && job->done)
        job->done(job->ticket, job->result);
}

void LinuxFileCopier::commitPending(QObject* context, Committed done)
{
    commits_->setPaused(false);
    const bool told = context != nullptr;
    QPointer<QObject> guard(context);
    Relay* relay = relay_;
    commits_->whenIdle([relay, told, guard, done = std::move(done)] {
        relay->post([told, guard, done](LinuxFileCopier& self) {
            self.worker_->forgetLeftovers();
            const QList<Late> failed = self.commits_->takeFailures();
            if (told && guard && done)
                done(failed);
        });
    });
}

void LinuxFileCopier::holdCommits(bool hold)
{
    commits_->setPaused(hold);
}

void LinuxFileCopier::clearLeftovers(const QString& folderNative)
{
    // Its own thread: a stalled drive holds only it, and the end of the process ends it.
    std::thread([folder = folderNative] { clearLeftoversNow(folder); }).detach();
}

int LinuxFileCopier::clearLeftoversNow(const QString& folderNative)
{
    const int root = ::open(QFile::encodeName(folderNative).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return 0;
    int removed = copier::removeLeftovers(root);
    struct stat rootSt {};
    const int listFd = ::dup(root);
    DIR* dir = ::fstat(root, &rootSt) == 0 && listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir && listFd >= 0)
        ::close(listFd);
    std::vector<QByteArray> below;
    while (dir && int(below.size()) < kMostSubfolders) {
        const struct dirent* e = ::readdir(dir);
        if (!e)
            break;
        const QByteArray n(e->d_name);
        if (n != "." && n != ".." && (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN))
            below.push_back(n);
    }
    if (dir)
        ::closedir(dir);
    for (const QByteArray& n : below) {
        // Never through a link, nor into another file system mounted below.
        const int sub = ::openat(root, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (sub >= 0 && ::fstat(sub, &st) == 0 && st.st_dev == rootSt.st_dev)
            removed += copier::removeLeftovers(sub);
        if (sub >= 0)
            ::close(sub);
    }
    ::close(root);
    return removed;
}

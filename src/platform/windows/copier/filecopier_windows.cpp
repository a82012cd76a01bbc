/*
 * Runs one detached worker thread that takes tasks in order from a shared queue. Each copy goes
 * through wincopy::copyOne, and its progress reports and its answer come back to the constructing
 * thread through the CallRelay. A commitPending task carries only a call, which is posted once
 * every copy queued before it has been answered. The worker holds its own share of Shared, so that
 * state lives on while a copy that does not end is still running after the copier is gone.
 */
#include "platform/windows/copier/filecopier_windows.h"

#include "platform/callrelay.h"
#include "platform/windows/copier/filecopier_windows_job.h"

#include <chrono>
#include <thread>

namespace {
// Loops until stopping is set, then marks ended and wakes the destructor; stopping is checked
// before the queue, so tasks still queued are dropped.
void work(std::shared_ptr<WindowsFileCopier::Shared> shared)
{
    using Shared = WindowsFileCopier::Shared;
    for (;;) {
        Shared::Task task;
        {
            std::unique_lock<std::mutex> g(shared->lock);
            shared->wake.wait(g, [&] { return shared->stopping || !shared->tasks.empty(); });
            if (shared->stopping)
                break;
            task = std::move(shared->tasks.front());
            shared->tasks.pop_front();
        }
        // A commit task: tasks run one at a time, so its call is sent after the answers of all
        // earlier copies.
        if (!task.job) {
            shared->send(std::move(task.then));
            continue;
        }
        std::shared_ptr<WindowsFileCopier::Job> job = task.job;
        const FileCopier::Result result = wincopy::copyOne(*shared, *job, [shared, job] {
            // One report in flight at a time: the window sees the latest figures, not every chunk.
            if (job->reportQueued.exchange(true))
                return;
            // reportQueued is cleared on the copier's thread before the figures are read, so a
            // chunk that finishes after that queues a fresh report with newer figures.
            shared->send([job] {
                job->reportQueued = false;
                if (job->context && job->progress)
                    job->progress(job->ticket, job->total, job->transferred);
            });
        });
        shared->send([result, answered = std::move(task.answered)] { answered(result); });
    }
    std::lock_guard<std::mutex> g(shared->lock);
    shared->ended = true;
    shared->finished.notify_all();
}
}  // namespace

WindowsFileCopier::WindowsFileCopier() : relay_(std::make_unique<CallRelay>()), shared_(std::make_shared<Shared>())
{
    CallRelay* relay = relay_.get();
    // send checks post under the lock, so once the destructor nulls it no call reaches the relay
    // or this copier.
    shared_->post = [relay](std::function<void()> call) { relay->post(std::move(call)); };
    // The thread gets its own copy of shared_, which keeps Shared alive past this copier if the
    // destructor's wait runs out.
    std::thread(work, shared_).detach();
}

WindowsFileCopier::~WindowsFileCopier()
{
    std::unique_lock<std::mutex> g(shared_->lock);
    // Clearing under the lock drops the copies not yet started, along with their answer calls; the
    // copy in hand runs on and sees stopping only after it returns.
    shared_->tasks.clear();
    shared_->stopping = true;
    shared_->wake.notify_all();
    // wait_for releases the lock while it waits, so the worker can finish its copy and send its
    // answer; after five seconds the worker is left running on its own.
    shared_->finished.wait_for(g, std::chrono::seconds(5), [this] { return shared_->ended; });
    shared_->post = nullptr;
}

void WindowsFileCopier::enqueue(Ticket ticket, const QString& sourceNative, const QString& destNative,
                                const Bounds& bounds, QObject* context, Progress progress, Done done)
{
    auto job = std::make_shared<Job>();
    job->ticket = ticket;
    job->source = sourceNative;
    job->dest = destNative;
    job->bounds = bounds;
    job->context = context;
    job->progress = std::move(progress);
    job->done = std::move(done);
    // Kept until answered, so cancel can reach both queued copies and the one in progress.
    inHand_.push_back(job);
    std::lock_guard<std::mutex> g(shared_->lock);
    // Delivered by the relay, which drops it with this copier.
    Shared::Task task;
    task.job = job;
    // Captures this: the answer runs on this copier's thread through the relay, where it drops the
    // job from inHand_ and calls done.
    task.answered = [this, job](const Result& result) { answer(job, result); };
    shared_->tasks.push_back(std::move(task));
    shared_->wake.notify_one();
}

void WindowsFileCopier::answer(const std::shared_ptr<Job>& job, const Result& result)
{
    for (auto it = inHand_.begin(); it != inHand_.end(); ++it) {
        if (*it == job) {
            inHand_.erase(it);
            break;
        }
    }
    // done runs only while the context object is alive; the QPointer goes null when that object is
    // destroyed.
    if (job->context && job->done)
        job->done(job->ticket, result);
}

void WindowsFileCopier::cancel()
{
    // Only raises the flag: a queued copy returns ECANCELED before it starts, and the one in hand
    // stops at its next chunk or just before its final move.
    for (const std::shared_ptr<Job>& job : inHand_)
        job->cancel = true;
}

void WindowsFileCopier::commitPending(QObject* context, Committed done)
{
    // Every copy is at its name and on the device before it is answered: once the copies
    // handed over so far are answered, nothing is pending.
    QPointer<QObject> ctx(context);
    // With a null context, or one destroyed before the call runs, done is not called.
    const bool tell = context != nullptr;
    std::lock_guard<std::mutex> g(shared_->lock);
    Shared::Task task;
    task.then = [ctx, tell, done = std::move(done)] {
        if (tell && ctx && done)
            done({});
    };
    shared_->tasks.push_back(std::move(task));
    shared_->wake.notify_one();
}

void WindowsFileCopier::clearLeftovers(const QString& folderNative)
{
    // Runs on a detached thread of its own; temporary files of copies in hand are protected by the
    // held set, not by waiting on the worker.
    std::thread([folderNative] { clearLeftoversNow(folderNative); }).detach();
}

/*
 * Turns each copy request into a Job shared with the worker thread and carries the worker's
 * progress and completion back to the calling thread through relay_. The worker fills the job's
 * totals and result; the calling thread reads them only in posted calls and sets its cancel flag.
 * current_ is the most recently submitted job and the one cancel() reaches.
 */
#include "platform/linux/filecopier_linux.h"

#include "platform/linux/filecopier_linux_commit.h"
#include "platform/linux/filecopier_linux_worker.h"

#include <QFile>
#include <utility>

using copier::Job;

// The worker keeps a reference to the commit stage, so commits_ must be built first; both
// callbacks run on the worker thread.
LinuxFileCopier::LinuxFileCopier()
    : commits_(std::make_unique<copier::CommitStage>()),
      worker_(std::make_unique<copier::Worker>(
          *commits_, copier::Worker::Events{[this](const std::shared_ptr<Job>& j) { progressed(j); },
                                            [this](const std::shared_ptr<Job>& j) { finished(j); }}))
{
}

// Unpausing lets held commits drain; the worker goes before the commit stage it hands to.
LinuxFileCopier::~LinuxFileCopier()
{
    commits_->setPaused(false);
    worker_.reset();
    commits_.reset();
}

void LinuxFileCopier::copy(const QString& sourceNative, const QString& destNative, const Bounds& bounds,
                           QObject* context, Progress progress, Done done)
{
    auto job = std::make_shared<Job>();
    // Paths become bytes in the local file-name encoding.
    job->source = QFile::encodeName(sourceNative);
    job->dest = QFile::encodeName(destNative);
    job->sourceRoot = QFile::encodeName(bounds.sourceRoot);
    job->destRoot = QFile::encodeName(bounds.destRoot);
    job->context = context;
    job->progress = std::move(progress);
    job->done = std::move(done);
    current_ = job;
    worker_->submit(std::move(job));
}

void LinuxFileCopier::cancel()
{
    if (current_)
        current_->cancel = true;
}

// Worker thread: one report in the queue at a time, read when it is handled.
void LinuxFileCopier::progressed(const std::shared_ptr<Job>& job)
{
    // exchange gives the old flag: while a report is posted, further progress only updates the
    // job, and the posted call reads the latest totals.
    if (job->reportQueued.exchange(true))
        return;
    relay_.post([job] {
        // Cleared before reading, so progress arriving meanwhile posts a fresh report.
        job->reportQueued = false;
        if (job->context && job->progress && job->sized)
            job->progress(job->total, job->transferred);
    });
}

// Worker thread.
void LinuxFileCopier::finished(const std::shared_ptr<Job>& job)
{
    relay_.post([this, job] {
        // Only drops current_ if no newer copy was submitted since.
        if (current_ == job)
            current_.reset();
        if (!job->context)
            return;
        // A successful copy ends with a full progress report before done.
        if (job->result.ok && job->progress)
            job->progress(job->total, job->total);
        if (job->context && job->done)
            job->done(job->result);
    });
}

void LinuxFileCopier::commitPending(QObject* context, Committed done)
{
    commits_->setPaused(false);
    // Whether the caller wants an answer at all; guard tells whether its context still exists when
    // the answer arrives.
    const bool told = context != nullptr;
    QPointer<QObject> guard(context);
    // The idle callback may run on this thread or the commit thread; either way the report is
    // posted back here.
    commits_->whenIdle([this, told, guard, done = std::move(done)] {
        relay_.post([this, told, guard, done] {
            worker_->forgetLeftovers();
            const QList<Late> failed = commits_->takeFailures();
            if (told && guard && done)
                done(failed);
        });
    });
}

void LinuxFileCopier::holdCommits(bool hold)
{
    commits_->setPaused(hold);
}

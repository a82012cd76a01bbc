#pragma once
#include "platform/filecopier.h"

#include <deque>
#include <memory>

namespace copier {
class CommitStage;
class Worker;
struct Job;
}

// Copies on a worker thread and tells the calling thread by posted events, so a slow
// drive never holds the window. Each file is written to a hidden temporary file beside
// the destination; a commit stage flushes it, renames it over the destination name and
// flushes the folder, in batches, while the next files copy.
class LinuxFileCopier : public FileCopier {
public:
    LinuxFileCopier();
    // Commits what is still pending first - unless a drive does not answer: then the
    // copier's threads are left to the end of the process, which must not hang on them.
    ~LinuxFileCopier() override;

    void cancel() override;
    void commitPending(QObject* context, Committed done) override;
    void clearLeftovers(const QString& folderNative) override;
    // The same, on the calling thread; how many files were removed.
    static int clearLeftoversNow(const QString& folderNative);

    // Keeps handed-over copies from being committed until released (commitPending()
    // releases it too), so a test can act between a copy and its commit.
    void holdCommits(bool hold);

protected:
    void enqueue(Ticket ticket, const QString& sourceNative, const QString& destNative, const Bounds& bounds,
                 QObject* context, Progress progress, Done done) override;

private:
    struct Relay;
    void finished(const std::shared_ptr<copier::Job>& job);

    Relay* relay_;
    std::deque<std::shared_ptr<copier::Job>> inHand_;  // handed over, not yet answered
    std::unique_ptr<copier::CommitStage> commits_;
    std::unique_ptr<copier::Worker> worker_;
};

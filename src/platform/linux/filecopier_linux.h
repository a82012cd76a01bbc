#pragma once
#include "platform/filecopier.h"
#include "platform/linux/callrelay.h"

#include <QObject>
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
    // Commits what is still pending first.
    ~LinuxFileCopier() override;

    void copy(const QString& sourceNative, const QString& destNative, const Bounds& bounds, QObject* context,
              Progress progress, Done done) override;
    void cancel() override;
    void commitPending(QObject* context, Committed done) override;

    // Keeps handed-over copies from being committed until released (commitPending()
    // releases it too), so a test can act between a copy and its commit.
    void holdCommits(bool hold);

private:
    void progressed(const std::shared_ptr<copier::Job>& job);
    void finished(const std::shared_ptr<copier::Job>& job);

    CallRelay relay_;  // lives on the calling thread: the worker's news is posted to it
    std::shared_ptr<copier::Job> current_;
    std::unique_ptr<copier::CommitStage> commits_;
    std::unique_ptr<copier::Worker> worker_;
};

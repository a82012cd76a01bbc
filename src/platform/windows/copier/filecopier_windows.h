#pragma once
#include "platform/filecopier.h"

#include <deque>
#include <memory>

class CallRelay;

// Copies on a thread of its own and tells the calling thread through its event loop. Each
// file is copied (CopyFileExW) to a temporary name beside the destination, flushed to the
// device (FlushFileBuffers) and moved over the destination name with the write-through
// flag, before it is reported done: Windows offers no flush of a whole volume to an
// ordinary account, so each file is flushed on its own and nothing waits for a batch.
class WindowsFileCopier : public FileCopier {
public:
    WindowsFileCopier();
    // Finishes the copy in hand; copies not yet started are dropped. A copy that does not
    // end within a few seconds (a drive that does not answer) is left to the end of the process.
    ~WindowsFileCopier() override;

    void cancel() override;
    void commitPending(QObject* context, Committed done) override;
    void clearLeftovers(const QString& folderNative) override;
    // The same, on the calling thread; how many files were removed.
    static int clearLeftoversNow(const QString& folderNative);

    struct Job;
    struct Shared;

protected:
    void enqueue(Ticket ticket, const QString& sourceNative, const QString& destNative, const Bounds& bounds,
                 QObject* context, Progress progress, Done done) override;

private:
    void answer(const std::shared_ptr<Job>& job, const Result& result);

    std::unique_ptr<CallRelay> relay_;
    std::shared_ptr<Shared> shared_;
    std::deque<std::shared_ptr<Job>> inHand_;  // handed over, not yet answered
};

#pragma once
#include "platform/windows/copier/filecopier_windows.h"

#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// One file to copy. The worker sets the figures; the rest is the calling thread's.
struct WindowsFileCopier::Job {
    Ticket ticket;
    QString source, dest;
    Bounds bounds;
    std::atomic<uint64_t> total{0}, transferred{0};
    std::atomic<bool> cancel{false}, reportQueued{false};
    QPointer<QObject> context;
    Progress progress;
    Done done;
};

// What the worker thread and the copier share; outlives the copier while a copy that does
// not end still runs.
struct WindowsFileCopier::Shared {
    // A copy to make and the call that answers it, or (job null) a call to post once
    // every copy before it is answered.
    struct Task {
        std::shared_ptr<Job> job;
        std::function<void(const FileCopier::Result&)> answered;
        std::function<void()> then;
    };
    std::mutex lock;
    std::condition_variable wake, finished;
    std::deque<Task> tasks;
    bool stopping = false, ended = false;
    // Posts to the copier's thread; null once the copier is gone.
    std::function<void(std::function<void()>)> post;

    void send(std::function<void()> call)
    {
        std::lock_guard<std::mutex> g(lock);
        if (post)
            post(std::move(call));
    }
};

namespace wincopy {

// Copies job's file to its destination, flushed and under its name; reports progress
// through shared while it goes.
FileCopier::Result copyOne(WindowsFileCopier::Shared& shared, WindowsFileCopier::Job& job,
                           const std::function<void()>& progressed);

// Whether a file name is one this copier gives a copy in progress.
bool isTempName(const QString& name);

}  // namespace wincopy

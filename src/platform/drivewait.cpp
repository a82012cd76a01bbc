/*
 * Runs drive work on a detached thread while the caller waits for it, either blocking on a
 * condition variable or, on the application's thread, running a local event loop that polls the
 * job. The shared Job carries the work, its done and abandoned flags and the time of its last
 * answer, which the bound counts from. A caller that gives up marks the job abandoned and counts
 * it in owing() under its drive. The worker takes that count back when the work ends, and run
 * refuses bounded work for any drive still counted.
 */
#include "platform/drivewait.h"

#include "platform/busypointer.h"
#include "platform/inputhold.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

// Period of the poll timer in waitWithEvents: a job that ends or passes its bound is noticed
// within about this long.
constexpr int kPollMs = 10;

int waitDepth = 0;  // the application's thread only

// Drives that still owe the answer to work given up on, by native root. Never freed:
// a worker that wakes while the program exits may still look here.
std::mutex& owingMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
QHash<QString, int>& owing()
{
    static auto* h = new QHash<QString, int>;
    return *h;
}

struct Job {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool abandoned = false;
    QString drive;
    // A raw atomic count, so the worker can update it without taking m. It starts at creation, so
    // the bound first counts from when the job was made.
    std::atomic<Clock::rep> lastAnswer{Clock::now().time_since_epoch().count()};
    std::function<void(const DriveAnswered&)> work;

    Clock::time_point answeredAt() const { return Clock::time_point(Clock::duration(lastAnswer.load())); }
};

void start(const std::shared_ptr<Job>& job)
{
    std::thread([job] {
        job->work([job] { job->lastAnswer = Clock::now().time_since_epoch().count(); });
        job->work = nullptr;  // what it captured goes now, while nobody waits on it
        std::lock_guard lock(job->m);
        job->done = true;
        // Only abandoned work was counted in owing(), so only it gives the count back. The entry
        // is removed at zero, so value() reads 0 for that drive again.
        if (job->abandoned && !job->drive.isEmpty()) {
            std::lock_guard o(owingMutex());
            if (--owing()[job->drive] <= 0)
                owing().remove(job->drive);
        }
        job->cv.notify_all();
    }).detach();
}

// Called with job->m held, once the caller stops waiting: true when the work had ended.
bool settle(Job& job, std::unique_lock<std::mutex>& lock, bool bounded)
{
    if (!bounded)
        job.cv.wait(lock, [&] { return job.done; });
    if (job.done)
        return true;
    job.abandoned = true;
    if (!job.drive.isEmpty()) {
        std::lock_guard o(owingMutex());
        ++owing()[job.drive];
    }
    return false;
}

bool blockFor(Job& job, driveBound::Span bound)
{
    std::unique_lock lock(job.m);
    // The deadline moves with each answer: with a 3000 ms bound and an answer at 2500 ms, the wait
    // runs until 5500 ms. A zero bound skips the loop, and settle then waits without limit.
    while (!job.done && bound.count() > 0) {
        const Clock::time_point deadline = job.answeredAt() + bound;
        if (Clock::now() >= deadline)
            break;
        job.cv.wait_until(lock, deadline);
    }
    return settle(job, lock, bound.count() > 0);
}

bool waitWithEvents(Job& job, const DriveWait& wait)
{
    const bool bounded = wait.bound.count() > 0;
    {
        std::unique_lock lock(job.m);
        if (job.cv.wait_for(lock, wait.atOnce, [&] { return job.done; }))
            return true;
    }
    // Raised only while the loop runs, so driveWaitRunning() is true for timers that fire inside
    // it.
    ++waitDepth;
    {
        InputHold hold;
        BusyPointer busy(wait.cursor, BusyPointer::kAfterMs);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            bool done = false;
            {
                std::lock_guard lock(job.m);
                done = job.done;
            }
            if (done || (bounded && Clock::now() - job.answeredAt() >= wait.bound))
                loop.quit();
        });
        poll.start(kPollMs);
        loop.exec();
    }
    --waitDepth;
    std::unique_lock lock(job.m);
    return settle(job, lock, bounded);
}

}  // namespace

bool drivewait_detail::run(const DriveWait& wait, std::function<void(const DriveAnswered&)> work)
{
    const bool bounded = wait.bound.count() > 0;
    const QCoreApplication* app = QCoreApplication::instance();
    const bool onAppThread = app && QThread::currentThread() == app->thread();
    // Unbounded work off the application's thread gets no thread of its own: it runs right here,
    // and its answers are ignored.
    if (!bounded && !onAppThread) {
        work([] {});
        return true;
    }
    if (bounded && !wait.drive.isEmpty()) {
        std::lock_guard o(owingMutex());
        if (owing().value(wait.drive) > 0)
            return false;
    }
    auto job = std::make_shared<Job>();
    job->drive = wait.drive;
    job->work = std::move(work);
    start(job);
    return onAppThread ? waitWithEvents(*job, wait) : blockFor(*job, wait.bound);
}

bool driveWaitRunning()
{
    return waitDepth > 0;
}

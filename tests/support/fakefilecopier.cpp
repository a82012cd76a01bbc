/*
 * Fakes the asynchronous copier by running each copy as a chain of zero-delay timer steps on the
 * event loop. enqueue starts a copy at once or queues it behind the running one; start reads the
 * source, step sends steps+1 reports, and end stores the Result, calls the done callback and
 * schedules the next queued copy. Failures, report actions and stalls are set by the test
 * beforehand; with deferCommits, successful copies are written only when commitPending runs. All
 * timers use timers_ as context, so pending steps are dropped when the fake is destroyed.
 */
#include "support/fakefilecopier.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <cerrno>
#include <utility>

void FakeFileCopier::failFor(const QString& source, int error, const QString& reason, int afterReports)
{
    // One failure per source, a later call replacing it; afterReports 0 fails before the first
    // report is sent.
    failures_[source] = {error, reason, afterReports};
}

void FakeFileCopier::failCommitFor(const QString& source, int error, const QString& reason)
{
    commitFailures_[source] = {error, reason, 0};
}

void FakeFileCopier::failCommitOfCall(int call, int error, const QString& reason)
{
    callCommitFailures_[call] = {error, reason, 0};
}

void FakeFileCopier::onReport(int call, int report, std::function<void()> action)
{
    // Keyed by (call index, report index), so each pair holds at most one action.
    actions_[{call, report}] = std::move(action);
}

void FakeFileCopier::next(std::function<void()> step)
{
    // While stalled the step is kept instead of scheduled; resume() schedules it.
    if (stalled_) {
        held_ = std::move(step);
        return;
    }
    QTimer::singleShot(0, &timers_, std::move(step));
}

void FakeFileCopier::resume()
{
    // The held step goes back to the event loop, while held commits run here at once, before
    // resume returns.
    stalled_ = false;
    if (held_)
        next(std::exchange(held_, {}));
    for (auto& commit : std::exchange(heldCommits_, {}))
        commit();
}

void FakeFileCopier::waitIdle()
{
    // Loops in slices of up to 10 ms; a stalled copy keeps busy() true, so this keeps looping
    // until something resumes it.
    while (busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void FakeFileCopier::enqueue(Ticket ticket, const QString& sourceNative, const QString& destNative,
                             const Bounds& bounds, QObject* context, Progress progress, Done done)
{
    HandedCopy q{ticket, sourceNative, destNative, bounds, context, std::move(progress), std::move(done)};
    // Only one copy runs at a time; later ones wait in queue_ and start in the order handed over.
    if (busy())
        queue_.append(std::move(q));
    else
        start(std::move(q));
}

void FakeFileCopier::cancel()
{
    // Only a running copy is marked; its next step ends it with ECANCELED.
    cancelled_ = busy_;
    // Copies that never started end untouched.
    answerCancelled(queue_, &timers_);
}

void FakeFileCopier::start(HandedCopy q)
{
    const QString sourceNative = q.source;
    // The index into calls is fixed before any step, so later steps and end find this entry while
    // more calls are appended.
    const int callIndex = int(calls.size());
    calls.append({q.source, q.dest, {}, {}, q.bounds});
    ticket_ = q.ticket;
    context_ = q.context;
    progress_ = std::move(q.progress);
    done_ = std::move(q.done);
    busy_ = true;
    cancelled_ = false;

    QByteArray data;
    uint64_t total = 0;
    // A source scripted to fail is not read; its size alone sets the totals for the reports before
    // the failure.
    if (!failures_.contains(sourceNative)) {
        QFile in(sourceNative);
        if (!in.open(QIODevice::ReadOnly)) {
            // An unreadable source ends the call on a later event-loop pass with ENOENT and no
            // report.
            QTimer::singleShot(0, &timers_, [this, callIndex] {
                end(callIndex, {false, ENOENT, QStringLiteral("The source file is gone.")});
            });
            return;
        }
        data = in.readAll();
        total = uint64_t(data.size());
    } else {
        total = uint64_t(QFile(sourceNative).size());
    }
    QTimer::singleShot(0, &timers_, [this, callIndex, data, total] { step(callIndex, 0, data, total); });
}

void FakeFileCopier::step(int callIndex, int report, QByteArray data, uint64_t total)
{
    Call& call = calls[callIndex];
    const auto failure = failures_.constFind(call.source);
    // An empty file gets one report, a non-empty one reports 0 to steps. E.g. steps 4, total 1000:
    // reports 0..4 give 0, 250, 500, 750 and 1000 bytes, and pass 5 finishes.
    const int reports = total == 0 ? 1 : steps + 1;
    // Cancellation is checked first, so it wins over a scheduled failure.
    if (cancelled_)
        return end(callIndex, {false, ECANCELED, QStringLiteral("The copy was stopped.")});
    // A failure after n reports fires at pass n before that report goes out; an afterReports
    // beyond the last report fails at the finishing pass instead.
    if (failure != failures_.cend() && report == failure->afterReports)
        return end(callIndex, {false, failure->error, failure->reason});
    if (report == reports) {
        if (failure != failures_.cend())
            return end(callIndex, {false, failure->error, failure->reason});
        // A deferred copy ends as a success with nothing written; its data waits in pending_ for
        // commitPending.
        if (deferCommits) {
            pending_.append({callIndex, ticket_, call.source, call.dest, data});
            return end(callIndex, {});
        }
        return end(callIndex, write(call.dest, data));
    }
    const uint64_t done = total == 0 ? 0 : total * uint64_t(report) / uint64_t(steps);
    call.reports.append({total, done});
    // Reports reach the caller only while its context object still exists.
    if (context_ && progress_)
        progress_(ticket_, total, done);
    // The action runs after the report is delivered and before the next pass is scheduled.
    if (auto action = actions_.constFind({callIndex, report}); action != actions_.cend())
        (*action)();
    next([this, callIndex, report, data, total] { step(callIndex, report + 1, data, total); });
}

void FakeFileCopier::end(int callIndex, const Result& r)
{
    calls[callIndex].result = r;
    busy_ = false;
    // done_ is emptied before the call, so a copy the callback hands over can set its own callback
    // without it being cleared afterwards.
    if (context_ && done_)
        std::exchange(done_, {})(ticket_, r);
    // The next copy starts after its caller has heard of this one, as a worker's would.
    if (!queue_.isEmpty())
        next([this] {
            // Rechecked because a copy handed over from the done callback may already have
            // started.
            if (!busy_ && !queue_.isEmpty())
                start(queue_.takeFirst());
        });
}

FileCopier::Result FakeFileCopier::write(const QString& dest, const QByteArray& data)
{
    QSaveFile out(dest);
    // QSaveFile replaces the destination only on commit, so a failed write leaves the old file;
    // every failure returns the same access-denied result.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return {false, EACCES, QStringLiteral("The destination folder cannot be written: access is denied.")};
    return {};
}

void FakeFileCopier::commitPending(QObject* context, Committed done)
{
    ++finishCalls;
    if (onFinish)
        onFinish();
    QPointer<QObject> told(context);
    // The context is held as a guarded pointer, so a commit held by a stall can still tell whether
    // its caller is gone.
    auto commit = [this, told, hadContext = context != nullptr, done = std::move(done)] {
        QList<Late> late;
        for (const Pending& p : std::exchange(pending_, {})) {
            const Failure* f = nullptr;
            // A failure set for this call wins over one set for its source.
            if (auto byCall = callCommitFailures_.constFind(p.call); byCall != callCommitFailures_.cend())
                f = &*byCall;
            else if (auto bySource = commitFailures_.constFind(p.source); bySource != commitFailures_.cend())
                f = &*bySource;
            if (f) {
                late.append({p.ticket, p.source, p.dest, {false, f->error, f->reason}});
                continue;
            }
            const Result r = write(p.dest, p.data);
            if (!r.ok)
                late.append({p.ticket, p.source, p.dest, r});
        }
        // Pending copies are written or failed even when nobody is told; results go only to a
        // context that was given and still exists.
        if (!hadContext || !told)
            return;
        // Delivery comes on a later event-loop pass and is dropped if the context dies first; done
        // receives only the copies that failed.
        QTimer::singleShot(0, told, [done, late] {
            if (done)
                done(late);
        });
    };
    if (stalled_)
        heldCommits_.append(std::move(commit));
    else
        commit();
}

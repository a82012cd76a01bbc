#pragma once
#include "platform/filecopier.h"
#include "support/handedcopy.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// Copies with QFile in a few steps, one step per pass of the event loop like the real
// copier, reporting rising byte counts; records every call; fails on request.
class FakeFileCopier : public FileCopier {
public:
    struct Call {
        QString source, dest;
        QList<QPair<uint64_t, uint64_t>> reports;  // (total, transferred) as handed to the routine
        Result result;
        Bounds bounds;  // as handed over; the fake copies without them
    };

    // Copies of the given source fail with this failure after that many reports;
    // the destination is left as it was.
    void failFor(const QString& source, int error, const QString& reason, int afterReports = 0);
    void succeedFor(const QString& source) { failures_.remove(source); }
    // Runs action right after the given report (0 = the first) of the given call (0 = the first).
    void onReport(int call, int report, std::function<void()> action);

    // Copies of the given source succeed, but their commit fails.
    void failCommitFor(const QString& source, int error, const QString& reason);
    // The same for the given call (0 = the first) only.
    void failCommitOfCall(int call, int error, const QString& reason);

    int steps = 4;  // reports after the first, for a non-empty file
    // Like the real copier: a copy reaches its name only when the commits are asked for.
    bool deferCommits = false;
    QList<Call> calls;
    int finishCalls = 0;  // commitPending() calls
    QStringList clearedFolders;  // clearLeftovers() calls, in order
    std::function<void()> onFinish;  // runs at the start of every commitPending()

    // A stalled drive: the copy in hand makes no further step, and no commit lands,
    // until resume().
    void stall() { stalled_ = true; }
    void resume();

    // Whether a copy is still going or waits its turn (it goes on when its caller has gone).
    bool busy() const { return busy_ || !queue_.isEmpty(); }
    // Copies handed over that wait for the one going.
    int queued() const { return int(queue_.size()); }
    // Lets events run until no copy is going.
    void waitIdle();

    void cancel() override;
    void commitPending(QObject* context, Committed done) override;
    void clearLeftovers(const QString& folderNative) override { clearedFolders << folderNative; }

protected:
    void enqueue(Ticket ticket, const QString& sourceNative, const QString& destNative, const Bounds& bounds,
                 QObject* context, Progress progress, Done done) override;

private:
    void start(HandedCopy q);
    void step(int callIndex, int report, QByteArray data, uint64_t total);
    void next(std::function<void()> step);
    void end(int callIndex, const Result& r);
    static Result write(const QString& dest, const QByteArray& data);
    struct Failure {
        int error = 0;
        QString reason;
        int afterReports = 0;
    };
    QMap<QString, Failure> failures_;
    QMap<QString, Failure> commitFailures_;
    QMap<int, Failure> callCommitFailures_;
    struct Pending {
        int call = 0;
        Ticket ticket;
        QString source, dest;
        QByteArray data;
    };
    QList<Pending> pending_;
    QMap<QPair<int, int>, std::function<void()>> actions_;

    QObject timers_;
    QList<HandedCopy> queue_;  // handed over while another copy goes; started in order
    Ticket ticket_;  // the copy going
    QPointer<QObject> context_;
    Progress progress_;
    Done done_;
    bool busy_ = false;
    bool cancelled_ = false;
    bool stalled_ = false;
    std::function<void()> held_;  // the step a stall holds back
    QList<std::function<void()>> heldCommits_;
};

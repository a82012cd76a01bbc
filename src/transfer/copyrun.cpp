#include "transfer/copyrun.h"

#include "app/showntext.h"
#include "platform/volumes.h"
#include "transfer/modcopy.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cerrno>

namespace {
// Whatever the copier said, a failure is told in words.
QString reasonOf(const FileCopier::Result& r)
{
    return r.reason.isEmpty() ? QStringLiteral("The file could not be copied.") : r.reason;
}
}

namespace {
// How often a run looks whether its drive still answers.
constexpr int kStallCheckMs = 250;
}

CopyRun::CopyRun(const CopyRunSetup& setup, QObject* parent) : QObject(parent), setup_(setup)
{
    stallWatch_.setInterval(kStallCheckMs);
    connect(&stallWatch_, &QTimer::timeout, this, &CopyRun::checkStall);
}

CopyRun::~CopyRun()
{
    if (!handedOver_.isEmpty())
        setup_.copier->commitPending(nullptr, {});
}

void CopyRun::post(void (CopyRun::*step)())
{
    QTimer::singleShot(0, this, [this, step] {
        if (!abandoned_)
            (this->*step)();
    });
}

void CopyRun::start()
{
    if (windowGone())
        return;
    running_ = true;
    abandoned_ = false;
    stalled_ = false;
    sinceHeard_.start();
    stallWatch_.start();
    count_ = setup_.view->entryCount();
    index_ = 0;
    tried_ = 0;
    failures_.clear();
    handedOver_.clear();
    stoppedBecause_.clear();
    setup_.view->begin(count_);
    nextFile();
}

void CopyRun::nextFile()
{
    if (windowGone())
        return settle([this] { end(); });
    if (index_ >= count_)
        return complete();
    if (setup_.flags->stopRequested)
        return settle([this] { stopPath(); });
    tried_ = index_ + 1;
    setup_.view->startFile(index_, QStringLiteral("Copying: ") + shownText(setup_.view->entry(index_)));
    post(&CopyRun::copyFile);
}

void CopyRun::copyFile()
{
    if (windowGone())
        return settle([this] { end(); });
    CopyRunView& view = *setup_.view;
    const QString entry = view.entry(index_);
    const QString destLetter = destinationFor(view.destinationFolder(), entry);
    const QString destNative = setup_.volumes->toNative(destLetter);
    const QString sourceNative = view.entryNative(index_);
    if (destNative.isEmpty() || sourceNative.isEmpty()) {
        // A letter that no longer maps: the drive has gone.
        const QString reason = destNative.isEmpty() ? QStringLiteral("The destination drive cannot be found.")
                                                    : QStringLiteral("The source drive cannot be found.");
        failures_.append({index_, {entry, ENODEV, reason}});
        if (setup_.stopOnStepFailure)
            stoppedBecause_ = reason;
        return fileFinished();
    }
    // Whatever lies on a removable drive is reached without leaving it.
    const FileCopier::Bounds bounds{setup_.volumes->removableRootOf(entry), setup_.volumes->removableRootOf(destLetter)};
    copying_ = true;
    const int index = index_;
    setup_.copier->copy(
        sourceNative, destNative, bounds, this,
        [this](uint64_t total, uint64_t done) {
            if (abandoned_)
                return;
            heard();
            if (!windowGone())
                CopyProgress(total, done, setup_.view);
        },
        [this, index, entry, sourceNative, destNative](const FileCopier::Result& r) {
            copying_ = false;
            if (abandoned_)
                return;
            heard();
            if (r.ok)
                handedOver_.append({index, entry, sourceNative, destNative});
            else
                failures_.append({index, {entry, r.error, reasonOf(r)}});
            if (windowGone())
                return settle([this] { end(); });
            fileFinished();
        });
}

void CopyRun::fileFinished()
{
    auto told = [this] {
        if (windowGone())
            return end();
        setup_.view->fileDone(index_ + 1, count_,
                              QStringLiteral("Overall progress: ") + QString::number(OverallPercent(index_ + 1, count_))
                                  + QStringLiteral("% Complete"));
        post(&CopyRun::afterFile);
    };
    // The last file of the run is not done before it is on the drive.
    if (index_ == count_ - 1 || !stoppedBecause_.isEmpty())
        return settle(told);
    told();
}

void CopyRun::afterFile()
{
    if (windowGone())
        return settle([this] { end(); });
    ++index_;
    if (!stoppedBecause_.isEmpty() || index_ >= count_)
        return complete();
    nextFile();
}

void CopyRun::complete()
{
    settle([this] {
        if (windowGone())
            return end();
        WizardFlags& flags = *setup_.flags;
        // A stop asked for during the last file: a confirmed exit still leaves, and a
        // plain stop must not linger to end the next run at its first file.
        if (flags.stopRequested && flags.exitConfirmed == 1) {
            setup_.view->leave();
            return end();
        }
        flags.stopRequested = false;
        QList<CopyFailure> report;
        for (const Failed& f : failures_)
            report.append(f.failure);
        const int lastError = report.isEmpty() ? 0 : report.last().error;
        const int copied = qMax(0, tried_ - int(report.size()));
        const QString text =
            report.isEmpty() && stoppedBecause_.isEmpty() ? QString() : copyErrorText(report, stoppedBecause_);
        setup_.view->completed(QString::number(lastError), text, count_ - copied, count_);
        end();
    });
}

void CopyRun::stopPath()
{
    if (windowGone())
        return end();
    if (setup_.flags->exitConfirmed == 1) {
        setup_.view->leave();
        return end();
    }
    setup_.flags->stopRequested = false;
    setup_.view->stopped();
    end();
}

void CopyRun::end()
{
    running_ = false;
    stallWatch_.stop();
    if (stalled_ && !windowGone())
        setup_.view->setStalled(false);
    stalled_ = false;
    emit ended();
}

void CopyRun::heard()
{
    sinceHeard_.restart();
    if (!stalled_)
        return;
    stalled_ = false;
    if (!windowGone())
        setup_.view->setStalled(false);
}

void CopyRun::checkStall()
{
    if (!running_ || windowGone())
        return;
    if (!stalled_ && sinceHeard_.elapsed() >= setup_.stallAfterMs) {
        stalled_ = true;
        setup_.view->setStalled(true);
    }
    if (stalled_ && setup_.flags->stopRequested)
        abandon();
}

void CopyRun::abandon()
{
    abandoned_ = true;
    stalled_ = false;
    setup_.view->setStalled(false);
    if (copying_)
        setup_.copier->cancel();
    if (!handedOver_.isEmpty()) {
        setup_.copier->commitPending(nullptr, {});
        handedOver_.clear();
    }
    stopPath();
}

void CopyRun::settle(std::function<void()> then)
{
    if (handedOver_.isEmpty())
        return then();
    setup_.copier->commitPending(this, [this, then = std::move(then)](const QList<FileCopier::Late>& late) {
        if (abandoned_)
            return;
        heard();
        recordLate(late);
        then();
    });
}

void CopyRun::recordLate(const QList<FileCopier::Late>& late)
{
    qsizetype from = 0;
    for (const FileCopier::Late& l : late) {
        qsizetype at = from;
        while (at < handedOver_.size()
               && (handedOver_[at].source != l.sourceNative || handedOver_[at].dest != l.destNative))
            ++at;
        const QString reason = reasonOf(l.result);
        if (at < handedOver_.size()) {
            failures_.append({handedOver_[at].index, {handedOver_[at].entry, l.result.error, reason}});
            from = at + 1;
        } else {
            failures_.append({count_, {l.sourceNative, l.result.error, reason}});
        }
    }
    handedOver_.clear();
    std::stable_sort(failures_.begin(), failures_.end(),
                     [](const Failed& a, const Failed& b) { return a.index < b.index; });
}

void startcopys(const CopyRunSetup& setup)
{
    CopyRun run(setup);
    QEventLoop loop;
    QObject::connect(&run, &CopyRun::ended, &loop, &QEventLoop::quit);
    run.start();
    if (run.running())
        loop.exec();
}

/*
 * Copies the list to the destination folder as a state machine driven by the copier's callbacks.
 * Files are handed to a FileCopier up to kHandAhead ahead of the file being shown, and each is
 * taken in list order once its answer arrives. Successful copies wait in handedOver_ until a
 * Settling step commits them and collects late failures. Halting cancels what is in flight and
 * waits for the last answer before onward() picks the next step from then_; Abandoned gives up at
 * once when the drive has stalled and a stop was asked. startcopys runs each run in a nested event
 * loop until it emits ended.
 */
#include "transfer/copyrun.h"

#include "app/showntext.h"
#include "platform/letterpath.h"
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
// Files handed to the copier ahead of their turn: enough that it never waits on the
// window between small files, few enough that giving them up costs nothing.
constexpr int kHandAhead = 16;
}

CopyRun::CopyRun(const CopyRunSetup& setup, QObject* parent) : QObject(parent), setup_(setup)
{
    stallWatch_.setInterval(kStallCheckMs);
    connect(&stallWatch_, &QTimer::timeout, this, &CopyRun::checkStall);
}

CopyRun::~CopyRun()
{
    // Copies that were handed over but never settled are still committed, with no callback to hear
    // their late results.
    if (!handedOver_.isEmpty())
        setup_.copier->commitPending(nullptr, {});
}

void CopyRun::start()
{
    // When the window is gone, the run never starts, so startcopys skips its loop.
    if (windowGone())
        return;
    state_ = State::Copying;
    stalled_ = false;
    sinceHeard_.start();
    stallWatch_.start();
    count_ = setup_.view->entryCount();
    index_ = 0;
    tried_ = 0;
    awaiting_.reset();
    ahead_.clear();
    failures_.clear();
    handedOver_.clear();
    listNames_.clear();
    storedNames_.clear();
    takenByRenames_.clear();
    renamed_.clear();
    // Every entry's name, case-folded, is reserved here, so storedName never gives a renamed file
    // a name that another entry will use.
    for (int i = 0; i < count_; ++i)
        listNames_.insert(LetterPath::fileNameOf(setup_.view->entry(i)).toCaseFolded());
    stoppedBecause_.clear();
    setup_.view->begin(count_);
    nextFile();
}

void CopyRun::enter(State state, Then then)
{
    state_ = state;
    then_ = then;
    switch (state) {
    case State::Idle:
    case State::Copying: return;
    case State::Halting:
        // The run waits for inFlight_ to reach 0; arrived() calls onward() on the last answer.
        if (inFlight_ == 0)
            return onward();
        // The last answer goes onward().
        return setup_.copier->cancel();
    case State::Settling:
        if (handedOver_.isEmpty())
            return onward();
        // committed() records the late failures and then calls onward().
        return setup_.copier->commitPending(this, [this](const QList<FileCopier::Late>& late) { committed(late); });
    case State::Abandoned:
        stalled_ = false;
        setup_.view->setStalled(false);
        // Abandoning waits for no answer: in-flight copies are cancelled, pending ones are
        // committed unheard, and the stop is told at once.
        if (inFlight_ > 0)
            setup_.copier->cancel();
        if (!handedOver_.isEmpty()) {
            setup_.copier->commitPending(nullptr, {});
            handedOver_.clear();
        }
        return stopPath();
    case State::Ended:
        stallWatch_.stop();
        if (stalled_ && !windowGone())
            setup_.view->setStalled(false);
        stalled_ = false;
        emit ended();
        return;
    }
}

void CopyRun::onward()
{
    if (state_ == State::Halting) {
        discardAhead();
        // A halt for any other step first settles, keeping the same then_. A halt for Turn
        // restarts the current file's turn with nothing ahead, so it and the files after it are
        // mapped and handed over afresh.
        if (then_ != Then::Turn)
            return enter(State::Settling, then_);
        enter(State::Copying);
        return turn();
    }
    switch (then_) {
    case Then::FileDone: enter(State::Copying); return passFile();
    case Then::Complete: return report();
    case Then::Stop: return stopPath();
    case Then::Turn:
    case Then::End: return enter(State::Ended);
    }
}

void CopyRun::nextFile()
{
    if (windowGone())
        return endWithWindow();
    // An empty list settles with nothing handed over, which goes straight to report().
    if (index_ >= count_)
        return enter(State::Settling, Then::Complete);
    if (setup_.flags->stopRequested)
        return enter(State::Halting, Then::Stop);
    // tried_ counts the files whose turn has come; at index 3 it is 4.
    tried_ = index_ + 1;
    setup_.view->startFile(index_, QStringLiteral("Copying: ") + shownText(setup_.view->entry(index_)));
    turn();
}

void CopyRun::turn()
{
    if (windowGone())
        return endWithWindow();
    const Mapping m = mapping(index_);
    if (ahead_.isEmpty()) {
        if (!m.failure.isEmpty()) {
            // A letter that no longer maps: the drive has gone.
            failures_.append({index_, {m.entry, ENODEV, m.failure}});
            if (setup_.stopOnStepFailure)
                stoppedBecause_ = m.failure;
            return fileFinished();
        }
        handOver(index_, m);
    } else {
        // ahead_[k] is always file index_+k, because topUp hands over contiguous files and take()
        // removes the front.
        const HandedOver& first = ahead_.first().copy;
        // The file now maps to another source or destination than when it was handed over, so the
        // copies made ahead went to the old places and are given up and redone.
        if (!m.failure.isEmpty() || m.source != first.source || m.dest != first.dest)
            return enter(State::Halting, Then::Turn);
    }
    topUp();
    const FileCopier::Ticket ticket = ahead_.first().copy.ticket;
    awaiting_ = ticket;
    if (ahead_.first().arrived) {
        // Taking is deferred to the event loop so that a series of already-arrived files does not
        // nest take, fileFinished, nextFile and turn calls. The check drops the take if a halt or
        // another turn came first.
        QTimer::singleShot(0, this, [this, ticket] {
            if (state_ == State::Copying && awaiting_ == ticket) {
                awaiting_.reset();
                take();
            }
        });
    }
}

QString CopyRun::storedName(const QString& folder, const QString& name)
{
    // The key joins folder and name with a backslash. Caching it makes one file keep the same
    // stored name for the whole run, including a retried turn.
    const QString key = folder + QLatin1Char('\\') + name;
    if (const auto known = storedNames_.constFind(key); known != storedNames_.cend())
        return *known;
    const QString safe = setup_.volumes->storableName(LetterPath(folder).rootText(), name);
    QString chosen = safe;
    if (safe != name) {
        // The drive does not tell names apart by case. A name of the list, or one given to
        // another renamed file, belongs to that file: this one is numbered instead.
        auto taken = [&](const QString& n) {
            return listNames_.contains(n.toCaseFolded())
                   || takenByRenames_.contains((folder + QLatin1Char('\\') + n).toCaseFolded());
        };
        // For example, when safe is taken, numberedName gives the candidates for 2, 3 and so on
        // until one is free.
        for (int n = 2; taken(chosen); ++n)
            chosen = numberedName(safe, n);
        // Only renamed names are reserved; a name left unchanged is already in listNames_.
        takenByRenames_.insert((folder + QLatin1Char('\\') + chosen).toCaseFolded());
    }
    storedNames_.insert(key, chosen);
    return chosen;
}

CopyRun::Mapping CopyRun::mapping(int i)
{
    const CopyRunView& view = *setup_.view;
    Mapping m;
    m.entry = view.entry(i);
    const QString folder = view.destinationFolder();
    const QString name = LetterPath::fileNameOf(m.entry);
    const QString stored = storedName(folder, name);
    if (stored != name)
        m.renamedTo = stored;
    const QString destLetter = destinationFor(folder, stored);
    m.dest = setup_.volumes->toNative(destLetter);
    m.source = view.entryNative(i);
    // The destination is checked first, so when both drives are gone the destination message is
    // the one given.
    if (m.dest.isEmpty())
        m.failure = QStringLiteral("The destination drive cannot be found.");
    else if (m.source.isEmpty())
        m.failure = QStringLiteral("The source drive cannot be found.");
    // Whatever lies on a removable drive is reached without leaving it.
    m.bounds = {setup_.volumes->removableRootOf(m.entry), setup_.volumes->removableRootOf(destLetter)};
    return m;
}

void CopyRun::handOver(int i, const Mapping& m)
{
    // A file handed over again after a Turn replaces or drops its earlier rename.
    if (m.renamedTo.isEmpty())
        renamed_.remove(i);
    else
        renamed_.insert(i, {m.entry, m.renamedTo});
    // inFlight_ counts every copy whose answer has not come, cancelled ones included, so Halting
    // knows when the last has answered.
    ++inFlight_;
    const FileCopier::Ticket ticket = setup_.copier->copy(
        m.source, m.dest, m.bounds, this,
        [this](FileCopier::Ticket t, uint64_t total, uint64_t done) { progressed(t, total, done); },
        [this](FileCopier::Ticket t, const FileCopier::Result& r) { arrived(t, r); });
    ahead_.append({{i, ticket, m.entry, m.source, m.dest}, false, {}});
}

void CopyRun::topUp()
{
    // For example, at index_ 10 with 3 copies ahead, files 13 through 25 may be handed over. No
    // more are handed over once a stop is asked.
    for (int next = index_ + int(ahead_.size());
         next < count_ && next < index_ + kHandAhead && !setup_.flags->stopRequested; ++next) {
        const Mapping m = mapping(next);
        if (!m.failure.isEmpty())
            break;  // tried again at its turn
        handOver(next, m);
    }
}

void CopyRun::progressed(FileCopier::Ticket ticket, uint64_t total, uint64_t done)
{
    if (deaf())
        return;
    heard();
    // Only the awaited file's progress is shown, though every callback counts as hearing from the
    // drive.
    if (awaiting_ == ticket && !windowGone())
        CopyProgress(total, done, setup_.view);
}

void CopyRun::arrived(FileCopier::Ticket ticket, const FileCopier::Result& r)
{
    // The count is lowered before any early return so it stays true even for answers that are
    // ignored.
    --inFlight_;
    if (deaf())
        return;
    heard();
    // While halting, answers only count down; the results of copies that arrived earlier are kept
    // by discardAhead.
    if (state_ == State::Halting) {
        if (inFlight_ == 0)
            onward();
        return;
    }
    for (Ahead& a : ahead_) {
        if (a.copy.ticket == ticket) {
            a.arrived = true;
            a.result = r;
            break;
        }
    }
    if (awaiting_ == ticket) {
        awaiting_.reset();
        take();
    }
}

void CopyRun::committed(const QList<FileCopier::Late>& late)
{
    // A commit answer that comes after the run has left Settling is ignored.
    if (state_ != State::Settling)
        return;
    heard();
    recordLate(late);
    onward();
}

void CopyRun::take()
{
    const Ahead a = ahead_.takeFirst();
    // A successful copy is not yet done: it waits for the commit, which may still bring a late
    // failure.
    if (a.result.ok)
        handedOver_.append(a.copy);
    else
        failures_.append({a.copy.index, {a.copy.entry, a.result.error, reasonOf(a.result)}});
    if (windowGone())
        return endWithWindow();
    fileFinished();
}

void CopyRun::discardAhead()
{
    // Copies that were done before they were given up are on their way to the drive all
    // the same: they are committed with the rest.
    for (const Ahead& a : std::as_const(ahead_)) {
        if (a.arrived && a.result.ok)
            handedOver_.append(a.copy);
    }
    ahead_.clear();
    awaiting_.reset();
}

void CopyRun::fileFinished()
{
    // The last file of the run is not done before it is on the drive.
    if (index_ == count_ - 1 || !stoppedBecause_.isEmpty())
        return enter(State::Settling, Then::FileDone);
    // A middle file passes without waiting for the drive; its commit waits in handedOver_ for a
    // later settle.
    passFile();
}

void CopyRun::passFile()
{
    if (windowGone())
        return endWithWindow();
    setup_.view->fileDone(index_ + 1, count_,
                          QStringLiteral("Overall progress: ") + QString::number(OverallPercent(index_ + 1, count_))
                              + QStringLiteral("% Complete"));
    ++index_;
    if (!stoppedBecause_.isEmpty() || index_ >= count_)
        return enter(State::Settling, Then::Complete);
    nextFile();
}

void CopyRun::report()
{
    if (windowGone())
        return enter(State::Ended);
    WizardFlags& flags = *setup_.flags;
    // A stop asked for during the last file: a confirmed exit still leaves, and a
    // plain stop must not linger to end the next run at its first file.
    if (flags.stopRequested && flags.exitConfirmed) {
        setup_.view->leave();
        return enter(State::Ended);
    }
    flags.stopRequested = false;
    QList<CopyFailure> listed;
    QSet<int> failed;
    for (const Failed& f : failures_) {
        listed.append(f.failure);
        // Late failures with no index have no place in the list, so they are not in failed.
        if (f.index)
            failed.insert(*f.index);
    }
    // A file copied ahead of a turn it never got is not one of the tried.
    const int failedTried = int(std::count_if(failures_.cbegin(), failures_.cend(),
                                              [this](const Failed& f) { return !f.index || *f.index < tried_; }));
    // For example, with tried_ 4 and failures at index 1, at index 6 (handed ahead, never its
    // turn) and one with no index, failedTried is 2 and copied is 2. qMax keeps copied at 0 when
    // unindexed failures outnumber the tried files.
    const int copied = qMax(0, tried_ - failedTried);
    QList<RenamedFile> renamed;
    for (auto r = renamed_.cbegin(); r != renamed_.cend(); ++r) {
        // Renames are listed only for files whose turn came and that did not fail.
        if (r.key() < tried_ && !failed.contains(r.key()))
            renamed.append(r.value());
    }
    setup_.view->completed(runReport(listed, stoppedBecause_, renamed), count_ - copied, count_);
    enter(State::Ended);
}

void CopyRun::stopPath()
{
    if (windowGone())
        return enter(State::Ended);
    if (setup_.flags->exitConfirmed) {
        setup_.view->leave();
        return enter(State::Ended);
    }
    // The stop is cleared so it does not end the next run at its first file.
    setup_.flags->stopRequested = false;
    setup_.view->stopped();
    enter(State::Ended);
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
    if (!running() || windowGone())
        return;
    // The stall is told once, and cleared by heard() when the copier speaks again.
    if (!stalled_ && sinceHeard_.elapsed() >= setup_.stallAfterMs) {
        stalled_ = true;
        setup_.view->setStalled(true);
    }
    // A stalled run with a stop requested is abandoned rather than waiting for answers that may
    // never come.
    if (stalled_ && setup_.flags->stopRequested)
        enter(State::Abandoned);
}

void CopyRun::recordLate(const QList<FileCopier::Late>& late)
{
    for (const FileCopier::Late& l : late) {
        // A late result is matched to its file by the copier's ticket.
        const auto at = std::find_if(handedOver_.cbegin(), handedOver_.cend(),
                                     [&](const HandedOver& h) { return h.ticket == l.ticket; });
        const QString reason = reasonOf(l.result);
        if (at != handedOver_.cend())
            failures_.append({at->index, {at->entry, l.result.error, reason}});
        else
            failures_.append({std::nullopt, {l.sourceNative, l.result.error, reason}});
    }
    handedOver_.clear();
    // Those this run did not hand over go last.
    std::stable_sort(failures_.begin(), failures_.end(),
                     [](const Failed& a, const Failed& b) { return a.index && (!b.index || *a.index < *b.index); });
}

void startcopys(const CopyRunSetup& setup)
{
    CopyRun run(setup);
    QEventLoop loop;
    QObject::connect(&run, &CopyRun::ended, &loop, &QEventLoop::quit);
    run.start();
    // A quit() sent before exec() does not end a later loop, so a run that already ended inside
    // start() must not enter it.
    if (run.running())
        loop.exec();
}

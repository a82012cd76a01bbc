#pragma once
#include "platform/filecopier.h"
#include "transfer/copyrunview.h"
#include "transfer/modcopy.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <optional>

class Volumes;

// The fields of a copy wizard that steer the end of a run.
struct WizardFlags {
    bool exitConfirmed = false;  // leaving is confirmed: the close handler asks nothing
    bool stopRequested = false;  // read by the run before each file
};

struct CopyRunSetup {
    CopyRunView* view = nullptr;
    QPointer<QObject> window;  // the run touches nothing once this is gone
    WizardFlags* flags = nullptr;  // owned by window
    FileCopier* copier = nullptr;
    Volumes* volumes = nullptr;
    // Upload: a failure of the run's own steps ends the run.
    bool stopOnStepFailure = false;
    // How long the drive may go without a word before the run counts as stalled.
    int stallAfterMs = 5000;
};

// One copy run over the whole list, one file after the other. It is driven by the
// copier's answers, so the window's events run between any two of its steps and it
// never waits itself. The copier is handed the next few files ahead, so it goes from
// file to file without waiting on the window; the window still takes each file in
// turn (selects it, shows its progress, reads the wizard's flags before it), and a
// file whose drive went or changed since it was handed over is handed over afresh at
// its turn. Whichever way the run ends, the copies it handed over are committed first
// - except that a stop asked for while the drive does not answer takes effect at
// once: the files in hand are given up (the copier removes what it wrote once the
// drive answers or is gone) and the copies handed over commit on their own.
class CopyRun : public QObject {
    Q_OBJECT
public:
    explicit CopyRun(const CopyRunSetup& setup, QObject* parent = nullptr);
    // A copy still in progress goes on, and what was handed over is committed, unseen.
    ~CopyRun() override;

    // Returns at once; ended() follows.
    void start();
    // From start() until ended().
    bool running() const { return state_ != State::Idle && state_ != State::Ended; }

signals:
    // Completed, stopped, left, or its window has gone.
    void ended();

private:
    enum class State {
        Idle,  // not started yet
        Copying,  // files are handed over ahead and taken in turn
        Halting,  // the copies in hand are given up: waits until the copier has answered each
        Settling,  // waits until the copies handed over are committed
        Abandoned,  // a stop while the drive did not answer: the copier is no longer heard
        Ended,
    };
    // What follows once the run has halted or settled.
    enum class Then {
        Turn,  // the current file's turn, handed over afresh (halting only)
        FileDone,  // the current file is passed (settling only)
        Complete,  // the completion path
        Stop,  // the stop path
        End,  // the window has gone: end, telling nobody
    };

    struct Mapping {
        QString entry, source, dest;
        QString renamedTo;  // the name on the drive when it is not the entry's own
        FileCopier::Bounds bounds;
        QString failure;  // why the file cannot be copied now; empty when it can
    };
    struct HandedOver {
        int index;
        FileCopier::Ticket ticket;
        QString entry, source, dest;
    };
    // A file handed to the copier ahead of its turn.
    struct Ahead {
        HandedOver copy;
        bool arrived = false;
        FileCopier::Result result;
    };

    // The one place the state changes, with what entering each state does.
    void enter(State state, Then then = Then::End);
    // A halt or a settle is over: what then_ says follows.
    void onward();

    void nextFile();
    // The current file's turn: it is handed over (again) if need be, then awaited.
    void turn();
    Mapping mapping(int i);
    // The name a file called name gets in folder: its own where the drive takes it, else
    // the drive's safe name, numbered when that is another file's of this run. The same
    // answer for the whole run.
    QString storedName(const QString& folder, const QString& name);
    void handOver(int i, const Mapping& m);
    void topUp();
    void progressed(FileCopier::Ticket ticket, uint64_t total, uint64_t done);
    void arrived(FileCopier::Ticket ticket, const FileCopier::Result& r);
    void committed(const QList<FileCopier::Late>& late);
    void take();
    void fileFinished();
    // The file is on the page's record: the next one, or the end of the list.
    void passFile();
    void report();
    void stopPath();
    void discardAhead();
    // Whatever the state, once the window has gone: halt, settle, end.
    void endWithWindow() { enter(State::Halting, Then::End); }
    // News from the drive: data moved, a file ended, commits landed.
    void heard();
    void checkStall();
    // Answers that come while abandoned or after the end are nobody's business.
    bool deaf() const { return state_ == State::Abandoned || state_ == State::Ended; }
    void recordLate(const QList<FileCopier::Late>& late);
    bool windowGone() const { return setup_.window.isNull(); }

    struct Failed {
        std::optional<int> index;  // none: a copy this run did not hand over
        CopyFailure failure;
    };

    CopyRunSetup setup_;
    State state_ = State::Idle;
    Then then_ = Then::End;  // while halting or settling
    QTimer stallWatch_;
    QElapsedTimer sinceHeard_;
    bool stalled_ = false;  // the drive's silence as the page shows it, in any state
    int count_ = 0;
    int index_ = 0;  // the file whose turn it is
    int tried_ = 0;
    int inFlight_ = 0;  // handed over, no answer yet
    std::optional<FileCopier::Ticket> awaiting_;  // the copy whose answer the turn waits for
    QList<Ahead> ahead_;  // from index_ on, in order
    QList<Failed> failures_;
    QSet<QString> listNames_;  // the entries' own names, case-folded
    QHash<QString, QString> storedNames_;  // folder + '\\' + name -> storedName()
    QSet<QString> takenByRenames_;  // folder + '\\' + safe name, case-folded
    QMap<int, RenamedFile> renamed_;
    QList<HandedOver> handedOver_;
    QString stoppedBecause_;
};

// One copy run over the whole list (startcopys). Returns when the run has ended and
// every file it copied is committed to the drive; the window's events run meanwhile.
void startcopys(const CopyRunSetup& setup);

#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QObject;

// Copies files one after the other, off the calling thread. The destination appears only
// as a complete, flushed copy.
class FileCopier {
public:
    // Names one copy handed over: every answer about that copy carries it. Tickets of one
    // copier never repeat.
    struct Ticket {
        uint64_t number = 0;
        friend bool operator==(Ticket, Ticket) = default;
    };

    struct Result {
        bool ok = true;
        int error = 0;  // errno-style code of the failure, 0 on success
        QString reason;  // the failure in plain words, empty on success
    };

    // A copy that reported done but whose commit to its name failed.
    struct Late {
        Ticket ticket;
        QString sourceNative, destNative;
        Result result;
    };

    // Native folders (drive roots) that a copy must not leave; empty: no bound. The
    // source, and the destination's folder, are then reached from their root without
    // following a symbolic link or entering another mounted file system.
    struct Bounds {
        QString sourceRoot, destRoot;
    };

    using Progress = std::function<void(Ticket, uint64_t totalSize, uint64_t transferred)>;
    using Done = std::function<void(Ticket, const Result&)>;
    using Committed = std::function<void(const QList<Late>&)>;

    virtual ~FileCopier() = default;

    // Starts copying and returns at once, with the copy's ticket. progress (now and then,
    // with the file's total size and the bytes copied so far) and done (exactly once: the
    // data is written, or the copy failed), each with that ticket, are called later on the calling thread, from its event loop, and
    // only while context lives; the copy itself goes on either way. A copy handed over
    // while others are in hand waits its turn: copies are made, and answered, in the order
    // they were handed over.
    // The copy may take its name later, in the background: until commitPending() has
    // answered it is not yet safe on the drive. An existing destination is replaced only
    // by a complete copy; a failure leaves no partial file. A symbolic link standing at
    // the destination name is replaced by the copy, never followed.
    Ticket copy(const QString& sourceNative, const QString& destNative, const Bounds& bounds, QObject* context,
                Progress progress, Done done);

    // Gives up every copy in hand, the one in progress and those waiting their turn: each
    // reports done with ECANCELED (unless it was already done) and leaves no file behind.
    virtual void cancel() = 0;

    // Calls done from the event loop, while context lives, once every copy handed over so
    // far is at its name and on the device, with the copies whose commit failed (their
    // destinations keep what they had), each under its ticket. Ask before a run reports completion, and before
    // it ends any other way. A null context commits without anyone to tell.
    virtual void commitPending(QObject* context, Committed done) = 0;

    // Removes, off the calling thread, the temporary files that copies cut short left in
    // the folder (a drive's root) and in the folders right below it: only names this
    // copier makes, never a copy in hand nor anything a user made. Returns at once; a
    // drive that does not answer holds nobody.
    virtual void clearLeftovers(const QString& folderNative) = 0;

    // The same two calls for tools and tests, waiting in a local event loop; a progress
    // routine returning other than 0 cancels the copy.
    using ProgressRoutine = std::function<int(uint64_t totalSize, uint64_t transferred)>;
    Result copyFile(const QString& sourceNative, const QString& destNative, const ProgressRoutine& progress,
                    const Bounds& bounds = {});
    QList<Late> finishPending();

protected:
    // copy() under the ticket it has just handed out.
    virtual void enqueue(Ticket ticket, const QString& sourceNative, const QString& destNative, const Bounds& bounds,
                         QObject* context, Progress progress, Done done) = 0;

private:
    uint64_t lastTicket_ = 0;
};

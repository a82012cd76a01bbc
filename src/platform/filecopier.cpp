/*
 * Hands each copy the next ticket and passes it to the subclass's enqueue. It also turns copy and
 * commitPending into calls that wait for their answer in a local event loop.
 */
#include "platform/filecopier.h"

#include <QEventLoop>
#include <QObject>

FileCopier::Ticket FileCopier::copy(const QString& sourceNative, const QString& destNative, const Bounds& bounds,
                                    QObject* context, Progress progress, Done done)
{
    const Ticket ticket{++lastTicket_};
    enqueue(ticket, sourceNative, destNative, bounds, context, std::move(progress), std::move(done));
    return ticket;
}

FileCopier::Result FileCopier::copyFile(const QString& sourceNative, const QString& destNative,
                                        const ProgressRoutine& progress, const Bounds& bounds)
{
    // The callbacks capture locals by reference; a context that ends with this call keeps them
    // from being called afterwards.
    QObject context;
    QEventLoop loop;
    Result result;
    bool done = false;
    bool cancelled = false;
    copy(
        sourceNative, destNative, bounds, &context,
        [&](Ticket, uint64_t total, uint64_t transferred) {
            // cancelled keeps a second non-zero return from cancelling again. cancel() gives up
            // every copy in hand, not only this one.
            if (progress && progress(total, transferred) != 0 && !cancelled) {
                cancelled = true;
                cancel();
            }
        },
        [&](Ticket, const Result& r) {
            result = r;
            done = true;
            loop.quit();
        });
    // Skips the loop when done was already called during copy().
    if (!done)
        loop.exec();
    return result;
}

QList<FileCopier::Late> FileCopier::finishPending()
{
    QObject context;
    QEventLoop loop;
    QList<Late> late;
    bool done = false;
    commitPending(&context, [&](const QList<Late>& failed) {
        late = failed;
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    return late;
}

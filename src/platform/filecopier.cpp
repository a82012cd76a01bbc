#include "platform/filecopier.h"

#include <QEventLoop>
#include <QObject>

FileCopier::Result FileCopier::copyFile(const QString& sourceNative, const QString& destNative,
                                        const ProgressRoutine& progress, const Bounds& bounds)
{
    QObject context;
    QEventLoop loop;
    Result result;
    bool done = false;
    bool cancelled = false;
    copy(
        sourceNative, destNative, bounds, &context,
        [&](uint64_t total, uint64_t transferred) {
            if (progress && progress(total, transferred) != 0 && !cancelled) {
                cancelled = true;
                cancel();
            }
        },
        [&](const Result& r) {
            result = r;
            done = true;
            loop.quit();
        });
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

/*
 * Times one copy run without a window. HeadlessRun ties the copier, drive map, files and
 * destination into a run, and a local event loop spins until CopyRun::ended records the seconds
 * and quits. A Heartbeat on this thread measures the longest stretch without a pass of events.
 */
#include "copyengine.h"

#include "benchsupport.h"
#include "platform/volumes.h"
#include "support/headlessrun.h"
#include "transfer/copyrun.h"

#include <QEventLoop>
#include <cstdio>

EngineRun engine(FileCopier& copier, Volumes& volumes, const QStringList& files, const QString& destLetter)
{
    HeadlessRun h(copier, volumes, files, destLetter);
    RecordingView& view = h.view;
    CopyRun& copyRun = h.run;

    EngineRun r;
    QEventLoop loop;
    QElapsedTimer clock;
    QObject::connect(&copyRun, &CopyRun::ended, &loop, [&] {
        r.seconds = clock.nsecsElapsed() / 1e9;
        loop.quit();
    });
    bench::Heartbeat heartbeat;
    heartbeat.start();
    clock.start();
    copyRun.start();
    // If start() already ended the run, exec() is skipped: the loop would otherwise wait for an
    // end that has already come.
    if (copyRun.running())
        loop.exec();
    r.worstGapMs = heartbeat.stop().largestMs;
    // A negative count means the run reported none, so every file is counted as failed: 12 files
    // and -1 give 12.
    r.failures = view.notCopied < 0 ? int(files.size()) : view.notCopied;
    if (!view.report.isEmpty())
        std::fprintf(stderr, "copy run: %s\n", qPrintable(view.report));
    else if (view.notCopied < 0 && !view.events.isEmpty())  // it stopped or left instead
        std::fprintf(stderr, "copy run: %s\n", qPrintable(view.events.last()));
    if (const auto stalls = view.events.count(QStringLiteral("stalled")))
        std::fprintf(stderr, "copy run: the drive went silent %d times\n", int(stalls));
    return r;
}

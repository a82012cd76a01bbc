#include "copyengine.h"

#include "benchsupport.h"
#include "platform/volumes.h"
#include "support/headlessrunview.h"
#include "transfer/copyrun.h"

#include <QEventLoop>
#include <cstdio>

EngineRun engine(FileCopier& copier, Volumes& volumes, const QStringList& files, const QString& destLetter)
{
    QStringList entries;
    for (const QString& f : files)
        entries << volumes.toLetter(f);
    HeadlessRunView view(entries, files, destLetter);
    QObject window;
    WizardFlags flags;
    CopyRunSetup setup;
    setup.view = &view;
    setup.window = &window;
    setup.flags = &flags;
    setup.copier = &copier;
    setup.volumes = &volumes;
    CopyRun copyRun(setup);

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
    if (copyRun.running())
        loop.exec();
    r.worstGapMs = heartbeat.stop().largestMs;
    r.failures = view.notCopied < 0 ? int(files.size()) : view.notCopied;
    if (!view.report.isEmpty())
        std::fprintf(stderr, "copy run: %s\n", qPrintable(view.report));
    if (view.stalls)
        std::fprintf(stderr, "copy run: the drive went silent %d times\n", view.stalls);
    return r;
}


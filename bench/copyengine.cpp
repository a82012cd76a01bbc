#include "copyengine.h"

#include "benchsupport.h"
#include "platform/volumes.h"
#include "transfer/copyrun.h"

#include <QEventLoop>
#include <cstdio>

namespace {

// The copying page of a wizard without its window.
class BenchView : public CopyRunView {
public:
    BenchView(const QStringList& entries, const QStringList& natives, const QString& destination)
        : entries_(entries), natives_(natives), destination_(destination)
    {
    }
    int entryCount() const override { return int(entries_.size()); }
    QString entry(int i) const override { return entries_.at(i); }
    QString entryNative(int i) const override { return natives_.at(i); }
    QString destinationFolder() const override { return destination_; }
    void begin(int) override {}
    void startFile(int, const QString&) override {}
    void setCurrentPercent(int) override {}
    void setStalled(bool stalled) override { stalls += stalled ? 1 : 0; }
    void fileDone(int, int, const QString&) override {}
    void completed(const RunReport& r, int notCopiedCount, int) override
    {
        notCopied = notCopiedCount;
        report = r.text;
    }
    void stopped() override { report = QStringLiteral("the run stopped"); }
    void leave() override { report = QStringLiteral("the run left"); }

    int notCopied = -1;  // stays -1 unless the run completed
    int stalls = 0;
    QString report;

private:
    QStringList entries_, natives_;
    QString destination_;
};

}  // namespace

EngineRun engine(FileCopier& copier, Volumes& volumes, const QStringList& files, const QString& destLetter)
{
    QStringList entries;
    for (const QString& f : files)
        entries << volumes.toLetter(f);
    BenchView view(entries, files, destLetter);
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


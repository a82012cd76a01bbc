#pragma once
#include "transfer/copyrun.h"
#include "transfer/copyrunview.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A copying page without a window: it records what the run tells it, and lets its owner
// act as each file starts or is passed.
class RecordingView : public CopyRunView {
public:
    QStringList sources;  // the entries, letter form
    QStringList natives;  // the files they read
    QString destination;

    // "begin N", each file's "Copying: ..." and overall caption, "stalled"/"answers",
    // "completed TITLE NOTCOPIED of COUNT" (TITLE 0 when nothing failed), "stopped", "leave".
    QStringList events;
    QList<int> percents;
    int passed = 0;  // files the page has passed
    int notCopied = -1;  // stays -1 unless the run completed
    QString reportTitle, report, details;

    std::function<void(int)> onStart;  // at startFile(i)
    std::function<void(int passed)> onFileDone;  // as a file is passed

    int entryCount() const override { return int(sources.size()); }
    QString entry(int i) const override { return sources.at(i); }
    QString entryNative(int i) const override { return natives.at(i); }
    QString destinationFolder() const override { return destination; }
    void begin(int count) override { events << QStringLiteral("begin %1").arg(count); }
    void startFile(int i, const QString& text) override
    {
        events << text;
        if (onStart)
            onStart(i);
    }
    void setCurrentPercent(int p) override { percents << p; }
    void setStalled(bool s) override { events << (s ? QStringLiteral("stalled") : QStringLiteral("answers")); }
    void fileDone(int overallValue, int, const QString& text) override
    {
        events << text;
        passed = overallValue;
        if (onFileDone)
            onFileDone(passed);
    }
    void completed(const RunReport& r, int lost, int count) override
    {
        events << QStringLiteral("completed %1 %2 of %3").arg(r.failed ? r.title : QStringLiteral("0")).arg(lost).arg(count);
        notCopied = lost;
        reportTitle = r.title;
        report = r.text;
        details = r.details;
    }
    void stopped() override { events << QStringLiteral("stopped"); }
    void leave() override { events << QStringLiteral("leave"); }
};

// A run's setup that reports to `view` for `window`; the caller adds what its case needs.
inline CopyRunSetup runSetup(RecordingView& view, QObject& window, WizardFlags& flags, FileCopier& copier,
                             Volumes& volumes)
{
    CopyRunSetup s;
    s.view = &view;
    s.window = &window;
    s.flags = &flags;
    s.copier = &copier;
    s.volumes = &volumes;
    return s;
}

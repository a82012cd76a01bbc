#pragma once
#include "platform/volumes.h"
#include "transfer/copyrun.h"

#include <QObject>

#include <QString>
#include <QStringList>
#include <functional>

// The copying page of a wizard without its window: it records what the run tells it and
// lets its owner act as each file is passed.
class HeadlessRunView : public CopyRunView {
public:
    HeadlessRunView(const QStringList& entries, const QStringList& natives, const QString& destination)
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
    void fileDone(int overallValue, int, const QString&) override
    {
        passed = overallValue;
        if (onFileDone)
            onFileDone(passed);
    }
    void completed(const RunReport& r, int notCopiedCount, int) override
    {
        notCopied = notCopiedCount;
        report = r.text;
    }
    void stopped() override { report = QStringLiteral("the run stopped"); }
    void leave() override { report = QStringLiteral("the run left"); }

    std::function<void(int passed)> onFileDone;
    int passed = 0;      // files the page has passed
    int notCopied = -1;  // stays -1 unless the run completed
    int stalls = 0;
    QString report;

private:
    QStringList entries_, natives_;
    QString destination_;
};

// A copy run of files (native paths) into a folder of a drive (letter form), on the given
// copier and drive map, reporting to a page without a window. start() it and wait for ended().
struct HeadlessRun {
    HeadlessRun(FileCopier& copier, Volumes& volumes, const QStringList& files, const QString& destLetter)
        : view(lettersOf(volumes, files), files, destLetter), run(setup(copier, volumes))
    {
    }

    HeadlessRunView view;
    QObject window;
    WizardFlags flags;
    CopyRun run;

private:
    static QStringList lettersOf(Volumes& volumes, const QStringList& files)
    {
        QStringList entries;
        for (const QString& f : files)
            entries << volumes.toLetter(f);
        return entries;
    }
    CopyRunSetup setup(FileCopier& copier, Volumes& volumes)
    {
        CopyRunSetup s;
        s.view = &view;
        s.window = &window;
        s.flags = &flags;
        s.copier = &copier;
        s.volumes = &volumes;
        return s;
    }
};

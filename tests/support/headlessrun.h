#pragma once
#include "platform/volumes.h"
#include "support/recordingview.h"
#include "transfer/copyrun.h"

#include <QObject>

#include <QString>
#include <QStringList>
#include <functional>

// A copy run of files (native paths) into a folder of a drive (letter form), on the given
// copier and drive map, reporting to a page without a window. start() it and wait for ended().
struct HeadlessRun {
    HeadlessRun(FileCopier& copier, Volumes& volumes, const QStringList& files, const QString& destLetter)
        : run(runSetup(view, window, flags, copier, volumes))
    {
        view.sources = lettersOf(volumes, files);
        view.natives = files;
        view.destination = destLetter;
    }

    RecordingView view;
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
};

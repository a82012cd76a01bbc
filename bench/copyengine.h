#pragma once
// The engine side of bench_copy: the program's own copy run, without a window.
#include <QString>
#include <QStringList>

class FileCopier;
class Volumes;

struct EngineRun {
    double seconds = 0;
    double worstGapMs = 0;
    int failures = 0;
};

// One copy run of files (native paths) into the folder destLetter, as a wizard starts it;
// done when the run has ended, which it does only once every copy is committed and on the
// device. What the run reports as not copied is told on stderr.
EngineRun engine(FileCopier& copier, Volumes& volumes, const QStringList& files, const QString& destLetter);

#pragma once
// The engine side of bench_copy: the program's own copy run, without a window.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>

class FileCopier;
class Volumes;

// The largest gap between passes of events while it lives, from a 1 ms timer.
class Heartbeat {
public:
    Heartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
        timer_.start(1);
        sinceTick_.start();
    }
    double worstGapMs()
    {
        beat();
        return worstNs_ / 1e6;
    }

private:
    void beat()
    {
        worstNs_ = std::max(worstNs_, sinceTick_.nsecsElapsed());
        sinceTick_.restart();
    }
    QTimer timer_;
    QElapsedTimer sinceTick_;
    qint64 worstNs_ = 0;
};

struct EngineRun {
    double seconds = 0;
    double worstGapMs = 0;
    int failures = 0;
};

// One copy run of files (native paths) into the folder destLetter, as a wizard starts it;
// done when the run has ended, which it does only once every copy is committed and on the
// device. What the run reports as not copied is told on stderr.
EngineRun engine(FileCopier& copier, Volumes& volumes, const QStringList& files, const QString& destLetter);

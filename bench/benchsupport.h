#pragma once
// What the benchmarks share: the person's dialogs, a heartbeat on the calling thread,
// datasets of random files, and `cp` + sync as the reference a copy is measured against.
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <unistd.h>
#include <vector>

namespace bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Answers the folder and file dialogs with what the benchmark set; any box is a fault of
// the run and is counted.
class BenchDialogs : public Dialogs {
public:
    QString folder;
    QStringList files;
    int unexpected = 0;
    Answer message(QWidget*, const QString& text, const QString&, Icon, Buttons) override
    {
        ++unexpected;
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(text));
        return Answer::Yes;
    }
    Answer detailedMessage(QWidget* owner, const QString& text, const QString& title, Icon icon, Buttons buttons,
                           const QString&) override
    {
        return message(owner, text, title, icon, buttons);
    }
    QString input(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return files; }
    QString browseFolder(QWidget*, const QString&, const QString&) override { return folder; }
};

// The gaps between ticks of a 1 ms timer on the calling thread: ticks come only from
// passes of its events, so the largest gap is the longest the thread did not answer.
class Heartbeat {
public:
    struct Gaps {
        double largestMs = 0;
        double medianMs = 0;
        double largestAtS = 0;  // when the largest gap ended, from start()
        size_t ticks = 0;
    };

    // Told of every gap of at least longGapNs, on this thread, as it ends.
    std::function<void(qint64 gapNs)> onLongGap;
    qint64 longGapNs = 20'000'000;

    Heartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        gaps_.clear();
        worst_ = 0;
        worstAt_ = 0;
        clock_.start();
        since_.start();
        timer_.start(1);
    }
    Gaps stop()
    {
        timer_.stop();
        tick();
        Gaps g;
        g.largestMs = worst_ / 1e6;
        g.largestAtS = worstAt_ / 1e9;
        g.ticks = gaps_.size();
        g.medianMs = median(gaps_);
        return g;
    }

private:
    void tick()
    {
        const qint64 gap = since_.nsecsElapsed();
        since_.restart();
        gaps_.push_back(gap / 1e6);
        if (onLongGap && gap >= longGapNs)
            onLongGap(gap);
        if (gap > worst_) {
            worst_ = gap;
            worstAt_ = clock_.nsecsElapsed();
        }
    }

    QTimer timer_;
    QElapsedTimer clock_, since_;
    std::vector<double> gaps_;
    qint64 worst_ = 0, worstAt_ = 0;
};

inline void letEventsRunFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ::usleep(1000);
    }
}

// Files of random bytes (nothing compresses or deduplicates them), sizes drawn evenly
// from [minSize, maxSize], named <name>-0000.bin in <root>/<name>.
struct Dataset {
    QString name;
    QStringList files;
    qint64 bytes = 0;
};

inline void fill(const QString& path, qint64 size, std::mt19937_64& gen)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    std::vector<quint64> block(1 << 17);
    for (qint64 left = size; left > 0;) {
        for (auto& w : block)
            w = gen();
        const qint64 n = std::min<qint64>(left, qint64(block.size() * sizeof(quint64)));
        f.write(reinterpret_cast<const char*>(block.data()), n);
        left -= n;
    }
}

inline Dataset makeDataset(const QString& root, const QString& name, int count, qint64 minSize, qint64 maxSize)
{
    Dataset d{name, {}, 0};
    const QString folder = root + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    std::mt19937_64 gen(count * 7919 + minSize);
    std::uniform_int_distribution<qint64> size(minSize, maxSize);
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/%2-%3.bin").arg(folder, name).arg(i, 4, 10, QLatin1Char('0'));
        const qint64 s = size(gen);
        fill(path, s, gen);
        d.files << path;
        d.bytes += s;
    }
    return d;
}

// A program's exit code; -1 when it did not end normally.
inline int run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(-1))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

inline QString output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Removes the folder's files and waits until the removal is on the drive (and, when a
// device is given, through it).
inline void empty(const QString& folder, const QString& device = {})
{
    QDir d(folder);
    for (const QString& n : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        d.remove(n);
    run(QStringLiteral("sync"), {QStringLiteral("-f"), folder});
    if (!device.isEmpty())
        run(QStringLiteral("sync"), {device});
}

// Seconds for a copy tool (`cp` unless told) of the files into dest, then `sync -f` of dest
// and, when a device is given, a sync of the device: the time until the copies are on the drive.
inline double reference(const QStringList& files, const QString& dest, const QString& device,
                        const QStringList& tool = {QStringLiteral("cp")})
{
    QElapsedTimer clock;
    clock.start();
    if (run(tool.first(), tool.mid(1) + files + QStringList{dest}) != 0)
        qFatal("%s failed", qPrintable(tool.join(QLatin1Char(' '))));
    if (run(QStringLiteral("sync"), {QStringLiteral("-f"), dest}) != 0)
        qFatal("sync failed");
    // A FUSE mount may ignore a file-system sync: flush the device under it too.
    if (!device.isEmpty() && run(QStringLiteral("sync"), {device}) != 0)
        qFatal("sync of the device failed");
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace bench

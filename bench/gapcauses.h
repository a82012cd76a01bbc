#pragma once
// Why a thread went a long time without a pass of events. A watcher thread samples the
// thread's scheduler figures every 2 ms, and while the thread sleeps, the system call
// it sleeps in; each long gap is then split into time on a CPU (our own code), time
// waiting for a CPU (the machine), and time asleep (a call that waited), with the
// calls it slept in. Linux only: /proc/self/task/<tid>/{schedstat,stat,syscall}.
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

class GapCauses {
public:
    // Call on the thread to watch.
    void start()
    {
        tid_ = pid_t(::syscall(SYS_gettid));
        samples_.clear();
        gaps_.clear();
        stop_ = false;
        watcher_ = std::thread([this] { watch(); });
    }
    // Call on the watched thread when a gap of gapNs has just ended.
    void gapEnded(qint64 gapNs)
    {
        const qint64 end = now();
        const std::lock_guard<std::mutex> lock(mutex_);
        gaps_.push_back({end - gapNs, end});
    }
    // One line per gap, in the order they came.
    QStringList stop()
    {
        stop_ = true;
        watcher_.join();
        QStringList lines;
        for (const Gap& g : gaps_)
            lines << explain(g);
        return lines;
    }

private:
    struct Sample {
        qint64 at, cpuNs, waitNs;
        char state;
        int syscallNr;  // -1 unless asleep
        long long arg1, arg2;  // its second and third arguments (a poll's count of fds and timeout)
    };
    struct Gap {
        qint64 from, to;
    };

    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    QByteArray read(const char* file) const
    {
        QFile f(QStringLiteral("/proc/self/task/%1/%2").arg(tid_).arg(QLatin1String(file)));
        return f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? f.read(512) : QByteArray();
    }
    void watch()
    {
        while (!stop_) {
            Sample s{now(), 0, 0, '?', -1, 0, 0};
            const QList<QByteArray> sched = read("schedstat").split(' ');
            if (sched.size() >= 2) {
                s.cpuNs = sched[0].toLongLong();
                s.waitNs = sched[1].toLongLong();
            }
            const QByteArray stat = read("stat");
            const qsizetype close = stat.lastIndexOf(')');
            if (close >= 0 && close + 2 < stat.size())
                s.state = stat.at(close + 2);
            if (s.state == 'S' || s.state == 'D') {
                bool ok = false;
                const QList<QByteArray> call = read("syscall").split(' ');
                const int nr = call.value(0).toInt(&ok);
                s.syscallNr = ok ? nr : -1;
                s.arg1 = call.value(2).toLongLong(nullptr, 16);
                s.arg2 = call.value(3).toLongLong(nullptr, 16);
            }
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                samples_.push_back(s);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static QString nameOf(int nr)
    {
        static const std::map<int, const char*> names{{0, "read"},
                                                      {1, "write"},
                                                      {3, "close"},
                                                      {4, "stat"},
                                                      {5, "fstat"},
                                                      {7, "poll"},
                                                      {17, "pread64"},
                                                      {18, "pwrite64"},
                                                      {74, "fsync"},
                                                      {75, "fdatasync"},
                                                      {82, "rename"},
                                                      {87, "unlink"},
                                                      {137, "statfs"},
                                                      {138, "fstatfs"},
                                                      {202, "futex"},
                                                      {217, "getdents64"},
                                                      {230, "clock_nanosleep"},
                                                      {257, "openat"},
                                                      {262, "newfstatat"},
                                                      {271, "ppoll"},
                                                      {285, "fallocate"},
                                                      {316, "renameat2"},
                                                      {332, "statx"}};
        const auto it = names.find(nr);
        return it != names.end() ? QLatin1String(it->second) : QStringLiteral("syscall %1").arg(nr);
    }
    // The figures of the last sample at or before t (the first one when none is).
    const Sample& at(qint64 t) const
    {
        size_t i = 0;
        while (i + 1 < samples_.size() && samples_[i + 1].at <= t)
            ++i;
        return samples_[i];
    }
    QString explain(const Gap& g) const
    {
        const double gapMs = (g.to - g.from) / 1e6;
        if (samples_.empty())
            return QStringLiteral("gap %1 ms: no samples").arg(gapMs, 0, 'f', 1);
        const Sample& a = at(g.from);
        const Sample& b = at(g.to);
        const double cpu = (b.cpuNs - a.cpuNs) / 1e6, wait = (b.waitNs - a.waitNs) / 1e6;
        std::map<QString, int> calls;
        for (const Sample& s : samples_)
            if (s.at >= g.from && s.at <= g.to && s.syscallNr >= 0)
                ++calls[s.syscallNr == 7 ? QStringLiteral("poll(%1 fds, %2 ms)").arg(s.arg1).arg(int(s.arg2))
                                         : nameOf(s.syscallNr)];
        QStringList asleepIn;
        for (const auto& [name, n] : calls)
            asleepIn << QStringLiteral("%1 x%2").arg(name).arg(n);
        return QStringLiteral("gap %1 ms at %2 s: on a CPU %3 ms, waiting for a CPU %4 ms, asleep %5 ms%6")
            .arg(gapMs, 0, 'f', 1)
            .arg((g.to - samples_.front().at) / 1e9, 0, 'f', 1)
            .arg(cpu, 0, 'f', 1)
            .arg(wait, 0, 'f', 1)
            .arg(std::max(0.0, gapMs - cpu - wait), 0, 'f', 1)
            .arg(asleepIn.isEmpty() ? QString()
                                    : QStringLiteral(" (sampled in ") + asleepIn.join(QStringLiteral(", ")) + u')');
    }

    pid_t tid_ = 0;
    std::thread watcher_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Sample> samples_;
    std::vector<Gap> gaps_;
};

}  // namespace bench

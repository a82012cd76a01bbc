// Throughput of the program's copy run against `cp` + `sync -f` and `gio copy` + `sync -f`,
// and the longest stretch the calling thread went without a pass of events, on three
// datasets and up to three destinations.
//
//   bench_copy [--rounds N] [--big-rounds N] [--only album|big|many] [--to root|exfat|ext4]
//
// Rounds per dataset default to 5 (--big-rounds for the 1 GiB file); the table shows the
// median of each figure, and the ratios are medians of the per-round ratios.
// The copy run is the program's own (CopyRun with the Linux copier and drive map), ended
// once every file is committed. The root file system is always a destination; as root the
// bench also loop-mounts an exFAT image through FUSE and an ext4 image by the kernel, under
// /media as a stick would be, and removes them again. The order of the contenders rotates
// between rounds, and each destination is written once with the dataset, untimed, before
// its first round. The table goes to stdout, each round's figures to stderr. Without `gio`
// its columns are left out.
#include "benchimage.h"
#include "benchsupport.h"
#include "copyengine.h"
#include "platform/linux/copier/filecopier_linux.h"
#include "platform/linux/volumes/linuxvolumes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench;

struct Destination {
    QString name;
    QString folder;  // native
    QString letter;  // the same folder as the copy run's drive map names it
    QString device;  // flushed after `sync -f` when the mount may not pass a sync on
};

// The same heartbeat around a loop that only waits and lets events run, as the copier's
// loop does between reports: what the machine's scheduling alone costs.
double idleGapMs(int seconds)
{
    QElapsedTimer clock;
    Heartbeat heartbeat;
    heartbeat.start();
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        ::usleep(10000);
        QCoreApplication::processEvents();
    }
    return heartbeat.stop().largestMs;
}

struct Contenders {
    LinuxFileCopier copier;
    Volumes* volumes = nullptr;
    bool withGio = false;
};

// Each contender's rounds on one dataset and destination, in MB/s.
struct Rounds {
    std::vector<double> engine, cp, gio, vsCp, vsGio, gaps;
    int failures = 0;
};

// One round: the contenders in an order turned by one each round, so none always meets a
// warmer or colder device.
void measureRound(Contenders& c, const Dataset& d, const Destination& dest, int i, Rounds& out)
{
    enum Who { Engine, Cp, Gio };
    const int n = c.withGio ? 3 : 2;
    double ours = 0, cp = 0, gio = 0;
    QStringList order;
    for (int k = 0; k < n; ++k) {
        empty(dest.folder);
        switch (Who((i + k) % n)) {
        case Engine: {
            const EngineRun r = engine(c.copier, *c.volumes, d.files, dest.letter);
            ours = d.bytes / r.seconds / 1e6;
            out.gaps.push_back(r.worstGapMs);
            out.failures += r.failures;
            order << QStringLiteral("engine");
            break;
        }
        case Cp:
            cp = d.bytes / reference(d.files, dest.folder, dest.device) / 1e6;
            order << QStringLiteral("cp");
            break;
        case Gio:
            gio = d.bytes
                  / reference(d.files, dest.folder, dest.device, {QStringLiteral("gio"), QStringLiteral("copy")}) / 1e6;
            order << QStringLiteral("gio");
            break;
        }
    }
    out.engine.push_back(ours);
    out.cp.push_back(cp);
    out.vsCp.push_back(ours / cp);
    if (c.withGio) {
        out.gio.push_back(gio);
        out.vsGio.push_back(ours / gio);
    }
    std::fprintf(stderr, "%s -> %s round %d (%s): engine %.1f MB/s, cp+sync %.1f MB/s", qPrintable(d.name),
                 qPrintable(dest.name), i + 1, qPrintable(order.join(QStringLiteral(", "))), ours, cp);
    if (c.withGio)
        std::fprintf(stderr, ", gio+sync %.1f MB/s", gio);
    std::fprintf(stderr, ", gap %.1f ms\n", out.gaps.back());
}

void printHeader(bool withGio)
{
    std::printf("%-8s %-20s %6s %12s %12s", "dataset", "destination", "rounds", "engine MB/s", "cp+sync MB/s");
    if (withGio)
        std::printf(" %13s", "gio+sync MB/s");
    std::printf(" %7s", "vs cp");
    if (withGio)
        std::printf(" %7s", "vs gio");
    std::printf(" %11s %11s\n", "gap max ms", "gap med ms");
}

void printRow(const Dataset& d, const Destination& dest, const Rounds& r, bool withGio)
{
    std::printf("%-8s %-20s %6zu %12.1f %12.1f", qPrintable(d.name), qPrintable(dest.name), r.engine.size(),
                median(r.engine), median(r.cp));
    if (withGio)
        std::printf(" %13.1f", median(r.gio));
    std::printf(" %7.2f", median(r.vsCp));
    if (withGio)
        std::printf(" %7.2f", median(r.vsGio));
    std::printf(" %11.1f %11.1f", *std::max_element(r.gaps.begin(), r.gaps.end()), median(r.gaps));
    if (r.failures)
        std::printf("  (%d files not copied)", r.failures);
    std::printf("\n");
    std::fflush(stdout);
}

// As root: an image of each kind, mounted where the drive map takes it for a stick.
std::vector<std::unique_ptr<BenchImage>> images(const QString& folder, qint64 bytes)
{
    std::vector<std::unique_ptr<BenchImage>> made;
    if (::geteuid() != 0) {
        std::fprintf(stderr, "not root: no exFAT or ext4 image\n");
        return made;
    }
    for (const BenchImage::Kind kind : {BenchImage::Kind::Exfat, BenchImage::Kind::Ext4}) {
        auto image = std::make_unique<BenchImage>(kind, folder);
        if (image->make(bytes) && image->mount())
            made.push_back(std::move(image));
        else
            std::fprintf(stderr, "could not make the %s image\n", kind == BenchImage::Kind::Exfat ? "exFAT" : "ext4");
    }
    return made;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 5, bigRounds = 5;
    QString only, to;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = args[++i].toInt();
        else if (args[i] == QLatin1String("--big-rounds") && i + 1 < args.size())
            bigRounds = args[++i].toInt();
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else if (args[i] == QLatin1String("--to") && i + 1 < args.size())
            to = args[++i];
    }
    rounds = std::max(rounds, 1);
    bigRounds = std::max(bigRounds, 1);

    // On the root file system, beside the destination folder, as a music folder would be.
    QTemporaryDir work(QStringLiteral("/var/tmp/korvane-bench-copy-XXXXXX"));
    if (!work.isValid())
        qFatal("no work folder");
    std::fprintf(stderr, "making datasets in %s\n", qPrintable(work.path()));
    std::vector<Dataset> sets;
    if (only.isEmpty() || only == QLatin1String("album"))
        sets.push_back(makeDataset(work.path(), QStringLiteral("album"), 12, 4'000'000, 10'000'000));
    if (only.isEmpty() || only == QLatin1String("big"))
        sets.push_back(makeDataset(work.path(), QStringLiteral("big"), 1, qint64(1) << 30, qint64(1) << 30));
    if (only.isEmpty() || only == QLatin1String("many"))
        sets.push_back(makeDataset(work.path(), QStringLiteral("many"), 2000, 20'000, 20'000));
    run(QStringLiteral("sync"), {});

    // Declared after the work folder: detached before their image files go.
    const std::vector<std::unique_ptr<BenchImage>> drives = images(work.path(), qint64(3) << 30);
    LinuxVolumes::Config config;
    config.useUDisks = false;
    LinuxVolumes volumes(config);
    std::vector<Destination> dests;
    const QString local = work.path() + QStringLiteral("/dest");
    QDir().mkpath(local);
    dests.push_back({QStringLiteral("root fs (ext4)"), local, volumes.toLetter(local), {}});
    for (const auto& image : drives) {
        const bool exfat = image->kind() == BenchImage::Kind::Exfat;
        dests.push_back({exfat ? QStringLiteral("exFAT (FUSE, loop)") : QStringLiteral("ext4 (loop)"),
                         image->mountPoint(), volumes.toLetter(image->mountPoint()), exfat ? image->device() : QString()});
    }
    if (!to.isEmpty()) {
        const QString key = to == QLatin1String("root") ? QStringLiteral("root fs") : to;
        std::erase_if(dests, [&](const Destination& d) { return !d.name.startsWith(key, Qt::CaseInsensitive); });
    }
    for (const Destination& dest : dests)
        std::fprintf(stderr, "%s: %s is %s (drive type %d)\n", qPrintable(dest.name), qPrintable(dest.folder),
                     qPrintable(dest.letter), int(volumes.driveType(dest.letter.left(3))));

    Contenders contenders;
    contenders.volumes = &volumes;
    contenders.withGio = !QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty();
    if (!contenders.withGio)
        std::fprintf(stderr, "no `gio` on this machine: its columns are left out\n");
    std::printf("idle loop (10 ms waits, 5 s): largest gap %.1f ms; load average %s\n", idleGapMs(5),
                qPrintable(output(QStringLiteral("cut"),
                                  {QStringLiteral("-d "), QStringLiteral("-f1-3"), QStringLiteral("/proc/loadavg")})));
    printHeader(contenders.withGio);
    for (const Destination& dest : dests) {
        for (const Dataset& d : sets) {
            const int n = d.name == QLatin1String("big") ? bigRounds : rounds;
            // Untimed: a fresh image's first writes allocate its sparse file, and a folder's
            // first entries grow it; whoever went first would pay for both.
            empty(dest.folder);
            const double warm = reference(d.files, dest.folder, dest.device);
            std::fprintf(stderr, "%s -> %s warm-up (cp): %.1f MB/s\n", qPrintable(d.name), qPrintable(dest.name),
                         d.bytes / warm / 1e6);
            Rounds r;
            for (int i = 0; i < n; ++i)
                measureRound(contenders, d, dest, i, r);
            empty(dest.folder);
            printRow(d, dest, r, contenders.withGio);
        }
    }
    return 0;
}

// Cost of the drive watch's tick (logicalDrives/CountDrives) with and without a
// mount change, and of a space query on a mounted image. As root it makes its own
// images (exFAT through FUSE, ext4) under /media and removes them again.
#include "benchimage.h"
#include "devices/module2.h"
#include "platform/dialogs.h"
#include "platform/linux/volumes/linuxvolumes.h"
#include "platform/linux/volumes/mounttool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

// Gives Ok to every box and nothing to every question, so Module2 never stops to wait on a person
// while it is timed.
class NoDialogs : public Dialogs {
public:
    Answer message(QWidget*, const QString&, const QString&, Icon, Buttons) override { return Answer::Ok; }
    Answer detailedMessage(QWidget*, const QString&, const QString&, Icon, Buttons, const QString&) override
    {
        return Answer::Ok;
    }
    QString input(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString browseFolder(QWidget*, const QString&, const QString&) override { return {}; }
};

// The mean over n calls of one steady-clock span around the whole loop; with n = 1 it is a single
// call plus the cost of reading the clock.
template <typename F>
double nsPerCall(int n, F f)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        f();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
}

// Waits by passing events until the volumes report a change in the mount table.
void waitForNotifier(LinuxVolumes& v, uint32_t from)
{
    QElapsedTimer t;
    t.start();
    // Only events: logicalDrives itself would re-read the table.
    bool changed = false;
    auto c = QObject::connect(&v, &LinuxVolumes::mountsChanged, [&] { changed = true; });
    // Gives up after 5 s, so a change that is never reported cannot hang the bench; that round
    // then times CountDrives without the signal having come.
    while (!changed && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    QObject::disconnect(c);
    (void)from;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LinuxVolumes::Config config;
    config.useUDisks = false;
    LinuxVolumes volumes(config);
    NoDialogs dialogs;
    Module2 m(volumes, dialogs);

    // Each result is added into a volatile, so the compiler cannot drop the calls being timed.
    volatile uint32_t sink = 0;
    const int n = 2000000;
    std::printf("logicalDrives, nothing changed:  %8.1f ns/call\n",
                nsPerCall(n, [&] { sink = sink + volumes.logicalDrives(); }));
    std::printf("CountDrives, nothing changed:    %8.1f ns/call\n", nsPerCall(n, [&] { sink = sink + m.CountDrives(); }));
    // refresh() makes each call re-read the table, so this prices the read a mount change costs;
    // 2000 calls, divided by 1000 to print microseconds.
    std::printf("mount table re-read (forced):    %8.1f us/call\n", nsPerCall(2000, [&] {
                                                                        volumes.refresh();
                                                                        sink = sink + volumes.logicalDrives();
                                                                    }) / 1000);

    // The images need root to attach loop devices and to mount.
    if (geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
        std::printf("(not root or no loop devices: mount-change and space figures skipped)\n");
        return 0;
    }
    QTemporaryDir folder;
    // Declared after the temporary folder, so on return the images are unmounted and detached
    // before their folder is removed.
    BenchImage exfat(BenchImage::Kind::Exfat, folder.path()), ext4(BenchImage::Kind::Ext4, folder.path());
    // 64 << 20 is 64 MiB per image; make() also creates the mount point, but nothing is mounted
    // yet.
    if (!folder.isValid() || !exfat.make(64 << 20) || !ext4.make(64 << 20)) {
        std::printf("could not make the bench images\n");
        return 1;
    }

    // One CountDrives right after the kernel said the table changed, mount and unmount in turn.
    const int rounds = 20;
    double afterChange = 0;
    for (int i = 0; i < rounds; ++i) {
        // Even rounds mount and odd rounds unmount, so after 20 rounds ext4 is unmounted again and
        // is mounted anew below.
        const bool mountNow = i % 2 == 0;
        const uint32_t before = volumes.logicalDrives();
        if (mountNow)
            ext4.mount();
        else
            ext4.unmount();
        waitForNotifier(volumes, before);
        // One timed call per round, summed in ns; the print divides by rounds and by 1000 for a
        // mean in microseconds.
        afterChange += nsPerCall(1, [&] { sink = sink + m.CountDrives(); });
    }
    std::printf("CountDrives right after a change: %8.1f us/call (mean of %d)\n", afterChange / rounds / 1000, rounds);

    ext4.mount();
    exfat.mount();
    // Re-reads the table so toLetter sees both new mounts.
    volumes.refresh();
    for (const BenchImage* img : {&ext4, &exfat}) {
        const QString root = volumes.toLetter(img->mountPoint()).left(3);
        Volumes::SpaceCounts s;
        const double ns = nsPerCall(2000, [&] { volumes.spaceCounts(root, &s); });
        // The padding of 7 or 1 makes up the 6 characters by which the two type names differ, so
        // both figures line up.
        std::printf("space query on %s (%s):%*s %8.1f us/call (total %llu bytes)\n", qPrintable(root),
                    img == &ext4 ? "ext4" : "exFAT/FUSE", img == &ext4 ? 7 : 1, "", ns / 1000,
                    static_cast<unsigned long long>(s.total));
    }
    std::printf("space routines (DriveSizeinMB):  %8.1f us/call\n",
                nsPerCall(2000, [&] { m.DriveSizeinMB(volumes.toLetter(ext4.mountPoint()).left(3)); }) / 1000);
    // sink & 0 is always 0: the program exits successfully while sink is still read.
    return int(sink & 0);
}

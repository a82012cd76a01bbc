// Load on the shared copy list and copy run, through their buttons in a shown window:
// the time "Add from folder" takes for a folder of many files, the longest stretch
// without a pass of events while it adds and while a run copies many small files
// with the real copier, how long a read of the copying page's accessible tree waits
// during such a run, and the peak memory of the process.
//
//   bench_load [--files N] [--copy N] [--rounds N] [--runs N] [--read-every MS] [--keep]
//
// --files 0 leaves out the adding; --runs is how many copy runs are timed; during them
// the page's accessible tree is read every MS ms (10).
//
// Uses the program's own services; only the dialogs are the benchmark's, which answer
// the folder dialog. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "benchsupport.h"
#include "transfer/copylistpage_ui.h"
#include "transfer/copyrunpage_ui.h"
#include "transfer/filelisting.h"
#include "platform/systemplatform_ui.h"
#include "platform/volumes.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <atomic>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::BenchDialogs;
using bench::Heartbeat;
using bench::letEventsRunFor;
using bench::median;

void makeFiles(const QString& folder, int count, int bytesEach)
{
    QDir().mkpath(folder);
    const QByteArray data(bytesEach, 'k');
    for (int i = 0; i < count; ++i) {
        const QByteArray path = (folder + QStringLiteral("/track %1.mp3").arg(i, 5, 10, QLatin1Char('0'))).toLocal8Bit();
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, data.constData(), size_t(data.size())) != data.size())
            qFatal("cannot write %s", path.constData());
        ::close(fd);
    }
}

double peakMiB()
{
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

// The names and values of every node under root, the way a screen reader reads a page.
int readTree(QAccessibleInterface* node)
{
    if (!node || !node->isValid())
        return 0;
    int chars = node->text(QAccessible::Name).size() + node->text(QAccessible::Value).size();
    if (QAccessibleValueInterface* value = node->valueInterface())
        chars += value->currentValue().toString().size();
    for (int i = 0; i < node->childCount(); ++i)
        chars += readTree(node->child(i));
    return chars;
}

// Reads of a page's accessible tree asked for from another thread, as an assistive tool
// asks, and answered on the window's thread: how long each one waited for its answer, and
// how long the read itself took.
class AccessibleReader {
public:
    explicit AccessibleReader(QWidget* page) : page_(page) {}
    void start(int everyMs)
    {
        waits.clear();
        reads.clear();
        stop_ = false;
        finished_ = false;
        thread_ = std::thread([this, everyMs] {
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
                if (!stop_)
                    ask();
            }
            finished_ = true;
        });
    }
    // The last question may still wait for a pass of events: they run until it is answered.
    void stop()
    {
        stop_ = true;
        while (!finished_)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        thread_.join();
    }
    std::vector<double> waits, reads;  // ms
    std::atomic<int> chars{0};  // what the last read read

private:
    void ask()
    {
        QElapsedTimer waited;
        waited.start();
        bool answered = false;
        double readMs = 0;
        QMetaObject::invokeMethod(
            page_,
            [&] {
                QElapsedTimer read;
                read.start();
                chars = readTree(QAccessible::queryAccessibleInterface(page_));
                readMs = read.nsecsElapsed() / 1e6;
                std::lock_guard<std::mutex> lock(mutex_);
                answered = true;
                answered_.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(mutex_);
        answered_.wait(lock, [&] { return answered; });
        waits.push_back(waited.nsecsElapsed() / 1e6);
        reads.push_back(readMs);
    }

    QWidget* page_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int files = 30000, copies = 2000, rounds = 3, runs = 1, readEvery = 10;
    bool keep = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--files") && i + 1 < args.size())
            files = args[++i].toInt();
        else if (args[i] == QLatin1String("--copy") && i + 1 < args.size())
            copies = args[++i].toInt();
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--read-every") && i + 1 < args.size())
            readEvery = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--keep"))
            keep = true;
        else
            qFatal("usage: bench_load [--files N] [--copy N] [--rounds N] [--runs N] [--read-every MS] [--keep]");
    }

    QTemporaryDir tmp;
    tmp.setAutoRemove(!keep);
    const QString many = tmp.filePath(QStringLiteral("many"));
    const QString small = tmp.filePath(QStringLiteral("small"));
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    std::printf("making %d empty-ish files and %d small files under %s\n", files, copies, qPrintable(tmp.path()));
    if (files > 0)
        makeFiles(many, files, 1);
    makeFiles(small, copies, 4096);
    QDir().mkpath(dest);
    const double peakBefore = peakMiB();

    SystemPlatform services(QStringLiteral(KORVANE_PROGRAM_DIR));
    Platform& platform = services.platform();
    BenchDialogs dialogs;
    platform.dialogs = &dialogs;
    Volumes& volumes = *platform.volumes;
    AppContext ctx{&platform, nullptr, nullptr};

    QWidget window;
    window.resize(640, 360);
    CopyListPage::Config lc;
    lc.caption = QStringLiteral("Download Wizard - Get Music to Download");
    lc.addCaption = QStringLiteral("Add File");
    auto* list = new CopyListPage(ctx, lc, &window);
    list->resetList();
    window.show();
    letEventsRunFor(200);
    auto* addFromFolder = list->findChild<QPushButton*>(QStringLiteral("Command19"));

    // Adding: the click, then the passes of events that paint the grown list.
    std::vector<double> addSeconds, addGaps;
    Heartbeat beat;
    for (int r = 0; r < (files > 0 ? rounds : 0); ++r) {
        list->resetList();
        letEventsRunFor(100);
        dialogs.folder = many;
        beat.start();
        letEventsRunFor(20);
        QElapsedTimer clock;
        clock.start();
        addFromFolder->click();
        addSeconds.push_back(clock.nsecsElapsed() / 1e9);
        letEventsRunFor(300);
        addGaps.push_back(beat.stop().largestMs);
        if (list->count() != files)
            qFatal("the list holds %d entries, not %d", list->count(), files);
    }
    const double peakAfterAdd = peakMiB();

    // Where an add goes: the same steps one by one, outside the page.
    double listing = 0, mapping = 0, inserting = 0;
    if (files > 0) {
        QElapsedTimer step;
        step.start();
        QList<ListedFile> listed;
        listOrdinaryFiles(many, &listed);
        QStringList names;
        qint64 bytes = 0;
        for (const ListedFile& file : listed) {
            names << file.name;
            bytes += file.size;
        }
        listing = step.nsecsElapsed() / 1e9;
        step.restart();
        QStringList letters;
        for (const QString& n : names)
            letters << volumes.toLetter(many + QLatin1Char('/') + n);
        mapping = step.nsecsElapsed() / 1e9;
        QListWidget plain(&window);
        plain.setLayoutMode(QListView::Batched);
        plain.setGeometry(0, 0, 300, 150);
        plain.show();
        step.restart();
        for (const QString& l : letters) {
            auto* item = new QListWidgetItem(l);
            item->setData(Qt::UserRole, l);
            item->setData(Qt::UserRole + 1, bytes);
            plain.addItem(item);
        }
        inserting = step.nsecsElapsed() / 1e9;
        plain.clear();
    }

    // The run: the copy list holds the small files; the run copies them into dest.
    list->resetList();
    dialogs.folder = small;
    addFromFolder->click();
    WizardFlags flags;
    QString destLetter;
    CopyRunPage::Config rc;
    rc.caption = QStringLiteral("Download Wizard - Copying Files");
    rc.list = list;
    rc.flags = &flags;
    rc.destinationFolder = [&destLetter] { return destLetter; };
    auto* run = new CopyRunPage(ctx, rc, &window);
    run->show();
    run->raise();
    AccessibleReader reader(run);
    std::vector<double> runRates, runGapsMs, readWaits, readTimes, waitMedians, waitMaxima;
    double lastGapAt = 0;
    for (int r = 0; r < runs; ++r) {
        const QString into = dest + QStringLiteral("/run %1").arg(r);
        QDir().mkpath(into);
        destLetter = volumes.toLetter(into);
        letEventsRunFor(100);
        beat.start();
        reader.start(readEvery);
        QElapsedTimer clock;
        clock.start();
        run->start();
        const double runSeconds = clock.nsecsElapsed() / 1e9;
        const Heartbeat::Gaps runGaps = beat.stop();
        reader.stop();
        runRates.push_back(copies / runSeconds);
        runGapsMs.push_back(runGaps.largestMs);
        lastGapAt = runGaps.largestAtS;
        readWaits.insert(readWaits.end(), reader.waits.begin(), reader.waits.end());
        readTimes.insert(readTimes.end(), reader.reads.begin(), reader.reads.end());
        waitMedians.push_back(median(reader.waits));
        waitMaxima.push_back(reader.waits.empty() ? 0 : *std::max_element(reader.waits.begin(), reader.waits.end()));
        const int copied = int(QDir(into).entryList(QDir::Files).size());
        if (copied != copies)
            qFatal("the run copied %d files, not %d", copied, copies);
        std::printf("run %d: %.1f files/s, longest gap %.1f ms, accessible read waited median %.1f ms, max %.1f ms "
                    "(%zu reads)\n",
                    r + 1, runRates.back(), runGapsMs.back(), waitMedians.back(), waitMaxima.back(), reader.waits.size());
    }

    // The same read with the window idle.
    letEventsRunFor(200);
    reader.start(readEvery);
    letEventsRunFor(1000);
    reader.stop();
    const double idleWait = median(reader.waits);

    // What the machine's scheduling alone costs the heartbeat.
    beat.start();
    letEventsRunFor(2000);
    const double idleGap = beat.stop().largestMs;

    if (files > 0) {
        std::printf("\nadd from folder, %d files (%d rounds)\n", files, rounds);
        std::printf("  time to add        median %.3f s  (min %.3f, max %.3f)\n", median(addSeconds),
                    *std::min_element(addSeconds.begin(), addSeconds.end()),
                    *std::max_element(addSeconds.begin(), addSeconds.end()));
        std::printf("  longest event gap  median %.1f ms  (max %.1f)\n", median(addGaps),
                    *std::max_element(addGaps.begin(), addGaps.end()));
        std::printf("  of which (apart)   listing with sizes %.3f s, letters %.3f s, list items %.3f s\n", listing,
                    mapping, inserting);
    }
    const auto maxOf = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf("copy run, %d files of 4 KB, real copier, through the copying page (%d runs)\n", copies, runs);
    std::printf("  files/s            median %.1f  (min %.1f, max %.1f)\n", median(runRates),
                *std::min_element(runRates.begin(), runRates.end()), maxOf(runRates));
    std::printf("  longest event gap  median %.1f ms  (max %.1f; the last ended %.2f s into its run)\n",
                median(runGapsMs), maxOf(runGapsMs), lastGapAt);
    std::printf("  accessible read    waited median %.1f ms, max %.1f ms over %zu reads; the read itself "
                "median %.2f ms, max %.2f ms; idle window: waited %.2f ms (%d characters a read)\n",
                median(readWaits), readWaits.empty() ? 0 : maxOf(readWaits), readWaits.size(), median(readTimes),
                readTimes.empty() ? 0 : maxOf(readTimes), idleWait, int(reader.chars));
    std::printf("idle event loop      longest gap %.1f ms (the machine's own scheduling)\n", idleGap);
    std::printf("peak memory (ru_maxrss)  %.1f MB after making the files, %.1f MB after adding, %.1f MB at the end\n",
                peakBefore, peakAfterAdd, peakMiB());
    std::printf("aims: add < 2 s, gaps < 100 ms, peak < 150 MB; run >= 3000 files/s, its gaps <= 50 ms, "
                "accessible reads <= 50 ms\n");
    if (dialogs.unexpected)
        std::printf("FAULT: %d unexpected boxes\n", dialogs.unexpected);
    return dialogs.unexpected ? 1 : 0;
}

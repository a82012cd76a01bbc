// The download wizard's copy run onto a slow and a stalled stick, with the program's own
// services: how long the window's thread goes without a pass of events while it copies,
// and the copy's durable throughput against `cp` + `sync -f` + a sync of the device on
// the same stick in the same round (who goes first alternates). The stall run stops the
// stick during the wizard's run only and compares against the reference plus the
// stall's length: what the wizard loses beyond the stall itself. The lead runs copy an
// album of 1-4 MB files onto a slow exFAT (FUSE) and ext4 (kernel) stick and measure how
// far the page runs ahead of the stick: from a file being shown as passed (the overall
// bar's step) until it is on the stick under its own name, seen from a thread of its own.
//
//   bench_window [--seconds S] [--files N] [--rounds N] [--only 2|8|stall|lead|lead-FS-R]
//                [--stall-ms MS] [--stall-at S] [--stall-rate MB] [--lead-files N] [--keep] [--why]
//
//   --seconds S    size each dataset for about S seconds of copying at its rate (30)
//   --files N      files per dataset, album-like: sizes within +-25% of the mean (8)
//   --rounds N     wizard runs and cp runs per stick speed (3)
//   --only R       one of the runs: 2 or 8 (MB/s), stall, every lead run (lead), or one of
//                  them: lead-exfat-1, lead-exfat-4, lead-ext4-1, lead-ext4-4 (MB/s)
//   --stall-ms MS  how long the stick stops answering in the stall run (10000)
//   --stall-at S   when it stops, in seconds after Next (40% of the run)
//   --stall-rate MB  the stick's speed in the stall run (8)
//   --lead-files N files of the lead runs' album, 1-4 MB each (12)
//   --keep         keep the source files
//   --why          split each gap of 20 ms or more into time on a CPU, waiting for one,
//                  and asleep, with the system calls the window's thread slept in
//
// Needs root: it makes an exFAT image (and an ext4 one for the lead runs) on a loop device, mounts it under /media as a
// stick, slows it with a blkio write rule of the root group, stalls it by stopping its
// FUSE daemon, and removes all of it again by their exact names. One Ctrl-C or TERM
// continues a stalled stick and ends the benchmark after the current round; anything
// harder leaves the rule and the mount behind. The person is scripted: buttons are
// clicked by objectName and the dialogs are the benchmark's. Runs offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include "benchsupport.h"
#include "gapcauses.h"
#include "download/form1_ui.h"
#include "platform/systemplatform_ui.h"
#include "platform/volumes.h"
#include "support/loopimage.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <chrono>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

using namespace bench;

std::atomic<bool> interrupted{false};
// The stick's daemon: continued on any interruption, so that a stall never outlives us.
std::atomic<pid_t> stickDaemon{0};

void onInterrupt(int signal)
{
    if (const pid_t pid = stickDaemon)
        ::kill(pid, SIGCONT);
    interrupted = true;
    std::signal(signal, SIG_DFL);
}

// A step of the walk or a copy that did not go as a person would see it go.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void need(bool ok, const QString& what)
{
    if (!ok)
        throw Fault(what.toStdString());
}

// The wizard reaches the main window only to show it again when it closes.
class BenchMain : public MainWindowLink {
public:
    void Show() override {}
    void SHelp1() override {}
    void SHelp2() override {}
    void SHelp3() override {}
    void SHelp4() override {}
    void klaun() override {}
};

struct Options {
    int seconds = 30;
    int files = 8;
    int rounds = 3;
    QString only;
    int stallMs = 10000;
    double stallAtS = -1;  // < 0: 40% into the run
    int stallRateMB = 8;
    int leadFiles = 12;
    bool keep = false;
    bool why = false;
};

struct RunKind {
    QString name;
    qint64 bytesPerSecond = 0;
    bool stall = false;
    bool lead = false;  // an album of 1-4 MB files; the page's lead over the stick
    bool ext4 = false;  // on the kernel-mounted stick
};

struct Stick {
    LoopImage* image;
    QString folder;  // where it is mounted
    QString root;  // its letter, "D:\"
};

// Stops the stick's daemon afterMs from now, for forMs from when it has stopped, on a
// thread of its own: the window's thread is never the one that waits for it.
class StallLater {
public:
    StallLater(const LoopImage& image, int afterMs, int forMs)
    {
        clock_.start();
        thread_ = std::thread([this, &image, afterMs, forMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            StalledStick stall(image);
            // A daemon inside a long flush to the slowed device stops only once the flush returns.
            QElapsedTimer waited;
            waited.start();
            while (!stall.stalled() && waited.elapsed() < kStopWithinMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            stopped_ = stall.stalled();
            stoppedAt_ = clock_.nsecsElapsed() / 1e9;
            std::this_thread::sleep_for(std::chrono::milliseconds(forMs));
            stall.resume();
            resumedAt_ = clock_.nsecsElapsed() / 1e9;
        });
    }
    ~StallLater()
    {
        if (thread_.joinable())
            thread_.join();
    }
    StallLater(const StallLater&) = delete;
    StallLater& operator=(const StallLater&) = delete;

    // Waits for the stall to be over; whether it happened, and when (seconds from the start).
    bool finish(double* stoppedAt, double* resumedAt)
    {
        thread_.join();
        *stoppedAt = stoppedAt_;
        *resumedAt = resumedAt_;
        return stopped_;
    }

private:
    static constexpr int kStopWithinMs = 60000;
    QElapsedTimer clock_;
    std::thread thread_;
    bool stopped_ = false;
    double stoppedAt_ = 0, resumedAt_ = 0;
};

// When each file appears under its own name in the stick's folder, polled from a thread
// of its own so that a stick busy flushing never holds the window's thread.
class NameWatch {
public:
    using Clock = std::chrono::steady_clock;
    NameWatch(const QString& folder, const QStringList& names)
    {
        for (const QString& n : names)
            paths_.push_back(QFile::encodeName(folder + QLatin1Char('/') + n));
        seenAt_.assign(paths_.size(), Clock::time_point{});
        thread_ = std::thread([this] {
            while (!stop_ && look() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }
    ~NameWatch() { finish(); }
    NameWatch(const NameWatch&) = delete;
    NameWatch& operator=(const NameWatch&) = delete;

    // Stops watching after one last look: a name that came at the very end counts too.
    void finish()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        look();
    }
    // When the i-th name appeared; a default time point while it has not.
    Clock::time_point seenAt(size_t i)
    {
        std::lock_guard<std::mutex> g(lock_);
        return seenAt_[i];
    }

private:
    // Notes the names that have come; how many have not.
    size_t look()
    {
        size_t left = 0;
        for (size_t i = 0; i < paths_.size(); ++i) {
            struct stat st {};
            if (seen(i))
                continue;
            if (::lstat(paths_[i].constData(), &st) != 0) {
                ++left;
                continue;
            }
            std::lock_guard<std::mutex> g(lock_);
            seenAt_[i] = Clock::now();
        }
        return left;
    }
    bool seen(size_t i)
    {
        std::lock_guard<std::mutex> g(lock_);
        return seenAt_[i] != Clock::time_point{};
    }
    std::vector<QByteArray> paths_;
    std::mutex lock_;
    std::vector<Clock::time_point> seenAt_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

template <typename T = QWidget>
T* part(QWidget* form, const char* name)
{
    T* w = form->findChild<T*>(QLatin1String(name));
    need(w != nullptr, QStringLiteral("no %1 in the wizard").arg(QLatin1String(name)));
    return w;
}

void press(QWidget* form, const char* name)
{
    QPushButton* b = part<QPushButton>(form, name);
    if (!b->isVisible() || !b->isEnabled()) {
        QStringList shown;
        for (const QLabel* l : form->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty())
                shown << l->text();
        need(false, QStringLiteral("%1 cannot be pressed; the window shows: %2")
                        .arg(QLatin1String(name), shown.join(QStringLiteral(" | "))));
    }
    b->click();
}

void expectPage(Form1* form, const char* name)
{
    QWidget* page = form->currentPage();
    const QString shown = page ? page->objectName() : QStringLiteral("<none>");
    need(shown == QLatin1String(name), QStringLiteral("on page %1, not %2").arg(shown, QLatin1String(name)));
}

// Opens the download wizard and walks it to the review page, the dataset listed for
// the stick's root.
QPointer<Form1> toReview(const AppContext& ctx, BenchDialogs& dialogs, const Stick& stick, const Dataset& d)
{
    QPointer<Form1> form = new Form1(ctx);
    form->show();
    form->showcontrol();
    letEventsRunFor(200);
    auto* im = part<QComboBox>(form, "IM");
    const int at = im->findText(stick.root);
    need(at >= 0, QStringLiteral("the wizard does not list %1").arg(stick.root));
    im->setCurrentIndex(at);
    const QString status = part<QLabel>(form, "Label2")->text();
    need(status == QStringLiteral("Status: Ready on Drive ") + stick.root, QStringLiteral("Get Drive: ") + status);
    press(form, "Command3");
    expectPage(form, "Frame2");
    press(form, "Command8");
    expectPage(form, "Frame3");
    dialogs.files = d.files;
    press(form, "Command16");
    need(part<QListView>(form, "List1")->model()->rowCount() == d.files.size(),
         QStringLiteral("not every file was listed"));
    press(form, "Command13");
    expectPage(form, "Frame4");
    letEventsRunFor(300);
    return form;
}

// Every file of the dataset is on the stick, whole.
void expectCopied(const Dataset& d, const Stick& stick)
{
    for (const QString& f : d.files) {
        const QFileInfo copy(stick.folder + QLatin1Char('/') + QFileInfo(f).fileName());
        need(copy.exists() && copy.size() == QFileInfo(f).size(),
             QStringLiteral("%1 is not whole on the stick").arg(copy.fileName()));
    }
}

struct Measured {
    double seconds = 0;
    Heartbeat::Gaps gaps;
    double stoppedAt = 0, resumedAt = 0;  // the stall, seconds after the start; 0 without one
    double firstPassMs = 0;  // from the click to the first pass of events
    double notRespondingS = 0;  // how long the page said the drive does not answer
    double leadS = 0;  // the page's largest lead over the stick
    QString leadFile;  // the file it was largest for
};

// The wizard's run: from the Next click on the review page until the click returns,
// which is once every copy is committed to the stick.
Measured throughWizard(const AppContext& ctx, BenchDialogs& dialogs, const Stick& stick, const Dataset& d,
                       const Options& o, bool stall)
{
    // Other sticks coming and going on this machine make the wizard's drive watch go back
    // to its first page: walk it again then.
    QPointer<Form1> form;
    for (int walk = 0;; ++walk) {
        form = toReview(ctx, dialogs, stick, d);
        if (form->currentPage() && form->currentPage()->objectName() == QLatin1String("Frame4"))
            break;
        need(walk < 5, QStringLiteral("the drive watch kept leaving the review page"));
        delete form;
    }
    Measured m;
    Heartbeat beat;
    GapCauses causes;
    if (o.why) {
        causes.start();
        beat.onLongGap = [&causes](qint64 gapNs) { causes.gapEnded(gapNs); };
    }
    std::optional<StallLater> stopper;
    beat.start();
    QElapsedTimer clock;
    clock.start();
    if (stall)
        stopper.emplace(*stick.image, int(o.stallAtS * 1000), o.stallMs);
    // The click's own share: what runs before its first pass of events.
    QTimer::singleShot(0, [&] { m.firstPassMs = clock.nsecsElapsed() / 1e6; });
    // A slow stick that writes steadily must never be told as not answering.
    QTimer notice;
    QObject::connect(&notice, &QTimer::timeout, [&] {
        if (form && part<QLabel>(form, "lblStalled")->isVisible())
            m.notRespondingS += 0.1;
    });
    notice.start(100);
    // Each step of the overall bar passes the file the page names as being copied.
    QStringList names;
    for (const QString& f : d.files)
        names << QFileInfo(f).fileName();
    NameWatch onStick(stick.folder, names);
    const auto runStart = NameWatch::Clock::now();
    std::map<QString, NameWatch::Clock::time_point> shownAt;
    QObject::connect(part<QProgressBar>(form, "p2"), &QProgressBar::valueChanged, form, [&](int value) {
        const QString copying = part<QLabel>(form, "Label23")->text();
        const QString name =
            copying.mid(std::max(copying.lastIndexOf(QLatin1Char('\\')), copying.lastIndexOf(QLatin1Char('/'))) + 1);
        if (value > 0 && names.contains(name) && !shownAt.count(name))
            shownAt[name] = NameWatch::Clock::now();
    });
    press(form, "Command23");
    notice.stop();
    m.seconds = clock.nsecsElapsed() / 1e9;
    onStick.finish();
    need(int(shownAt.size()) == names.size(),
         QStringLiteral("the overall bar passed %1 of %2 files").arg(shownAt.size()).arg(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        const auto seen = onStick.seenAt(size_t(i));
        need(seen != NameWatch::Clock::time_point{}, names[i] + QStringLiteral(" never appeared on the stick"));
        const double lead = std::chrono::duration<double>(seen - shownAt[names[i]]).count();
        if (o.why)
            std::fprintf(stderr, "  %s: shown as passed %.2f s after Next, on the stick %.2f s after it\n",
                         qPrintable(names[i]), std::chrono::duration<double>(shownAt[names[i]] - runStart).count(), lead);
        if (lead > m.leadS) {
            m.leadS = lead;
            m.leadFile = names[i];
        }
    }
    m.gaps = beat.stop();
    if (o.why)
        for (const QString& line : causes.stop())
            std::fprintf(stderr, "  %s\n", qPrintable(line));
    if (stopper) {
        need(stopper->finish(&m.stoppedAt, &m.resumedAt), QStringLiteral("the stick's daemon could not be stopped"));
        need(m.resumedAt < m.seconds, QStringLiteral("the run ended before the stall did: give a smaller --stall-at"));
    }
    need(!form.isNull(), QStringLiteral("the wizard closed during the run"));
    expectPage(form, "Frame7");
    const QString told = part<QLabel>(form, "Label23")->text();
    need(told == QStringLiteral("File copy complete!"), QStringLiteral("the run ended with: ") + told);
    expectCopied(d, stick);
    press(form, "Command9");
    letEventsRunFor(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    need(form.isNull(), QStringLiteral("Finish did not close the wizard"));
    return m;
}

// The reference is never stalled: `cp` hands its data to the stick's daemon within
// moments and leaves the rest to the kernel's writeback, which a stopped daemon does not
// hold up, so a stall at the same moment would mostly miss it. The stall run compares
// the wizard with the reference plus the stall's length instead.
Measured throughCp(const Stick& stick, const Dataset& d)
{
    Measured m;
    m.seconds = reference(d.files, stick.folder, stick.image->device());
    return m;
}

struct Summary {
    std::vector<double> ours, cp, ratios, largest, medians, leads;
    double largestAt = 0;
    double notResponding = 0;
};

void measure(const RunKind& kind, const Dataset& d, const Stick& stick, const AppContext& ctx, BenchDialogs& dialogs,
             const Options& o, Summary& s)
{
    for (int round = 0; round < o.rounds && !interrupted; ++round) {
        Measured wizard, cp;
        if (kind.lead) {
            empty(stick.folder, stick.image->device());
            wizard = throughWizard(ctx, dialogs, stick, d, o, false);
            s.ours.push_back(d.bytes / 1e6 / wizard.seconds);
            s.leads.push_back(wizard.leadS);
            s.notResponding = std::max(s.notResponding, wizard.notRespondingS);
            s.largest.push_back(wizard.gaps.largestMs);
            s.medians.push_back(wizard.gaps.medianMs);
            std::fprintf(stderr,
                         "%s round %d: wizard %.1f s (%.2f MB/s), largest lead %.2f s (%s), "
                         "'not responding' shown %.1f s, gap largest %.1f ms\n",
                         qPrintable(kind.name), round + 1, wizard.seconds, s.ours.back(), wizard.leadS,
                         qPrintable(wizard.leadFile), wizard.notRespondingS, wizard.gaps.largestMs);
            continue;
        }
        for (int turn = 0; turn < 2; ++turn) {
            empty(stick.folder, stick.image->device());
            if ((turn == 0) == (round % 2 == 0))
                wizard = throughWizard(ctx, dialogs, stick, d, o, kind.stall);
            else
                cp = throughCp(stick, d);
        }
        const double mb = d.bytes / 1e6;
        s.ours.push_back(mb / wizard.seconds);
        s.cp.push_back(mb / cp.seconds);
        s.ratios.push_back((cp.seconds + (kind.stall ? o.stallMs / 1000.0 : 0)) / wizard.seconds);
        if (s.largest.empty() || wizard.gaps.largestMs > *std::max_element(s.largest.begin(), s.largest.end()))
            s.largestAt = wizard.gaps.largestAtS;
        s.largest.push_back(wizard.gaps.largestMs);
        s.medians.push_back(wizard.gaps.medianMs);
        std::fprintf(stderr,
                     "%s round %d: wizard %.1f s (%.2f MB/s), cp+sync %.1f s (%.2f MB/s), gap largest %.1f ms "
                     "at %.1f s, median %.2f ms, %zu ticks, first pass after Next %.1f ms",
                     qPrintable(kind.name), round + 1, wizard.seconds, s.ours.back(), cp.seconds, s.cp.back(),
                     wizard.gaps.largestMs, wizard.gaps.largestAtS, wizard.gaps.medianMs, wizard.gaps.ticks,
                     wizard.firstPassMs);
        if (kind.stall)
            std::fprintf(stderr, "; stalled %.1f-%.1f s", wizard.stoppedAt, wizard.resumedAt);
        std::fprintf(stderr, "; 'not responding' shown %.1f s\n", wizard.notRespondingS);
    }
    empty(stick.folder, stick.image->device());
}

Options parse(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool value = i + 1 < args.size();
        if (a == QLatin1String("--seconds") && value)
            o.seconds = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--files") && value)
            o.files = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--rounds") && value)
            o.rounds = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--only") && value)
            o.only = args[++i];
        else if (a == QLatin1String("--stall-ms") && value)
            o.stallMs = std::max(0, args[++i].toInt());
        else if (a == QLatin1String("--stall-at") && value)
            o.stallAtS = args[++i].toDouble();
        else if (a == QLatin1String("--stall-rate") && value)
            o.stallRateMB = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--lead-files") && value)
            o.leadFiles = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--keep"))
            o.keep = true;
        else if (a == QLatin1String("--why"))
            o.why = true;
        else
            qFatal("usage: bench_window [--seconds S] [--files N] [--rounds N] [--only 2|8|stall|lead|lead-FS-R] "
                   "[--stall-ms MS] [--stall-at S] [--stall-rate MB] [--lead-files N] [--keep] [--why]");
    }
    if (o.stallAtS < 0)
        o.stallAtS = 0.4 * o.seconds;
    return o;
}

QList<RunKind> runsOf(const Options& o)
{
    QList<RunKind> all{{QStringLiteral("2"), 2'000'000, false},
                       {QStringLiteral("8"), 8'000'000, false},
                       {QStringLiteral("stall"), qint64(o.stallRateMB) * 1'000'000, true},
                       {QStringLiteral("lead-exfat-1"), 1'000'000, false, true, false},
                       {QStringLiteral("lead-exfat-4"), 4'000'000, false, true, false},
                       {QStringLiteral("lead-ext4-1"), 1'000'000, false, true, true},
                       {QStringLiteral("lead-ext4-4"), 4'000'000, false, true, true}};
    QList<RunKind> chosen;
    for (const RunKind& k : all)
        if (o.only.isEmpty() || o.only == k.name || (o.only == QLatin1String("lead") && k.lead))
            chosen << k;
    if (chosen.isEmpty())
        qFatal("--only takes 2, 8, stall, lead, lead-exfat-1, lead-exfat-4, lead-ext4-1 or lead-ext4-4");
    return chosen;
}

// Sized for o.seconds of copying at the run's rate; the stall run's own time is on top.
Dataset datasetFor(const RunKind& kind, const Options& o, const QString& root)
{
    if (kind.lead)
        return makeDataset(root, QStringLiteral("leadalbum"), o.leadFiles, 1'000'000, 4'000'000);
    const double copyingSeconds = kind.stall ? std::max(10.0, o.seconds - o.stallMs / 1000.0) : o.seconds;
    const qint64 mean = qint64(kind.bytesPerSecond * copyingSeconds / o.files);
    return makeDataset(root, QStringLiteral("album") + kind.name, o.files, mean * 3 / 4, mean * 5 / 4);
}

// The lead runs' own table: the page's largest lead over the stick, the notice, the rate.
void printLeadSummary(const RunKind& kind, const Dataset& d, const Summary& s)
{
    if (s.leads.empty())
        return;
    const double lead = *std::max_element(s.leads.begin(), s.leads.end());
    const double largest = *std::max_element(s.largest.begin(), s.largest.end());
    const bool leadOk = lead <= 1.2;
    const bool noticeOk = s.notResponding == 0;
    std::printf("%-13s %8.0f %6zu %11.2f %10.2f %13.1f %11.1f  %s\n", qPrintable(kind.name), kind.bytesPerSecond / 1e6,
                s.leads.size(), median(s.ours), lead, s.notResponding, largest,
                leadOk && noticeOk     ? "ok"
                : !leadOk && !noticeOk ? "MISS lead, MISS notice"
                : !leadOk              ? "MISS lead"
                                       : "MISS notice");
    std::fprintf(stderr, "(%s: %d files, %.1f MB)\n", qPrintable(kind.name), int(d.files.size()), d.bytes / 1e6);
    std::fflush(stdout);
}

void printSummary(const RunKind& kind, const Dataset& d, const Summary& s)
{
    if (kind.lead) {
        printLeadSummary(kind, d, s);
        return;
    }
    if (s.ours.empty())
        return;
    const double largest = *std::max_element(s.largest.begin(), s.largest.end());
    const double ratio = median(s.ratios);
    const bool gapOk = largest <= 50;
    const bool rateOk = kind.stall || ratio >= 0.97;
    std::printf("%-6s %8.0f %6zu %11.2f %12.2f %6.3f %11.1f %8.1f %11.2f  %s\n",
                qPrintable(kind.stall ? QStringLiteral("stall") : kind.name + QStringLiteral(" MB/s")),
                kind.bytesPerSecond / 1e6, s.ours.size(), median(s.ours), median(s.cp), ratio, largest, s.largestAt,
                median(s.medians),
                gapOk && rateOk     ? "ok"
                : !gapOk && !rateOk ? "MISS gap, MISS rate"
                : !gapOk            ? "MISS gap"
                                    : "MISS rate");
    std::fprintf(stderr, "(%s: %d files, %.1f MB)\n", qPrintable(kind.name), int(d.files.size()), d.bytes / 1e6);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parse(app.arguments());
    const QList<RunKind> kinds = runsOf(o);
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
        std::fprintf(stderr, "needs root and loop devices\n");
        return 2;
    }

    // The sources on the root file system, as a music folder would be.
    QTemporaryDir work(QStringLiteral("/var/tmp/korvane-bench-window-XXXXXX"));
    work.setAutoRemove(!o.keep);
    if (!work.isValid()) {
        std::fprintf(stderr, "no work folder\n");
        return 2;
    }
    qint64 largest = 0;
    bool wantExt4 = false;
    for (const RunKind& k : kinds) {
        largest = std::max(largest, k.lead ? qint64(o.leadFiles) * 4'000'000 : k.bytesPerSecond * o.seconds);
        wantExt4 = wantExt4 || k.ext4;
    }
    const int megabytes = int(largest * 5 / 4 / (1 << 20)) + 64;
    LoopImage image(LoopImage::Kind::Exfat, QStringLiteral("KVBENCH"), megabytes);
    if (!image.attached() || !image.mount(QStringLiteral("kv-bench-window"))) {
        std::fprintf(stderr, "could not make the stick\n");
        return 2;
    }
    std::unique_ptr<LoopImage> ext4;
    if (wantExt4) {
        ext4 = std::make_unique<LoopImage>(LoopImage::Kind::Ext4, QStringLiteral("KVBENCH4"), megabytes);
        // Without the background zeroing of a fresh ext4, which would share the slowed stick.
        if (!ext4->attached() || !ext4->mount(QStringLiteral("kv-bench-window-ext4"))
            || run(QStringLiteral("mount"),
                   {QStringLiteral("-o"), QStringLiteral("remount,noinit_itable"), ext4->mountPoint()})
                   != 0) {
            std::fprintf(stderr, "could not make the ext4 stick\n");
            return 2;
        }
    }
    stickDaemon = image.fuseDaemon();
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    int status = 0;
    try {
        // Built after the sticks are in, as the program is started with them plugged in.
        SystemPlatform services(QStringLiteral(KORVANE_PROGRAM_DIR));
        Platform& platform = services.platform();
        BenchDialogs dialogs;
        platform.dialogs = &dialogs;
        BenchMain mainWindow;
        const AppContext ctx{&platform, &mainWindow, nullptr};
        const auto stickOf = [&](LoopImage& img) {
            const Stick stick{&img, img.mountPoint(), platform.volumes->toLetter(img.mountPoint())};
            need(platform.volumes->driveType(stick.root) == Volumes::Removable,
                 QStringLiteral("%1 is not a removable drive to the program").arg(stick.root));
            return stick;
        };
        const Stick exfatStick = stickOf(image);
        std::optional<Stick> ext4Stick;
        if (ext4)
            ext4Stick = stickOf(*ext4);

        Heartbeat idle;
        idle.start();
        letEventsRunFor(3000);
        const Heartbeat::Gaps idleGaps = idle.stop();
        std::printf("stick %s on %s (%s); idle event loop: largest gap %.1f ms; load average %s\n",
                    qPrintable(exfatStick.root), qPrintable(image.device()), qPrintable(exfatStick.folder),
                    idleGaps.largestMs,
                    qPrintable(output(QStringLiteral("cut"), {QStringLiteral("-d "), QStringLiteral("-f1-3"),
                                                              QStringLiteral("/proc/loadavg")})));
        if (ext4Stick)
            std::printf("ext4 stick %s on %s (%s)\n", qPrintable(ext4Stick->root), qPrintable(ext4->device()),
                        qPrintable(ext4Stick->folder));
        bool leadHeading = false, rateHeading = false;
        for (const RunKind& kind : kinds) {
            if (interrupted)
                break;
            if (kind.lead && !leadHeading)
                std::printf("%-13s %8s %6s %11s %10s %13s %11s\n", "run", "MB/s set", "rounds", "wizard MB/s",
                            "lead max s", "notice max s", "gap max ms");
            else if (!kind.lead && !rateHeading)
                std::printf("%-6s %8s %6s %11s %12s %6s %11s %8s %11s\n", "run", "MB/s set", "rounds", "wizard MB/s",
                            "cp+sync MB/s", "ratio", "gap max ms", "at s", "gap med ms");
            (kind.lead ? leadHeading : rateHeading) = true;
            const Stick& stick = kind.ext4 ? *ext4Stick : exfatStick;
            const Dataset d = datasetFor(kind, o, work.path());
            run(QStringLiteral("sync"), {});
            const SlowStick slow(*stick.image, kind.bytesPerSecond);
            need(slow.slowed(), QStringLiteral("the stick could not be slowed"));
            Summary s;
            measure(kind, d, stick, ctx, dialogs, o, s);
            printSummary(kind, d, s);
            if (!o.keep)
                for (const QString& f : d.files)
                    QFile::remove(f);
        }
        if (rateHeading)
            std::printf("targets: largest gap <= 50 ms at every speed and through the stall; "
                        "wizard >= 0.97 of cp+sync on the slowed stick (the stall's ratio is against cp+sync "
                        "plus the stall)\n");
        if (leadHeading)
            std::printf("lead targets: a file shown as passed is on the stick under its name within about 1 s "
                        "(1.2 s allowed), and 'not responding' is never shown while the stick writes\n");
        need(dialogs.unexpected == 0, QStringLiteral("%1 unexpected boxes").arg(dialogs.unexpected));
    } catch (const Fault& f) {
        std::fprintf(stderr, "FAULT: %s\n", f.what());
        status = 1;
    }
    return status;
}

// The copy run, with the real copier and drive map, on sticks whose power is cut at many
// points: after the run reports completion every file is on the stick, byte for byte; at
// any other moment no name the user sees holds anything but a whole file.
#include "platform/linux/copier/filecopier_linux.h"
#include "platform/linux/volumes/linuxvolumes.h"
#include "support/headlessrun.h"
#include "support/powercutstick.h"
#include "transfer/copyrun.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <random>
#include <unistd.h>

namespace {

using Kind = PowerCutStick::Kind;

constexpr int kFiles = 24;
const QString kFolder = QStringLiteral("Music");
const QString kUserFile = QStringLiteral("notes.txt");

QByteArray randomBytes(std::mt19937& gen, qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (char& c : data)
        c = char(gen());
    return data;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Written and flushed to the device.
bool writeSynced(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.flush() && ::fsync(f.handle()) == 0;
}

std::optional<QByteArray> readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// What a run copies, and what some of its names held on the stick before.
struct Album {
    QTemporaryDir dir{QStringLiteral("/var/tmp/kv-powercut-%1-album-XXXXXX").arg(getpid())};
    QStringList names, sources;
    QList<QByteArray> contents;
    QMap<QString, QByteArray> before;  // destination names that already held a file
    QByteArray userFile;

    Album()
    {
        std::mt19937 gen(22);
        for (int i = 1; i <= kFiles; ++i) {
            const QString name = QStringLiteral("pc%1.mp3").arg(i, 2, 10, QLatin1Char('0'));
            names << name;
            contents << randomBytes(gen, 30'000 + qsizetype(gen() % 270'000));
            sources << dir.filePath(name);
            writeFile(sources.last(), contents.last());
        }
        for (int i : {2, 10, 18})
            before[names.at(i)] = randomBytes(gen, 50'000 + qsizetype(gen() % 100'000));
        userFile = "a file of the stick's owner, never ours to touch\n";
    }

    // The stick as its owner had it before the run.
    bool fill(const QString& root) const
    {
        if (!QDir(root).mkdir(kFolder) || !writeFile(root + '/' + kFolder + '/' + kUserFile, userFile))
            return false;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!writeFile(root + '/' + kFolder + '/' + it.key(), it.value()))
                return false;
        return true;
    }
};

// Where in a run the power goes.
struct CutPoint {
    enum At { Never, Completion, FileDone, Moment } at = Never;
    int file = 0;  // FileDone: once the page has passed this many files
    int ms = 0;  // Moment: this long after the start
    quint64 seed = 0;  // which unflushed writes survive (0: none)

    QString describe() const
    {
        const QString s = seed ? QStringLiteral(", a random part of the unflushed writes kept (seed %1)").arg(seed)
                               : QStringLiteral(", every unflushed write lost");
        switch (at) {
        case Never: return QStringLiteral("no cut");
        case Completion: return QStringLiteral("cut as the run reports completion") + s;
        case FileDone: return QStringLiteral("cut as the page passes file %1").arg(file) + s;
        case Moment: return QStringLiteral("cut %1 ms into the run").arg(ms) + s;
        }
        return {};
    }
};

struct Outcome {
    bool ended = false;
    bool cut = false;
    QString cutAnswer;
    int passedAtCut = 0;  // files the page had passed when the power went
    bool completedAtCut = false;  // the run had reported every file copied
    int notCopied = -1;
    qint64 ms = 0;
};

// One run of the album into the folder, with the production copier and drive map.
Outcome copyFiles(LinuxVolumes& volumes, const QStringList& sources, const QString& folder, PowerCutStick* stick,
                  const CutPoint& point)
{
    volumes.refresh();
    LinuxFileCopier copier;
    HeadlessRun h(copier, volumes, sources, volumes.toLetter(folder));
    RecordingView& page = h.view;
    WizardFlags& flags = h.flags;
    CopyRun& run = h.run;

    Outcome out;
    auto cut = [&] {
        if (out.cut || point.at == CutPoint::Never)
            return;
        out.passedAtCut = page.passed;
        out.completedAtCut = page.notCopied == 0;
        out.cut = stick->cut(point.seed, &out.cutAnswer);
        // The user gives up on a dead stick.
        flags.stopRequested = true;
    };
    page.onFileDone = [&](int passed) {
        if (point.at == CutPoint::FileDone && passed == point.file)
            cut();
    };
    QEventLoop loop;
    QElapsedTimer clock;
    QObject::connect(&run, &CopyRun::ended, &loop, [&] {
        out.ms = clock.elapsed();
        if (point.at == CutPoint::Completion)
            cut();
        loop.quit();
    });
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, cut);
    if (point.at == CutPoint::Moment)
        moment.start(point.ms);
    QTimer::singleShot(90'000, &loop, &QEventLoop::quit);
    clock.start();
    run.start();
    if (run.running())
        loop.exec();
    out.ended = !run.running();
    // A moment after the end: the power goes all the same.
    cut();
    out.notCopied = page.notCopied;
    return out;
}

QStringList namesIn(const QString& folder)
{
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

QStringList ourTemporaries(const QString& folder)
{
    QStringList found;
    for (const QString& n : namesIn(folder))
        if (n.contains(QLatin1String(".korvane-")))
            found << n;
    return found;
}

struct Tally {
    int points = 0;
    int passedNotAtName = 0;  // files the page had passed that the stick did not hold under their names
    int leftovers = 0;  // our temporary files found after a cut
    int secondRuns = 0;  // runs into a folder that held such leftovers
};

struct FsCase {
    Kind kind;
    const char* name;
    // ext4 journals: it must survive writes reordered between flushes. exFAT promises nothing
    // of the kind, so its cuts lose everything unflushed.
    bool reorder;
};

void PrintTo(const FsCase& c, std::ostream* os)
{
    *os << c.name;
}

class PowerCutTest : public ::testing::TestWithParam<FsCase> {
protected:
    void SetUp() override
    {
        KV_REQUIRE_POWER_CUTS();
        PowerCutStick::clearAfterEndedRuns();
        ASSERT_TRUE(work_.isValid());
        templateImage_ = work_.filePath(QStringLiteral("template.img"));
        QString why;
        ASSERT_TRUE(PowerCutStick::makeImage(
            GetParam().kind, templateImage_, 48, [this](const QString& root) { return album_.fill(root); }, &why))
            << why.toStdString();
    }

    // One stick, one run, one cut; then the stick is checked as it comes back. With
    // `secondRun`, another file is copied into the folder if the cut left files of ours there.
    void tryPoint(const CutPoint& point, bool secondRun = false)
    {
        SCOPED_TRACE(point.describe().toStdString());
        PowerCutStick stick(GetParam().kind, templateImage_);
        QString why;
        ASSERT_TRUE(stick.start(&why)) << why.toStdString();
        const QString folder = stick.mountPoint() + '/' + kFolder;
        const Outcome run = copyFiles(volumes_, album_.sources, folder, &stick, point);
        ASSERT_TRUE(run.ended) << "the run never ended";
        ASSERT_TRUE(run.cut) << "the layer did not answer the cut: " << run.cutAnswer.toStdString();
        ++tally_.points;
        lastRunMs_ = qMax(lastRunMs_, run.ms);
        if (point.at == CutPoint::Completion) {
            ASSERT_TRUE(run.completedAtCut);
            ASSERT_EQ(run.notCopied, 0) << "a run on a live stick failed files";
        }

        ASSERT_TRUE(stick.recover(&why)) << why.toStdString();
        checkStick(stick.mountPoint(), run);

        // The next run into that folder, of another file, clears what the cut run left.
        if (!secondRun || ourTemporaries(folder).isEmpty())
            return;
        ++tally_.secondRuns;
        const QString other = work_.filePath(QStringLiteral("another.mp3"));
        ASSERT_TRUE(writeFile(other, QByteArray(40'000, 'x')));
        const Outcome again = copyFiles(volumes_, {other}, folder, nullptr, CutPoint{});
        ASSERT_TRUE(again.ended);
        EXPECT_EQ(again.notCopied, 0);
        EXPECT_EQ(readFile(folder + QStringLiteral("/another.mp3")), QByteArray(40'000, 'x'));
        EXPECT_EQ(ourTemporaries(folder), QStringList()) << "a run into the folder left our temporary files there";
    }

    void TearDown() override
    {
        EXPECT_EQ(PowerCutStick::leftBehind(), QStringList()) << "the sticks left these behind";
    }

    void checkStick(const QString& root, const Outcome& run)
    {
        const QString folder = root + '/' + kFolder;
        QStringList visible;
        for (int i = 0; i < kFiles; ++i) {
            const QString& name = album_.names.at(i);
            const std::optional<QByteArray> now = readFile(folder + '/' + name);
            const bool whole = now == album_.contents.at(i);
            if (run.completedAtCut)
                EXPECT_TRUE(whole) << name.toStdString()
                                   << " is not the whole copy though the run had reported completion";
            else if (album_.before.contains(name))
                EXPECT_TRUE(whole || now == album_.before.value(name))
                    << name.toStdString() << " holds neither the new copy nor what it held before";
            else
                EXPECT_TRUE(whole || !now) << name.toStdString() << " holds a part of a file";
            if (i < run.passedAtCut && !whole)
                ++tally_.passedNotAtName;
        }
        EXPECT_EQ(readFile(folder + '/' + kUserFile), album_.userFile);

        // Nothing of ours where the user looks: only the album's names and what was there.
        QStringList expected = album_.names;
        expected << kUserFile;
        for (const QString& n : namesIn(folder)) {
            if (!n.startsWith('.'))
                EXPECT_TRUE(expected.contains(n)) << "a name of ours the user sees: " << n.toStdString();
            else
                EXPECT_TRUE(n.contains(QLatin1String(".korvane-"))) << "an unknown hidden file: " << n.toStdString();
        }
        tally_.leftovers += int(ourTemporaries(folder).size());
        QStringList rootNames = namesIn(root);
        rootNames.removeAll(QStringLiteral("lost+found"));
        EXPECT_EQ(rootNames, QStringList{kFolder});
    }

    QTemporaryDir work_{QStringLiteral("/var/tmp/kv-powercut-%1-work-XXXXXX").arg(getpid())};
    QString templateImage_;
    Album album_;
    LinuxVolumes volumes_{[] {
        LinuxVolumes::Config c;
        c.useUDisks = false;
        return c;
    }()};
    Tally tally_;
    qint64 lastRunMs_ = 0;
};

// The stick itself: a cut loses what no flush reached and keeps what one did, so the
// checks below cannot pass on a stick that keeps everything.
TEST_P(PowerCutTest, theStickKeepsOnlyWhatAFlushReached)
{
    PowerCutStick stick(GetParam().kind, templateImage_);
    QString why;
    ASSERT_TRUE(stick.start(&why)) << why.toStdString();
    const QString flushed = stick.mountPoint() + QStringLiteral("/flushed.bin");
    const QString unflushed = stick.mountPoint() + QStringLiteral("/unflushed.bin");
    const QByteArray data(300'000, 'f');
    ASSERT_TRUE(writeSynced(flushed, data));
    // And the new entry in its folder.
    ASSERT_TRUE(runTool({"sync", "-f", flushed}).ok());
    ASSERT_TRUE(writeFile(unflushed, data));
    QString answer;
    ASSERT_TRUE(stick.cut(0, &answer)) << answer.toStdString();
    EXPECT_FALSE(writeSynced(stick.mountPoint() + QStringLiteral("/after.bin"), data))
        << "the stick took a write after its power went";
    ASSERT_TRUE(stick.recover(&why)) << why.toStdString();
    EXPECT_EQ(readFile(flushed), data);
    EXPECT_NE(readFile(unflushed), data) << "the cut kept a file no flush had reached";
    EXPECT_EQ(readFile(stick.mountPoint() + QStringLiteral("/after.bin")), std::nullopt);
}

TEST_P(PowerCutTest, completionMeansEveryFileIsOnTheStick)
{
    tryPoint({CutPoint::Completion, 0, 0, 0});
    if (GetParam().reorder)
        tryPoint({CutPoint::Completion, 0, 0, 7});
}

TEST_P(PowerCutTest, aCutAtAnyPointLeavesWholeFilesOnly)
{
    // The run's length on this stick sets the range of the random moments.
    tryPoint({CutPoint::Completion, 0, 0, GetParam().reorder ? 1u : 0u});
    if (HasFatalFailure())
        return;
    const qint64 runMs = qMax<qint64>(lastRunMs_, 1);
    std::mt19937 gen(2201);
    quint64 seed = 100;
    for (int file = 1; file <= kFiles && !HasFatalFailure(); ++file)
        tryPoint({CutPoint::FileDone, file, 0, GetParam().reorder ? ++seed : 0u});
    for (int i = 0; i < 60 && !HasFatalFailure(); ++i)
        tryPoint({CutPoint::Moment, 0, int(gen() % quint32(runMs)), GetParam().reorder ? ++seed : 0u});
    std::printf("[ power cuts ] %s: %d cut points tried, a run takes %lld ms; files the page had passed "
                "not yet under their names: %d; our temporary files left after the cuts: %d\n",
                GetParam().name, tally_.points, static_cast<long long>(runMs), tally_.passedNotAtName, tally_.leftovers);
}

TEST_P(PowerCutTest, theNextRunIntoTheFolderClearsWhatACutLeft)
{
    // Not every cut leaves one: the first three that do are followed.
    tryPoint({CutPoint::Completion, 0, 0, 0});
    const qint64 runMs = qMax<qint64>(lastRunMs_, 1);
    for (int file = 1; file <= kFiles && tally_.secondRuns < 3 && !HasFatalFailure(); ++file)
        tryPoint({CutPoint::FileDone, file, 0, GetParam().reorder ? quint64(file) : 0u}, true);
    std::mt19937 gen(2202);
    for (int i = 0; i < 40 && tally_.secondRuns < 3 && !HasFatalFailure(); ++i)
        tryPoint({CutPoint::Moment, 0, int(gen() % quint32(runMs)), GetParam().reorder ? quint64(500 + i) : 0u}, true);
    std::printf("[ power cuts ] %s: %d of %d cuts left temporary files of ours, each followed by a run into "
                "their folder\n",
                GetParam().name, tally_.secondRuns, tally_.points);
}

INSTANTIATE_TEST_SUITE_P(Sticks, PowerCutTest,
                         ::testing::Values(FsCase{Kind::Ext4, "ext4", true}, FsCase{Kind::Exfat, "exfat", false}),
                         [](const ::testing::TestParamInfo<FsCase>& info) { return std::string(info.param.name); });

}  // namespace

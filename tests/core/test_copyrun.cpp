#include "transfer/copyrun.h"

#include "support/fakefilecopier.h"
#include "support/fakevolumes.h"
#include "support/recordingview.h"
#include "support/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Three files on the computer (C:) and a stick (F:) to copy them to.
struct RunFixture : ::testing::Test {
    QTemporaryDir computer, stick;
    FakeVolumes volumes;
    FakeFileCopier copier;
    WizardFlags flags;
    QObject window;
    RecordingView view;

    void SetUp() override
    {
        volumes.add(QLatin1Char('C'), Volumes::Fixed, computer.path());
        volumes.add(QLatin1Char('F'), Volumes::Removable, stick.path());
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
            QFile f(computer.filePath(QLatin1String(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1000, 'x'));
            view.sources << QStringLiteral("C:\\") + QLatin1String(name);
            view.natives << f.fileName();
        }
        view.destination = QStringLiteral("F:\\");
    }
    CopyRunSetup setup() { return runSetup(view, window, flags, copier, volumes); }
    // Lets events run until the run has ended; false when it did not within a few seconds.
    static bool waitFor(CopyRun& run)
    {
        QSignalSpy ended(&run, &CopyRun::ended);
        return !run.running() || ended.wait(5000);
    }
};

TEST_F(RunFixture, StartReturnsAtOnceAndTheRunGoesOnThroughTheEventLoop)
{
    CopyRun run(setup());
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(0);
    run.start();
    EXPECT_TRUE(run.running());
    EXPECT_EQ(view.events, (QStringList{QStringLiteral("begin 3"), QStringLiteral("Copying: C:\\a.mp3")}))
        << "nothing is copied before start() returns";
    ASSERT_TRUE(waitFor(run));
    EXPECT_EQ(view.events,
              (QStringList{QStringLiteral("begin 3"), QStringLiteral("Copying: C:\\a.mp3"),
                           QStringLiteral("Overall progress: 33% Complete"), QStringLiteral("Copying: C:\\b.mp3"),
                           QStringLiteral("Overall progress: 66% Complete"), QStringLiteral("Copying: C:\\c.mp3"),
                           texts::overallComplete, QStringLiteral("completed 0 0 of 3")}));
    EXPECT_GE(ticks, 3 * 5) << "the window's events ran between the copier's steps";
    EXPECT_TRUE(view.percents.contains(100));
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        EXPECT_EQ(QFile(stick.filePath(QLatin1String(name))).size(), 1000);
}

// The flags are read before each file; whichever way the run ends, the commits come first.
TEST_F(RunFixture, StopsAfterTheCurrentFileOnlyOnceItsCopiesAreCommitted)
{
    struct Case {
        int exitConfirmed;
        const char* last;
    };
    for (const Case c : {Case{0, "stopped"}, Case{1, "leave"}}) {
        SCOPED_TRACE(c.last);
        view.events.clear();
        flags = {};
        copier.deferCommits = true;
        const int finishBefore = copier.finishCalls;
        view.onStart = [&](int i) {
            if (i == 1) {
                flags.stopRequested = true;
                flags.exitConfirmed = c.exitConfirmed;
            }
        };
        int filesAtCommit = -1;
        copier.onFinish = [&] { filesAtCommit = int(QDir(stick.path()).entryList(QDir::Files).size()); };
        CopyRun run(setup());
        run.start();
        ASSERT_TRUE(waitFor(run));
        EXPECT_EQ(view.events.last(), QLatin1String(c.last));
        EXPECT_EQ(view.events.filter(QStringLiteral("Copying: ")).size(), 2) << "the file in hand was finished";
        EXPECT_EQ(copier.finishCalls - finishBefore, 1);
        EXPECT_EQ(filesAtCommit, 0) << "nothing at its name before the commit";
        EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files).size(), 2);
        EXPECT_EQ(flags.stopRequested, c.exitConfirmed == 1) << "a plain stop does not linger";
        QDir(stick.path()).removeRecursively();
        QDir().mkpath(stick.path());
    }
}

TEST_F(RunFixture, CommitFailuresAreReportedInListOrder)
{
    copier.deferCommits = true;
    copier.failCommitFor(view.natives.at(0), 28, QStringLiteral("The drive is full."));
    copier.failFor(view.natives.at(2), 5, QStringLiteral("The drive could not be read."));
    CopyRun run(setup());
    run.start();
    ASSERT_TRUE(waitFor(run));
    EXPECT_EQ(view.events.last(), QStringLiteral("completed 5 2 of 3"));
    EXPECT_EQ(view.report, QStringLiteral("Copy Error - 2 files could not be copied:\nC:\\a.mp3: The drive is full.\n"
                                          "C:\\c.mp3: The drive could not be read."));
}

// A late failure belongs to the copy it came from, even where two copies of the list are
// alike in source and destination: here the second copy of a.mp3, listed after b.mp3.
TEST_F(RunFixture, ALateFailureIsToldOfTheCopyItCameFromWhenAFileIsListedTwice)
{
    view.sources = {view.sources.at(0), view.sources.at(1), view.sources.at(0)};
    view.natives = {view.natives.at(0), view.natives.at(1), view.natives.at(0)};
    copier.deferCommits = true;
    copier.failFor(view.natives.at(1), 5, QStringLiteral("The drive could not be read."));
    copier.failCommitOfCall(2, 28, QStringLiteral("The drive is full."));
    CopyRun run(setup());
    run.start();
    ASSERT_TRUE(waitFor(run));
    EXPECT_EQ(view.events.last(), QStringLiteral("completed 28 2 of 3"));
    EXPECT_EQ(view.report,
              QStringLiteral("Copy Error - 2 files could not be copied:\nC:\\b.mp3: The drive could not be read.\n"
                             "C:\\a.mp3: The drive is full."));
}

TEST_F(RunFixture, AWindowGoneMidFileIsNeverToldAgainAndTheFileIsFinished)
{
    auto* owner = new QObject;
    CopyRunSetup s = setup();
    s.window = owner;
    copier.onReport(0, 1, [&] { delete owner; });
    CopyRun run(s);
    run.start();
    ASSERT_TRUE(waitFor(run));
    EXPECT_EQ(view.events, (QStringList{QStringLiteral("begin 3"), QStringLiteral("Copying: C:\\a.mp3")}));
    EXPECT_EQ(copier.calls.size(), 1);
    EXPECT_EQ(copier.calls[0].reports.size(), 5);
    EXPECT_FALSE(copier.busy());
}

// A drive that stops answering mid-file, then answers again: the page is told both,
// and the run goes on as if nothing happened.
TEST_F(RunFixture, AStallIsShownAndGoesAwayWhenDataFlowsAgain)
{
    CopyRunSetup s = setup();
    s.stallAfterMs = 300;
    copier.onReport(1, 1, [&] {
        copier.stall();
        QTimer::singleShot(1200, [&] { copier.resume(); });
    });
    CopyRun run(s);
    run.start();
    ASSERT_TRUE(waitFor(run));
    const qsizetype stalled = view.events.indexOf(QStringLiteral("stalled"));
    ASSERT_GE(stalled, 0);
    EXPECT_EQ(view.events.at(stalled - 1), QStringLiteral("Copying: C:\\b.mp3"));
    EXPECT_EQ(view.events.at(stalled + 1), QStringLiteral("answers"));
    EXPECT_EQ(view.events.count(QStringLiteral("stalled")), 1);
    EXPECT_EQ(view.events.last(), QStringLiteral("completed 0 0 of 3"));
}

// Back or Exit answered Yes while the drive does not answer: the run ends at once,
// and the file in hand is given up, never left half written.
TEST_F(RunFixture, AStopDuringAStallTakesEffectWithoutWaitingForTheDrive)
{
    struct Case {
        int exitConfirmed;
        const char* last;
    };
    for (const Case c : {Case{0, "stopped"}, Case{1, "leave"}}) {
        SCOPED_TRACE(c.last);
        view.events.clear();
        flags = {};
        CopyRunSetup s = setup();
        s.stallAfterMs = 300;
        const int callsBefore = int(copier.calls.size());
        copier.onReport(callsBefore + 1, 1, [&] {
            copier.stall();
            QTimer::singleShot(600, [&] {
                flags.stopRequested = true;
                flags.exitConfirmed = c.exitConfirmed;
            });
        });
        CopyRun run(s);
        run.start();
        ASSERT_TRUE(waitFor(run));
        EXPECT_TRUE(copier.busy()) << "the run ended while the drive still did not answer";
        EXPECT_EQ(view.events.last(), QLatin1String(c.last));
        EXPECT_EQ(flags.stopRequested, c.exitConfirmed == 1);
        copier.resume();
        copier.waitIdle();
        EXPECT_EQ(copier.calls.last().result.error, ECANCELED);
        EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.mp3")})
            << "the file given up was never written";
        QFile::remove(stick.filePath(QStringLiteral("a.mp3")));
    }
}

// The copier is handed the next files before the current one is done, so it never waits on
// the window between files; the window still takes them one at a time, in order.
TEST_F(RunFixture, TheCopierIsHandedTheNextFilesAheadAndTheyAreTakenInTurn)
{
    int queuedAtStart = -1;
    view.onStart = [&](int i) {
        if (i == 0)
            QTimer::singleShot(0, [&] { queuedAtStart = copier.queued(); });
    };
    CopyRun run(setup());
    run.start();
    ASSERT_TRUE(waitFor(run));
    EXPECT_EQ(queuedAtStart, 2) << "b and c wait in the copier while a is copied";
    EXPECT_EQ(view.events.filter(QStringLiteral("Copying: ")),
              (QStringList{QStringLiteral("Copying: C:\\a.mp3"), QStringLiteral("Copying: C:\\b.mp3"),
                           QStringLiteral("Copying: C:\\c.mp3")}));
    EXPECT_EQ(view.events.last(), QStringLiteral("completed 0 0 of 3"));
}

// A file handed over ahead goes where its turn says: when the stick's letter went, or now
// names another stick, what was handed over is given up untouched and the file is handed
// over afresh (or fails as a drive that has gone).
TEST_F(RunFixture, AFileWhoseDriveChangedSinceItWasHandedOverIsHandedOverAgainAtItsTurn)
{
    QTemporaryDir other;
    copier.onReport(0, 0, [&] {
        volumes.remove(QLatin1Char('F'));
        volumes.add(QLatin1Char('F'), Volumes::Removable, other.path());
    });
    CopyRun run(setup());
    run.start();
    ASSERT_TRUE(waitFor(run));
    EXPECT_EQ(view.events.last(), QStringLiteral("completed 0 0 of 3"));
    EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.mp3")});
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("b.mp3"), QStringLiteral("c.mp3")}));
    ASSERT_EQ(copier.calls.size(), 3) << "nothing given up had started";
    EXPECT_EQ(copier.calls[1].dest, other.filePath(QStringLiteral("b.mp3")));

    // The letter gone for good: the next file fails as a drive that has gone, and the
    // last one too, without a copy of either started.
    view.events.clear();
    copier.calls.clear();
    QDir(other.path()).removeRecursively();
    QDir().mkpath(other.path());
    copier.onReport(0, 0, [&] { volumes.remove(QLatin1Char('F')); });
    CopyRun again(setup());
    again.start();
    ASSERT_TRUE(waitFor(again));
    EXPECT_EQ(view.events.last(), QStringLiteral("completed 19 2 of 3"));
    EXPECT_EQ(view.report, QStringLiteral("Copy Error - 2 files could not be copied:\n"
                                          "C:\\b.mp3: The destination drive cannot be found.\n"
                                          "C:\\c.mp3: The destination drive cannot be found."));
    EXPECT_EQ(copier.calls.size(), 1);
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.mp3")});
}

}  // namespace

/*
 * Tests askDrive, which runs drive work under the time bound and busy pointer described by a
 * DriveWait and returns its answer as an optional. A quick answer comes back before any event
 * runs. A slow one lets timers and painting run but drops input, and shows an hourglass unless one
 * is already shown. Work that outlasts its bound gives nullopt, and the same drive is refused at
 * once until that work ends. Each DriveAnswered call restarts the bound, and off the window's
 * thread the caller simply blocks. Gate supplies hanging work and releases it when the test ends.
 */
#include "platform/drivewait.h"
#include "support/fakeplatform.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
using namespace std::chrono_literals;

// Work that hangs as a stalled stick does, until the gate opens (at the latest when
// the test ends, so no thread is left behind for ever).
struct Gate {
    // Shared so that the hanging lambda keeps the flag alive even if the worker thread outlives
    // the Gate.
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
    ~Gate() { *open = true; }
    std::function<void()> hang() const
    {
        return [o = open] {
            // Polls every 5 ms until the flag is set.
            while (!*o)
                std::this_thread::sleep_for(5ms);
        };
    }
};

// Asks the drive until it answers again (the work it still owed has ended).
bool answersAgain(const QString& drive)
{
    return QTest::qWaitFor(
        [&] {
            // value_or(false) counts a refused question as "not yet", so qWaitFor keeps asking,
            // for up to 3 s.
            return askDrive<bool>({200ms, nullptr, drive}, [] { return true; }).value_or(false);
        },
        3000);
}

}  // namespace

TEST(DriveWait, AQuickAnswerComesBackWithoutLettingEventsRun)
{
    FakeCursor cursor;
    bool timerRan = false;
    // A zero-delay timer runs only when events are processed, so it shows whether askDrive let any
    // run.
    QTimer::singleShot(0, [&] { timerRan = true; });
    EXPECT_EQ(askDrive<int>({driveBound::kQuery, &cursor, QStringLiteral("/quick")}, [] { return 42; }), 42);
    EXPECT_FALSE(timerRan) << "nothing can happen inside a call that answered at once";
    // An empty history means the pointer was never changed for a quick answer.
    EXPECT_TRUE(cursor.history.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(timerRan);
}

// Work that is known to take a while (a listing) asks for events to run sooner than a
// quick query would.
TEST(DriveWait, AShorterAtOnceLetsEventsRunSooner)
{
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    DriveWait wait{driveBound::kQuery, nullptr, QStringLiteral("/listing")};
    // With 1 ms instead of the query default, events start running during the work's 30 ms sleep.
    wait.atOnce = 1ms;
    EXPECT_EQ(askDrive<int>(wait,
                            [] {
                                std::this_thread::sleep_for(30ms);
                                return 5;
                            }),
              5);
    EXPECT_TRUE(timerRan) << "events ran before the work's 30 ms were over";
}

// A bounded query and a format (no bound) wait alike while the drive works.
TEST(DriveWait, ASlowAnswerLetsTheWindowPaintAndTickButTakesNoInput)
{
    // kNone is a wait with no bound; both waits must behave alike while the work runs.
    for (const driveBound::Span bound : {driveBound::kQuery, driveBound::kNone}) {
        SCOPED_TRACE(bound.count());
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Go"), &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(10);
        // The click and key at 100 ms land inside the 400 ms wait.
        QTimer::singleShot(100, [&] {
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(button, Qt::Key_Space);
        });
        FakeCursor cursor;
        bool insideWait = false;
        Cursor::Pointer pointerMeanwhile = Cursor::Default;
        // At 250 ms, still inside the wait, this records whether a wait is running and which
        // pointer is shown.
        QTimer::singleShot(250, [&] {
            insideWait = driveWaitRunning();
            pointerMeanwhile = cursor.pointer();
        });

        const std::optional<QString> answer = askDrive<QString>({bound, &cursor, QStringLiteral("/slow")}, [] {
            std::this_thread::sleep_for(400ms);
            return QStringLiteral("answer");
        });
        tick.stop();
        EXPECT_EQ(answer, QStringLiteral("answer"));
        EXPECT_GE(ticks, 5) << "the window's timers ran during the wait";
        EXPECT_EQ(clicks, 0) << "a click or key made inside the wait is dropped";
        EXPECT_TRUE(insideWait);
        EXPECT_FALSE(driveWaitRunning());
        EXPECT_EQ(pointerMeanwhile, Cursor::Hourglass);
        // The hourglass is set once and put back to Default once.
        EXPECT_EQ(cursor.history, (QList<Cursor::Pointer>{Cursor::Hourglass, Cursor::Default}));

        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clicks, 1) << "input reaches the window again after the wait";
    }
}

TEST(DriveWait, APointerThePageShowsAlreadyIsLeftAsItIs)
{
    FakeCursor cursor;
    cursor.setPointer(Cursor::Hourglass);
    // Clearing the history means any change made by askDrive would show up here.
    cursor.history.clear();
    EXPECT_EQ(askDrive<int>({driveBound::kQuery, &cursor, QStringLiteral("/page-busy")},
                            [] {
                                std::this_thread::sleep_for(300ms);
                                return 1;
                            }),
              1);
    EXPECT_TRUE(cursor.history.isEmpty());
    EXPECT_EQ(cursor.current, Cursor::Hourglass);
}

TEST(DriveWait, ADriveThatDoesNotAnswerIsUnreadableAndNotAskedAgainUntilItHasAnswered)
{
    const QString stalled = QStringLiteral("/media/stalled");
    Gate gate;
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QElapsedTimer took;
    took.start();
    // A 200 ms bound on work that never ends gives nullopt after at least 200 ms, and well under 2
    // s.
    EXPECT_EQ(askDrive<bool>({200ms, nullptr, stalled},
                             [hang = gate.hang()] {
                                 hang();
                                 return true;
                             }),
              std::nullopt);
    EXPECT_GE(took.elapsed(), 200);
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_GE(ticks, 5) << "the window's timers ran while the drive was silent";

    // The drive still owes the first answer: the next question fails at once, and
    // does not leave a second thread hanging on it.
    auto asked = std::make_shared<std::atomic<bool>>(false);
    took.restart();
    // Under 150 ms shows that nothing waited, and asked staying false shows that the work never
    // started.
    EXPECT_EQ(askDrive<bool>({200ms, nullptr, stalled}, [asked] { return *asked = true; }), std::nullopt);
    EXPECT_LT(took.elapsed(), 150);
    EXPECT_FALSE(*asked);
    EXPECT_EQ(askDrive<int>({200ms, nullptr, QStringLiteral("/media/other")}, [] { return 7; }), 7)
        << "another drive is asked as ever";

    *gate.open = true;
    // Once the gate opens, the owed work ends and the drive answers again.
    EXPECT_TRUE(answersAgain(stalled));
}

TEST(DriveWait, ALongListingIsBoundedPerAnswerNotAsAWhole)
{
    // Ten answers at 50 ms each take 500 ms in all, well over the 150 ms bound. The call still
    // succeeds because each answered() restarts the bound.
    const auto answering = [](const DriveAnswered& answered) {
        int entries = 0;
        for (; entries < 10; ++entries) {
            std::this_thread::sleep_for(50ms);
            answered();
        }
        return entries;
    };
    EXPECT_EQ(askDrive<int>({150ms, nullptr, QStringLiteral("/media/long")}, answering), 10);

    Gate gate;
    const auto stopping = [hang = gate.hang()](const DriveAnswered& answered) {
        // One answer, then silence: the bound runs out 150 ms after that last answer, giving
        // nullopt.
        answered();
        hang();
        return 1;
    };
    EXPECT_EQ(askDrive<int>({150ms, nullptr, QStringLiteral("/media/stops")}, stopping), std::nullopt);
}

// Off the window's thread nothing runs events: the caller blocks, bounded all the same.
TEST(DriveWait, OnAnotherThreadTheCallerBlocksWithTheSameBound)
{
    Gate gate;
    // Starting as true means the nullopt checked later must have come from askDrive.
    std::optional<bool> silent = true;
    std::optional<int> quick;
    std::thread::id caller, ranOn;
    qint64 silentTook = 0;
    std::thread([&] {
        caller = std::this_thread::get_id();
        QElapsedTimer took;
        took.start();
        silent = askDrive<bool>({150ms, nullptr, QStringLiteral("/media/off-thread")}, [hang = gate.hang()] {
            hang();
            return true;
        });
        silentTook = took.elapsed();
        quick = askDrive<int>({150ms, nullptr, QStringLiteral("/media/off-thread-quick")}, [] { return 3; });
        // With no bound and no drive, the work runs on the calling thread itself.
        ranOn = *askDrive<std::thread::id>({driveBound::kNone, nullptr, {}}, [] { return std::this_thread::get_id(); });
    }).join();
    EXPECT_EQ(silent, std::nullopt);
    // The 150 ms bound holds on another thread too, even though no events run there.
    EXPECT_GE(silentTook, 150);
    EXPECT_LT(silentTook, 2000);
    EXPECT_EQ(quick, 3);
    EXPECT_EQ(ranOn, caller) << "work without a bound runs on the calling thread there";
}

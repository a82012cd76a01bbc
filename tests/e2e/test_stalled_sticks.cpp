// Sticks that stop answering (their file system's daemon stopped) while the program
// runs: the window goes on, the stalled stick reads as not ready, the others work.
#include "configure/form4_ui.h"
#include "download/form1_ui.h"
#include "e2efixture.h"
#include "support/listrows.h"
#include "support/texts.h"
#include "upload/form3_ui.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Ticks of a timer of the window's thread: they come only while that thread's events run.
class Pulse {
public:
    // Both clocks start here with the 20 ms timer, so build it on the window's thread just before
    // the action it watches and call stop() just after.
    Pulse()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Each tick keeps the largest time since the one before it. While events run the gap
            // stays near 20 ms, but a call that blocks the thread for 3 s shows up as a gap of
            // about 3000.
            longestGap_ = qMax(longestGap_, since_.restart());
            ++ticks_;
        });
        since_.start();
        took_.start();
        timer_.start(20);
    }
    void stop()
    {
        timer_.stop();
        // This adds the time since the last tick, so a block that lasts right up to stop() is
        // still counted in the largest gap.
        longestGap_ = qMax(longestGap_, since_.elapsed());
        tookMs_ = took_.elapsed();
    }
    int ticks() const { return ticks_; }
    qint64 longestGap() const { return longestGap_; }
    qint64 took() const { return tookMs_; }

private:
    QTimer timer_;
    QElapsedTimer since_, took_;
    // Both are in milliseconds; tookMs_ stays 0 until stop() sets it.
    qint64 longestGap_ = 0, tookMs_ = 0;
    int ticks_ = 0;
};

// What a wait on a stalled stick must look like: the bound ended it, and the window
// ran all along.
void expectWindowRanWhileWaiting(const Pulse& pulse)
{
    // The four bounds together separate a bounded wait that kept the window running from both a
    // quick answer and a hang. For example, 3000 ms with 150 ticks and a 25 ms gap passes, while
    // 3000 ms with 2 ticks and a 2900 ms gap fails the last two checks.
    EXPECT_GE(pulse.took(), 1000) << "the stick was asked and did not answer";
    EXPECT_LT(pulse.took(), 15000) << "the wait has a bound";
    EXPECT_GE(pulse.ticks(), 10) << "the window's events ran during the wait";
    EXPECT_LT(pulse.longestGap(), 1000) << pulse.ticks() << " ticks in " << pulse.took() << " ms";
}

}  // namespace

// Two sticks are mounted and only one is stalled; each step checks what the page shows for that
// stick and how long choosing it took.
TEST(StalledSticks, TheGetDrivePageTakesTheOtherStickAndTellsTheStalledOneNotReady)
{
    // Skips before any image is made when loop devices are not available.
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage goodImg(LoopImage::Kind::Exfat, QStringLiteral("KVGOOD"), 32);
    LoopImage stalledImg(LoopImage::Kind::Exfat, QStringLiteral("KVSTALL"), 32);
    ASSERT_TRUE(goodImg.attached() && stalledImg.attached());
    ASSERT_TRUE(goodImg.mount(QStringLiteral("kv-e2e-good")));
    ASSERT_TRUE(stalledImg.mount(QStringLiteral("kv-e2e-stalled")));
    RealProgram prog;
    const QString good = prog.letterOf(goodImg.mountPoint());
    const QString stalled = prog.letterOf(stalledImg.mountPoint());
    // Both mounts must map to a drive name of three characters before the program starts.
    ASSERT_EQ(good.size(), 3);
    ASSERT_EQ(stalled.size(), 3);
    ASSERT_TRUE(prog.start());
    QPointer<Form1> form = prog.openFromMenu<Form1>("TransPicBox1", QStringLiteral("Form1"));
    ASSERT_TRUE(form);
    auto* im = childOf<QComboBox>(form, "IM");
    ASSERT_NE(im->findText(good), -1);
    ASSERT_NE(im->findText(stalled), -1);
    // Choosing the stalled stick has to change the selection, so that its readiness test runs on
    // this call.
    ASSERT_NE(im->currentText(), stalled) << "the later stick is not the one tested first";

    // From here on, the stalled stick answers nothing until resume() is called or the object goes
    // away.
    StalledStick stall(stalledImg);
    ASSERT_TRUE(stall.stalled());
    Pulse pulse;
    // The choice returns only after the readiness test has given up, and the pulse times that
    // wait.
    ASSERT_TRUE(RealProgram::chooseDrive(form, stalled));
    pulse.stop();
    expectWindowRanWhileWaiting(pulse);
    EXPECT_EQ(textOf(form, "Label2"), texts::statusDriveNotReady);
    EXPECT_EQ(textOf(form, "Label3"), QStringLiteral("Drive Selected: ") + stalled);
    // The name field stays disabled while the drive is not ready.
    EXPECT_FALSE(childOf<QLineEdit>(form, "Text1")->isEnabled());
    EXPECT_EQ(prog.fakes.cursor.current, Cursor::Default);

    // The device watch goes on ticking beside the stalled stick: it never asks a drive.
    auto* watch = form->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_TRUE(watch && watch->isActive());
    // Counts only the ticks from now on; in 1.5 s a running watch gives well over five.
    QSignalSpy ticks(watch, &QTimer::timeout);
    QTest::qWait(1500);
    EXPECT_GE(ticks.count(), 5);

    // The other stick is listed, taken and passes its readiness test.
    ASSERT_TRUE(RealProgram::chooseDrive(form, good));
    // A ready stick's Label3 shows its volume name and letter, while the stalled one showed its
    // letter alone.
    EXPECT_EQ(textOf(form, "Label2"), texts::statusReadyOn(good));
    EXPECT_EQ(textOf(form, "Label3"), QStringLiteral("Drive Selected: KVGOOD (") + good + QStringLiteral(")"));
    press(form, "Command3");
    EXPECT_EQ(pageOf(form.data()), QStringLiteral("Frame2"));
    EXPECT_EQ(treeOf(goodImg.mountPoint()), QStringList{}) << "the readiness probe is gone again";

    // Back on the stalled stick: it still owes an answer, so it is not ready at once.
    press(form, "Command7");
    ASSERT_EQ(pageOf(form.data()), QStringLiteral("Frame1"));
    QElapsedTimer again;
    again.start();
    ASSERT_TRUE(RealProgram::chooseDrive(form, stalled));
    // Takes under a second because the question still pending from the first choice is not asked
    // again, so there is no second bounded wait.
    EXPECT_LT(again.elapsed(), 1000);
    EXPECT_EQ(textOf(form, "Label2"), texts::statusDriveNotReady);

    // The stick answers again before the wizard closes.
    stall.resume();
    // Exit asks once and is answered Yes; verifyAllUsed later checks that this dialog and every
    // other expected one was shown.
    prog.dialogs.expectMessage(texts::exitDownload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::Yes);
    press(form, "Command4");
    (void)QTest::qWaitFor([&] { return form.isNull(); }, 3000);
    EXPECT_TRUE(form.isNull());
    prog.dialogs.verifyAllUsed();
}

// The configure page meets a stick that stalls after it was found ready, and then the same stick
// once it answers again.
TEST(StalledSticks, ConfigureDeviceTellsAStickThatStallsUnreadableAndStaysUsable)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVHALT"), 32);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-halt")));
    RealProgram prog;
    const QString root = prog.letterOf(img.mountPoint());
    ASSERT_EQ(root.size(), 3);
    ASSERT_TRUE(prog.start());
    QPointer<Form4> form = prog.openFromMenu<Form4>("TransPicBox3", QStringLiteral("Form4"));
    ASSERT_TRUE(form && RealProgram::chooseDrive(form, root));
    ASSERT_EQ(textOf(form, "Label2"), texts::statusReadyOn(root));
    // Frame2 is the configuration page; it shows only after a Next that found the drive answering.
    auto* configuration = childOf<QGroupBox>(form, "Frame2");

    // The stick stops answering after it was found ready: Next asks it again.
    StalledStick stall(img);
    ASSERT_TRUE(stall.stalled());
    // The first Next after the stall asks the drive and, when no answer comes within the bound,
    // reports that the drive could not be written to.
    prog.dialogs.expectMessage(QStringLiteral("Drive ") + root
                                   + QStringLiteral(" could not be written to. Check the drive and its connection, "
                                                    "then press Next again."),
                               QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    // Cleared so that the hourglass check below sees only the pointers of this one Next.
    prog.fakes.cursor.history.clear();
    Pulse pulse;
    press(form, "Command3");
    pulse.stop();
    expectWindowRanWhileWaiting(pulse);
    EXPECT_FALSE(configuration->isVisible()) << "no page half filled from a silent drive";
    EXPECT_EQ(textOf(form, "Label2"), texts::statusDriveNotReady);
    EXPECT_EQ(textOf(form, "Label3"), QStringLiteral("Drive Selected: ") + root);
    EXPECT_TRUE(prog.fakes.cursor.history.contains(Cursor::Hourglass)) << "the long wait showed the busy pointer";
    EXPECT_EQ(prog.fakes.cursor.current, Cursor::Default);

    // The window answers: Next says the drive is not ready, Refresh lists it again.
    prog.dialogs.expectMessage(texts::driveNotReady, QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    QElapsedTimer told;
    told.start();
    // Next, then Refresh, both within a second: the drive is not asked again while its earlier
    // question is still pending.
    press(form, "Command3");
    press(form, "Command1");
    EXPECT_LT(told.elapsed(), 1000) << "a drive that still owes an answer is not waited for again";
    // Refresh still lists the stalled stick, and choosing it reads as not ready.
    EXPECT_NE(childOf<QComboBox>(form, "IM")->findText(root), -1);
    ASSERT_TRUE(RealProgram::chooseDrive(form, root));
    EXPECT_EQ(textOf(form, "Label2"), texts::statusDriveNotReady);

    // Once the stick answers again it is ready, and configured as ever.
    stall.resume();
    // Repeats Refresh and the choice for up to 10 s, until the stick reads ready once the
    // questions it owed have been answered.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            press(form, "Command1");
            RealProgram::chooseDrive(form, root);
            return textOf(form, "Label2") == texts::statusReadyOn(root);
        },
        10000));
    // With the drive ready, Next opens the configuration page showing the drive's letter and
    // volume name.
    press(form, "Command3");
    ASSERT_TRUE(configuration->isVisible());
    EXPECT_EQ(textOf(form, "Label15"), QStringLiteral("Drive: ") + root);
    EXPECT_EQ(textOf(form, "Label16"), QStringLiteral("Name: KVHALT"));
    EXPECT_EQ(treeOf(img.mountPoint()), QStringList{}) << "no probe file left behind by the late answers";

    // Command8 closes the configure window without any dialog being expected.
    press(form, "Command8");
    (void)QTest::qWaitFor([&] { return form.isNull(); }, 3000);
    EXPECT_TRUE(form.isNull());
    prog.dialogs.verifyAllUsed();
}

TEST(StalledSticks, TheUploadListAddsNothingFromAStalledStickAndTheWindowRuns)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVUPLOAD"), 32);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-upstall")));
    // The files are written while the stick still answers: one at the top and two in Album.
    const QString onStick = img.mountPoint() + QLatin1Char('/');
    ASSERT_TRUE(writeWhole(onStick + QStringLiteral("song.mp3"), randomBytes(100000)));
    ASSERT_TRUE(writeWhole(onStick + QStringLiteral("Album/a.mp3"), randomBytes(1000)));
    ASSERT_TRUE(writeWhole(onStick + QStringLiteral("Album/b.mp3"), randomBytes(1000)));
    // This folder is given to the folder dialog on Frame2, before Command7 moves on to Frame3.
    QTemporaryDir back(QStringLiteral("/var/tmp/korvane-e2e-upstall-XXXXXX"));
    RealProgram prog;
    const QString root = prog.letterOf(img.mountPoint());
    ASSERT_EQ(root.size(), 3);
    ASSERT_TRUE(prog.start());
    QPointer<Form3> up = prog.openFromMenu<Form3>("TransPicBox2", QStringLiteral("Form3"));
    ASSERT_TRUE(up && RealProgram::chooseDrive(up, root));
    press(up, "Command3");
    ASSERT_EQ(pageOf(up.data()), QStringLiteral("Frame2"));
    prog.dialogs.expectBrowseFolder(back.path());
    press(up, "Command5");
    press(up, "Command7");
    ASSERT_EQ(pageOf(up.data()), QStringLiteral("Frame3"));
    auto* list = childOf<QListView>(up, "List1");

    StalledStick stall(img);
    ASSERT_TRUE(stall.stalled());
    // The file dialog returns song.mp3, which Command16 then reads from the stalled stick.
    prog.dialogs.expectOpenFiles({onStick + QStringLiteral("song.mp3")});
    Pulse pulse;
    press(up, "Command16");
    pulse.stop();
    expectWindowRanWhileWaiting(pulse);
    EXPECT_EQ(rowCount(list), 0) << "nothing read from a silent stick is listed";
    // A folder of the same stick is not waited for again while it owes the answer.
    prog.dialogs.expectBrowseFolder(onStick + QStringLiteral("Album"));
    QElapsedTimer folder;
    folder.start();
    // Command19 adds a folder from the same stick; it returns within a second and adds nothing.
    press(up, "Command19");
    EXPECT_LT(folder.elapsed(), 1000);
    EXPECT_EQ(rowCount(list), 0);
    EXPECT_EQ(pageOf(up.data()), QStringLiteral("Frame3"));

    // Once the stick answers again, the same adds list its files.
    stall.resume();
    // Each try answers the file dialog again and presses Command16, until a row appears within 10
    // s.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            prog.dialogs.expectOpenFiles({onStick + QStringLiteral("song.mp3")});
            press(up, "Command16");
            return rowCount(list) > 0;
        },
        10000));
    EXPECT_EQ(rowCount(list), 1);
    // The row names the file by the stick's drive letter, not by its mount point.
    EXPECT_EQ(rowText(list, 0), root + QStringLiteral("song.mp3"));
    prog.dialogs.expectBrowseFolder(onStick + QStringLiteral("Album"));
    press(up, "Command19");
    // The Album folder adds its two files to the one already listed, giving 3 rows.
    EXPECT_EQ(rowCount(list), 3);

    prog.dialogs.expectMessage(texts::exitUpload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::Yes);
    press(up, "Command15");
    // Runs the deferred deletes so the closed window is gone before the pointer is checked.
    flushDeletes();
    EXPECT_TRUE(up.isNull());
    prog.dialogs.verifyAllUsed();
}

// A rename unmounts the stick, and the unmount writes out what the stick still holds:
// on a slow stick that takes seconds, and the window runs all along.
TEST(SlowSticks, RenamingAStickThatStillHoldsUnwrittenDataLetsTheWindowRun)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVLAZY"), 48);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-lazy")));
    RealProgram prog;
    const QString root = prog.letterOf(img.mountPoint());
    ASSERT_EQ(root.size(), 3);
    ASSERT_TRUE(prog.start());
    QPointer<Form4> form = prog.openFromMenu<Form4>("TransPicBox3", QStringLiteral("Form4"));
    ASSERT_TRUE(form && RealProgram::chooseDrive(form, root));
    ASSERT_EQ(textOf(form, "Label2"), texts::statusReadyOn(root));

    // Slowed before the write, so that however early the kernel starts writing it out,
    // the 4 MB take about four seconds to reach the stick.
    const SlowStick slow(img, 1 << 20);
    // The test fails here, rather than skipping, when the stick cannot be slowed.
    ASSERT_TRUE(slow.slowed());
    ASSERT_TRUE(writeWhole(img.mountPoint() + QStringLiteral("/song.mp3"), randomBytes(4 << 20)));

    // The new name is typed into Text1; Command3 then asks to confirm, and the answer is Yes.
    childOf<QLineEdit>(form, "Text1")->setText(QStringLiteral("Road Trip"));
    prog.dialogs.expectMessage(QStringLiteral("Change Drive name to Road Trip?"),
                               QStringLiteral("Change Name on Drive ") + root, Icon::None, Buttons::YesNo, Answer::Yes);
    Pulse pulse;
    press(form, "Command3");
    pulse.stop();
    // Same bounds as expectWindowRanWhileWaiting but with a 60 s ceiling, since writing out the
    // data takes seconds before the stick is mounted again.
    EXPECT_GE(pulse.took(), 1000) << "the unwritten data was written out first";
    EXPECT_LT(pulse.took(), 60000);
    EXPECT_GE(pulse.ticks(), 10) << "the window's events ran during the rename";
    EXPECT_LT(pulse.longestGap(), 1000) << pulse.ticks() << " ticks in " << pulse.took() << " ms";

    // The label is read from the device itself, not through the program.
    EXPECT_EQ(probeValue(img.device(), "LABEL"), QStringLiteral("Road Trip"));
    EXPECT_EQ(prog.volumes->toLetter(img.mountPoint()), root) << "mounted again under its letter";
    EXPECT_EQ(textOf(form, "Label3"), QStringLiteral("Drive Selected: Road Trip (") + root + QStringLiteral(")"));
    EXPECT_EQ(textOf(form, "Label2"), texts::statusReadyOn(root));
    // The data written before the rename is whole after the stick is mounted again.
    EXPECT_EQ(readWhole(img.mountPoint() + QStringLiteral("/song.mp3")).size(), 4 << 20);
    prog.dialogs.verifyAllUsed();
}

// Pictures of the Get Drive page beside a stalled stick, for a person to look at: while
// the program waits on it, once it is found not ready, and with the other stick taken.
// Runs only as root when KORVANE_SHOTS names a folder: xvfb-run -a <binary> with
// QT_QPA_PLATFORM=xcb KORVANE_SHOTS=/some/folder.
#include "platform/drivewait.h"
#include "download/form1_ui.h"
#include "e2efixture.h"
#include "support/texts.h"

#include <QScreen>
#include <QTimer>

TEST(StalledShots, TheGetDrivePageBesideAStalledStick)
{
    const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVANE_SHOTS not set";
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage goodImg(LoopImage::Kind::Exfat, QStringLiteral("MUSIC"), 32);
    LoopImage stalledImg(LoopImage::Kind::Exfat, QStringLiteral("OLDSTICK"), 32);
    ASSERT_TRUE(goodImg.mount(QStringLiteral("kv-shot-good")));
    ASSERT_TRUE(stalledImg.mount(QStringLiteral("kv-shot-stalled")));
    RealProgram prog;
    const QString good = prog.letterOf(goodImg.mountPoint());
    const QString stalled = prog.letterOf(stalledImg.mountPoint());
    ASSERT_TRUE(prog.start());
    QPointer<Form1> form = prog.openFromMenu<Form1>("TransPicBox1", QStringLiteral("Form1"));
    ASSERT_TRUE(form);
    // The whole screen: the wizard and whatever else the program shows.
    auto shot = [&](const QString& name) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folder).filePath(name + QStringLiteral("-screen.png"))));
    };

    StalledStick stall(stalledImg);
    ASSERT_TRUE(stall.stalled());
    bool tookWhileWaiting = false;
    QTimer::singleShot(1500, [&] {
        tookWhileWaiting = driveWaitRunning();
        shot(QStringLiteral("getdrive-1-waiting"));
    });
    ASSERT_TRUE(RealProgram::chooseDrive(form, stalled));
    EXPECT_TRUE(tookWhileWaiting);
    EXPECT_EQ(textOf(form, "Label2"), texts::statusDriveNotReady);
    shot(QStringLiteral("getdrive-2-stalled"));

    ASSERT_TRUE(RealProgram::chooseDrive(form, good));
    EXPECT_EQ(textOf(form, "Label2"), texts::statusReadyOn(good));
    shot(QStringLiteral("getdrive-3-other"));

    stall.resume();
    prog.dialogs.expectMessage(texts::exitDownload, texts::exitTitle, Dialogs::Icon::Question, Dialogs::Buttons::YesNo,
                               Dialogs::Answer::Yes);
    press(form, "Command4");
    prog.dialogs.verifyAllUsed();
}

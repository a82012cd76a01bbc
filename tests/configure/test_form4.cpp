/*
 * Checks the configure window's two pages: the Get Drive page, where Next (Command3) checks the
 * chosen drive, and the configuration page that Next fills with that drive's details. The tests
 * cover the designed texts, how sizes are shown, going back, renaming, the timer that follows
 * drives as they are plugged in and removed, failures found on Next, every way out, and ejecting.
 */
#include "configure/form4fixture.h"
#include "support/texts.h"

TEST_F(Form4Test, OpensOnTheGetDrivePageWithTheDesignedControls)
{
    stick('E', "STICK");
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Korvane 2.1 - Configure Device"));
    // The window deletes itself when closed, which the ways-out test relies on.
    EXPECT_TRUE(form->testAttribute(Qt::WA_DeleteOnClose));
    auto* page = child<GetDrivePage>("Frame1");
    EXPECT_EQ(page->title(), QStringLiteral("Configure Device - Get Drive"));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(button("Command6")->toolTip(), QStringLiteral("Click to change drive name"));
    EXPECT_FALSE(configShown());
    EXPECT_EQ(child<QGroupBox>("Frame2")->title(), QStringLiteral("Configure Device - Configuration"));
    EXPECT_EQ(child<QGroupBox>("Frame6")->title(), QStringLiteral("Drive Details"));
    EXPECT_EQ(text("Label5"), QStringLiteral("You can configure your drive settings here"));

    struct B {
        const char* name;
        const char* text;
        const char* tip;
    };
    const B buttons[] = {
        {"Command10", "System Info", "View System Info"},
        {"Command5", "Format", "Format this drive"},
        {"Command20", "View Files", "View all files on this drive"},
        {"cmdEject", "Eject", "Eject this drive, so that it can be unplugged safely"},
        {"Command9", "Back", "Go back"},
        {"Command8", "Exit", "Exit wizard"},
        {"Command7", "Finish", "Continue with the wizard's next step"},
    };
    for (const B& b : buttons) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(button(b.name)->text(), QLatin1String(b.text));
        EXPECT_EQ(button(b.name)->toolTip(), QLatin1String(b.tip));
    }

    auto* help = button("imhelp");
    EXPECT_EQ(help->toolTip(), QStringLiteral("Click for Help"));
    EXPECT_FALSE(help->accessibleName().isEmpty());
    help->click();
    // Help goes to the main window's link as a single SHelp4 call.
    EXPECT_EQ(mainLink.calls, QStringList{"SHelp4"});
}

TEST_F(Form4Test, NextFillsEveryDetailWordForWordAndSparesTheUsersTestDat)
{
    // 1000000000 of 2000000000 bytes are free, so 1000000000 bytes are used. That is 953.7 MiB,
    // shown as 954 of 1907. The GB figures, 0.93 and 1.86, round to 1 and 2.
    const QString e = stick('E', "MUSIC", 2000000000ull, 1000000000ull);
    QFile mine(e + QStringLiteral("/Test.dat"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("keep me");
    mine.close();
    open();

    button("Command3")->click();
    EXPECT_TRUE(configShown());
    EXPECT_EQ(form->configuredDrive(), QStringLiteral("E:\\"));
    EXPECT_EQ(text("Label19"), QStringLiteral("Drive E:\\ has 954 MB (1 GB)  of 1907 MB (2 GB)  Max used"));
    EXPECT_EQ(text("Label15"), QStringLiteral("Drive: E:\\"));
    EXPECT_EQ(text("Label16"), QStringLiteral("Name: MUSIC"));
    EXPECT_EQ(text("Label14"), QStringLiteral("Size: 1907 MB (2 GB)"));
    auto* bar = child<QProgressBar>("p1");
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 1907);
    EXPECT_EQ(bar->value(), 954);
    // Next probes the drive for writing, yet the drive still holds only the user's Test.dat
    // afterwards, with its bytes unchanged.
    EXPECT_EQ(filesIn(e), QStringList{"Test.dat"});
    EXPECT_EQ(readWhole(e + QStringLiteral("/Test.dat")), QByteArray("keep me"));
}

TEST_F(Form4Test, DriveBelowHalfAMegabyteShowsAnEmptyBar)
{
    // 300 KiB in total with 100 KiB free: both sizes round to 0 MB.
    stick('E', "TINY", 300ull << 10, 100ull << 10);
    open();
    button("Command3")->click();
    ASSERT_TRUE(configShown());
    auto* bar = child<QProgressBar>("p1");
    EXPECT_GT(bar->maximum(), 0) << "a maximum of 0 would make a busy bar";
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(text("Label19"), QStringLiteral("Drive E:\\ has 0 MB (0 GB)  of 0 MB (0 GB)  Max used"));
    EXPECT_EQ(text("Label14"), QStringLiteral("Size: 0 MB"));
}

TEST_F(Form4Test, BackThenNextRefillsEverythingForTheNewChoice)
{
    // E is 10 MiB and G is 100 MiB, so the bar's maximum must move from 10 to 100 when G is
    // chosen.
    stick('E', "SMALL", 10ull << 20, 5ull << 20);
    const QString g = stick('G', "LARGE", 100ull << 20, 50ull << 20);
    open();
    button("Command3")->click();
    ASSERT_TRUE(configShown());
    EXPECT_EQ(child<QProgressBar>("p1")->maximum(), 10);

    button("Command9")->click();
    EXPECT_FALSE(configShown());
    EXPECT_TRUE(child<GetDrivePage>("Frame1")->isVisible());
    // Drives are listed by letter, so index 1 is G.
    child<QComboBox>("IM")->setCurrentIndex(1);
    button("Command3")->click();
    ASSERT_TRUE(configShown());
    EXPECT_EQ(form->configuredDrive(), QStringLiteral("G:\\"));
    EXPECT_EQ(text("Label15"), QStringLiteral("Drive: G:\\"));
    EXPECT_EQ(text("Label16"), QStringLiteral("Name: LARGE"));
    // Label14 shows no GB part for sizes under 1 GB, while Label19 always shows one.
    EXPECT_EQ(text("Label14"), QStringLiteral("Size: 100 MB"));
    EXPECT_EQ(text("Label19"), QStringLiteral("Drive G:\\ has 50 MB (0 GB)  of 100 MB (0 GB)  Max used"));
    // The value exceeds the old maximum: it only sticks when the maximum was set first.
    EXPECT_EQ(child<QProgressBar>("p1")->maximum(), 100);
    EXPECT_EQ(child<QProgressBar>("p1")->value(), 50);
    EXPECT_TRUE(filesIn(g).isEmpty());
}

TEST_F(Form4Test, ReadinessComesFirstAndARenameKeepsThePage)
{
    open();
    // With no drive, the first Next only shows the no-drive message and stays on the page.
    fp.dialogs.expectMessage(texts::noDrive, "Error", Icon::Exclamation, Buttons::Ok, Answer::Ok);
    button("Command3")->click();
    EXPECT_FALSE(configShown());
    fp.dialogs.verifyAllUsed();

    stick('E', "STICK");
    button("Command1")->click();
    auto* name = child<QLineEdit>("Text1");
    // A changed name is handled by the next Next. After Yes to the rename it stays on the page,
    // and only the Next after that moves on, showing the new name.
    name->setText(QStringLiteral("Stick"));
    fp.dialogs.expectMessage("Change Drive name to Stick?", "Change Name on Drive E:\\", Icon::None, Buttons::YesNo,
                             Answer::Yes);
    button("Command3")->click();
    EXPECT_FALSE(configShown());
    button("Command3")->click();
    EXPECT_TRUE(configShown());
    EXPECT_EQ(text("Label16"), QStringLiteral("Name: Stick"));
}

TEST_F(Form4Test, WatchFallsBackWhenTheDriveGoesOrAnotherTakesItsPlace)
{
    stick('E', "STICK");
    open();
    auto* timer = child<QTimer>("Timer1");
    button("Command3")->click();
    ASSERT_TRUE(configShown());
    ASSERT_TRUE(waitTick(timer));
    EXPECT_TRUE(configShown()) << "the configured drive is still selected";

    // D sorts before E, so the list's first entry changes and the page falls back even though E is
    // still present.
    stick('D', "NEWCOMER");
    ASSERT_TRUE(waitTick(timer));
    EXPECT_FALSE(configShown()) << "the first entry is no longer the configured drive";

    child<QComboBox>("IM")->setCurrentIndex(1);
    button("Command3")->click();
    ASSERT_TRUE(configShown());
    // With both drives gone, the tick falls back and the status shows the no-drive text.
    fp.volumes.remove('D');
    fp.volumes.remove('E');
    ASSERT_TRUE(waitTick(timer));
    EXPECT_FALSE(configShown());
    EXPECT_EQ(text("Label2"), texts::statusNoDrive);
}

TEST_F(Form4Test, FailuresAfterThePageShowsGoBackAndSaySo)
{
    const QString e = stick('E', "STICK");
    open();
    ASSERT_EQ(text("Label2"), texts::statusReadyOn(QStringLiteral("E:\\")));
    // Pulled out between the test and Next: the probe fails.
    ASSERT_TRUE(QDir(e).removeRecursively());
    fp.dialogs.expectMessage(
        "Drive E:\\ could not be written to. Check the drive and its connection, then press Next again.", "Error",
        Icon::Exclamation, Buttons::Ok, Answer::Ok);
    button("Command3")->click();
    // A failed probe keeps the Get Drive page and marks the drive as not ready.
    EXPECT_FALSE(configShown());
    EXPECT_EQ(text("Label2"), texts::statusDriveNotReady);
    fp.dialogs.verifyAllUsed();

    // The folder is back in place before Command1 is clicked, so the only failure left for the
    // next Next is the unreadable size.
    QDir().mkpath(e);
    button("Command1")->click();
    fp.volumes.drive('E')->readable = false;
    fp.dialogs.expectMessage(
        "The size of drive E:\\ could not be read. Check the drive and its connection, then press Next again.", "Error",
        Icon::Exclamation, Buttons::Ok, Answer::Ok);
    button("Command3")->click();
    EXPECT_FALSE(configShown());
}

TEST_F(Form4Test, EveryWayOutShowsTheMainWindowWithoutAQuestion)
{
    struct Way {
        const char* what;
        const char* button;
        bool fromConfig;
    };
    const Way ways[] = {
        {"Exit on the Get Drive page", "Command4", false},
        {"Exit on the configuration page", "Command8", true},
        {"Finish", "Command7", true},
        {"close box", nullptr, false},
    };
    stick('E', "STICK");
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        mainLink.calls.clear();
        // A fresh window is opened for each way, because the previous one deleted itself.
        open();
        if (w.fromConfig) {
            button("Command3")->click();
            ASSERT_TRUE(configShown());
        }
        if (w.button)
            button(w.button)->click();
        else
            EXPECT_TRUE(form->close());
        // Deletion is deferred, so pending deletes are flushed before checking that the QPointer
        // is null.
        flushDeletes();
        EXPECT_TRUE(form.isNull()) << "the window is closed and deleted";
        ASSERT_FALSE(mainLink.calls.isEmpty());
        EXPECT_EQ(mainLink.calls.last(), QStringLiteral("Show"));
        EXPECT_TRUE(fp.dialogs.shownMessages.isEmpty());
    }
}

TEST_F(Form4Test, EjectWaitsForCommitsAndTheWatchGoesBackOnceTheDriveHasGone)
{
    stick('E', "STICK");
    stick('G', "OTHER");
    open();
    button("Command3")->click();
    ASSERT_TRUE(configShown());
    // The fake eject takes 150 ms, long enough to see the hourglass right after the click.
    fp.volumes.ejectMilliseconds = 150;
    fp.dialogs.expectMessage("Drive E:\\ (STICK) can be removed now.", "Eject Drive", Icon::Information, Buttons::Ok,
                             Answer::Ok);
    button("cmdEject")->click();
    // Pending file commits are finished once before the drive is ejected.
    EXPECT_EQ(fp.fileCopier.finishCalls, 1);
    EXPECT_EQ(fp.cursor.current, Cursor::Hourglass);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fp.dialogs.allUsed(); }, 5000));
    EXPECT_EQ(fp.volumes.ejectCalls, QStringList{"E:\\"});
    // The eject runs off the UI thread, and the pointer is back to the default by the time the
    // done message has been answered.
    EXPECT_FALSE(fp.volumes.ejectRanOnUiThread);
    EXPECT_EQ(fp.cursor.current, Cursor::Default);
    // As when the stick is pulled: the list loses it and the page goes back within a tick or two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !configShown(); }, 3000));
    auto* im = child<QComboBox>("IM");
    // Only G remains in the list once E has been ejected.
    ASSERT_EQ(im->count(), 1);
    EXPECT_EQ(im->itemText(0), QStringLiteral("G:\\"));
}

TEST_F(Form4Test, ABusyDriveIsNamedWithItsHoldersAndStaysConfigured)
{
    stick('E', "STICK");
    // The fake eject reports E as busy with one holder, and the message lists that holder on its
    // own line.
    fp.volumes.drive('E')->ejectOutcome = Volumes::EjectResult::Busy;
    fp.volumes.drive('E')->ejectHolders = QStringList{"vlc (process 2301)"};
    open();
    button("Command3")->click();
    ASSERT_TRUE(configShown());
    fp.dialogs.expectMessage("Drive E:\\ (STICK) is in use by:\nvlc (process 2301)\n\nClose them, then eject the drive "
                             "again.",
                             "Eject Drive", Icon::Exclamation, Buttons::Ok, Answer::Ok);
    button("cmdEject")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fp.dialogs.allUsed(); }, 5000));
    QTest::qWait(250);  // two ticks of the watch
    // A busy eject leaves the drive in place, so the watch keeps the configuration page and the
    // status still reads ready on E.
    EXPECT_TRUE(configShown());
    EXPECT_EQ(text("Label2"), texts::statusReadyOn(QStringLiteral("E:\\")));
}

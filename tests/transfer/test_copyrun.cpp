/*
 * Starts copies from the review page (Frame4) with Command23 and checks what the window shows
 * during and after a run, what lands on the stick, and how Back, Exit, the close box, Finish and
 * Eject behave mid-run and after completion. The fake copier sets the timing: onReport hooks run
 * code at a given report of a given copy call, calls being counted across every run of a test.
 * failFor, failCommitFor, succeedFor and deferCommits script failures and late commits, and each
 * box must be scripted before the click that raises it. A completed run ends on Frame7, where Back
 * reads Recopy and returns to Frame4 for another run.
 */
#include "support/downloadfixture.h"
#include "support/texts.h"

#include "controls/animation_ui.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

// Each case gets three sources of 4, 8 and 12 bytes in different folders, so a flat copy and the
// overall counts can be checked.
class CopyRunTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // a sits two folders deep and b one, to show that source folders are not rebuilt at the
        // destination.
        a = source(QStringLiteral("Music/Live/a.mp3"), "aaaa");
        b = source(QStringLiteral("Music/b.mp3"), "bbbbbbbb");
        c = source(QStringLiteral("c.mp3"), "cccccccccccc");
    }
    // With a folder name, creates it on the stick, refreshes Dir1 so it is listed and opens it as
    // the destination; without one the destination stays the stick's root.
    void toReview(const QStringList& files, const QString& folder = {})
    {
        toFrame2();
        if (!folder.isEmpty()) {
            QDir(stick).mkpath(folder);
            child<FolderList>("Dir1")->Refresh();
            openFolder(QStringLiteral("F:\\") + folder);
        }
        click("Command8");
        addFiles(files);
        // Command13 must land on Frame4; the files and destination chosen here are what Command23
        // copies.
        click("Command13");
        ASSERT_EQ(page(), QStringLiteral("Frame4"));
    }
    // Back, Exit and the close box all ask the same question mid-run, so one helper scripts it
    // with the answer given.
    void expectStop(Answer answer)
    {
        fp.dialogs.expectMessage(texts::stopQuestion, texts::stopTitle, Icon::Question, Buttons::YesNo, answer);
    }
    QProgressBar* bar(const char* name) { return child<QProgressBar>(name); }
    // The page draws the run's news at most once a display frame; this lets that frame come.
    static void letThePageDraw() { QTest::qWait(40); }
    QString a, b, c;
};

TEST_F(CopyRunTest, ThreeFilesCountUpAndComplete)
{
    toReview({a, b, c}, QStringLiteral("Dest"));
    QStringList seen;
    // At the first file's report 2 the current file reads 50% and Label23 names a in letter form.
    copier.onReport(0, 2, [&] {
        letThePageDraw();
        seen << text("Label21") << text("Label23");
    });
    // Overall progress counts finished files and truncates: after one of three 33%, after two 66%
    // (66.7 cut down), read as the next file first reports.
    copier.onReport(1, 0, [&] {
        letThePageDraw();
        seen << text("Label22");
    });
    copier.onReport(2, 0, [&] {
        letThePageDraw();
        seen << text("Label22");
    });
    // Bar p2 counts files, 2 of a maximum of 3 during the third file, and the animation is
    // showing.
    copier.onReport(2, 1, [&] {
        letThePageDraw();
        seen << QString::number(bar("p2")->value()) + QLatin1Char('/') + QString::number(bar("p2")->maximum());
        seen << (child<Animation>("m")->isVisible() ? QStringLiteral("animating") : QStringLiteral("still"));
    });
    click("Command23");

    EXPECT_EQ(seen, (QStringList{QStringLiteral("Current File: 50% Complete"), QStringLiteral("Copying: ") + letter(a),
                                 QStringLiteral("Overall progress: 33% Complete"),
                                 QStringLiteral("Overall progress: 66% Complete"), QStringLiteral("2/3"),
                                 QStringLiteral("animating")}));
    // Completion moves to Frame7: Finish on, Exit off, Back relabelled Recopy, and the list's
    // current row left on the last file.
    EXPECT_EQ(page(), QStringLiteral("Frame7"));
    EXPECT_EQ(text("Label22"), texts::overallComplete);
    EXPECT_EQ(text("Label23"), texts::copyComplete);
    EXPECT_EQ(text("Label28"), QStringLiteral("Press Finish to exit this wizard"));
    EXPECT_EQ(bar("p3")->value(), 100);
    EXPECT_FALSE(child<Animation>("m")->isVisible());
    EXPECT_TRUE(child<QPushButton>("Command9")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("Command14")->isEnabled());
    EXPECT_EQ(child<QPushButton>("Command5")->text(), QStringLiteral("Recopy"));
    EXPECT_EQ(child<QPushButton>("Command5")->toolTip(), QStringLiteral("Click to recopy your files"));
    EXPECT_EQ(child<QPushButton>("Command14")->toolTip(), QStringLiteral("Click to finish the download wizard"));
    EXPECT_EQ(currentRow(list()), 2);

    // The source folders are not recreated in the destination.
    const QString dest = QDir(stick).filePath(QStringLiteral("Dest"));
    // Music/Live/a.mp3 and Music/b.mp3 land directly in Dest beside c.mp3.
    EXPECT_EQ(filesIn(dest), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")}));
    EXPECT_EQ(readWhole(dest + QStringLiteral("/b.mp3")), QByteArray("bbbbbbbb"));
    EXPECT_EQ(fp.cursor.current, Cursor::Default);

    // After completion a close asks nothing.
    main.calls.clear();
    // After a completed run the close is not refused; the window deletes itself and its owner is
    // shown once.
    EXPECT_TRUE(form->close());
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(main.calls, QStringList{QStringLiteral("Show")});
}

TEST_F(CopyRunTest, RootDestinationAndTwoSourcesWithOneName)
{
    // Both sources are named a.mp3 and go to the stick's root; the second copy replaces the first,
    // so one file holding second remains.
    const QString other = source(QStringLiteral("Other/a.mp3"), "second");
    toReview({a, other});
    click("Command23");
    ASSERT_EQ(copier.calls.size(), 2);
    EXPECT_EQ(copier.calls[0].dest, QDir(stick).filePath(QStringLiteral("a.mp3")));
    EXPECT_EQ(filesIn(stick), QStringList{QStringLiteral("a.mp3")});
    EXPECT_EQ(readWhole(QDir(stick).filePath(QStringLiteral("a.mp3"))), QByteArray("second"));
}

TEST_F(CopyRunTest, BackDuringARunAnsweredNoGoesOnAndYesStopsAfterTheFile)
{
    toReview({a, b, c});
    copier.onReport(0, 1, [&] {
        expectStop(Answer::No);
        click("Command5");
    });
    // Call 0 is a and call 1 is b; No lets a go on, Yes during b lets b finish and keeps c from
    // starting.
    copier.onReport(1, 1, [&] {
        expectStop(Answer::Yes);
        click("Command5");
    });
    click("Command23");
    ASSERT_EQ(copier.calls.size(), 2) << "the file in progress finishes, no further file starts";
    EXPECT_TRUE(copier.calls[1].result.ok);
    EXPECT_EQ(page(), QStringLiteral("Frame4"));
    // A stopped run returns to Frame4 with both bars at 0, no completion text, Finish off and the
    // stop request cleared.
    EXPECT_EQ(bar("p2")->value(), 0);
    EXPECT_EQ(bar("p3")->value(), 0);
    EXPECT_NE(text("Label23"), texts::copyComplete);
    EXPECT_FALSE(child<QPushButton>("Command9")->isEnabled());
    EXPECT_FALSE(form->stopRequested());

    // A fresh run copies all three again as calls 2 to 4, starting at a.
    click("Command23");
    ASSERT_EQ(copier.calls.size(), 5);
    EXPECT_EQ(copier.calls[2].source, a) << "a new run starts from the first file";
    EXPECT_EQ(text("Label23"), texts::copyComplete);
}

TEST_F(CopyRunTest, ExitDuringARunAnsweredYesLeavesAfterTheCurrentFile)
{
    toReview({a, b, c});
    copier.onReport(0, 1, [&] {
        expectStop(Answer::Yes);
        click("Command14");
        EXPECT_TRUE(main.calls.isEmpty()) << "not before the file is done";
    });
    click("Command23");
    EXPECT_EQ(copier.calls.size(), 1);
    // Once a is done the confirmed Exit leaves: the owner is shown and the window is gone after
    // posted deletes run.
    EXPECT_TRUE(main.calls.contains(QStringLiteral("Show")));
    flushDeletes();
    EXPECT_TRUE(form.isNull());
}

TEST_F(CopyRunTest, CloseBoxDuringARunAsksTheStopQuestion)
{
    toReview({a, b, c});
    copier.onReport(0, 1, [&] {
        expectStop(Answer::No);
        // Answered No, close() reports the close refused and the run goes on to b.
        EXPECT_FALSE(form->close());
    });
    copier.onReport(1, 1, [&] {
        expectStop(Answer::Yes);
        form->close();
        EXPECT_FALSE(form->isVisible()) << "hidden at once, closed by the run";
    });
    click("Command23");
    EXPECT_EQ(copier.calls.size(), 2);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("Show")));
    flushDeletes();
    EXPECT_TRUE(form.isNull());
}

// A stop asked for while the last file copies: the design would finish and keep the
// window (or stop the next run at once); a confirmed exit still leaves.
TEST_F(CopyRunTest, StopAskedDuringTheLastFile)
{
    toReview({a, b});
    copier.onReport(1, 1, [&] {
        expectStop(Answer::Yes);
        click("Command5");
    });
    // Stop confirmed during b, the last file: the run still completes and the request is dropped,
    // so the recopy copies both as calls 2 and 3.
    click("Command23");
    EXPECT_EQ(text("Label23"), texts::copyComplete);
    EXPECT_FALSE(form->stopRequested());
    click("Command5");
    click("Command23");
    EXPECT_EQ(copier.calls.size(), 4) << "the recopy is not stopped by the old request";

    click("Command5");
    // The third run makes calls 4 and 5, so call 5 is its last file; no question is scripted
    // because a run has completed.
    copier.onReport(5, 1, [&] {
        // Exit is disabled after a completion: the close box is the way out.
        form->close();
    });
    click("Command23");
    flushDeletes();
    EXPECT_TRUE(form.isNull());
}

TEST_F(CopyRunTest, ExitConfirmedDuringTheLastFileLeaves)
{
    toReview({a, b});
    copier.onReport(1, 1, [&] {
        expectStop(Answer::Yes);
        click("Command14");
    });
    // b is the last file: the run ends after two calls and the confirmed Exit still closes the
    // window.
    click("Command23");
    EXPECT_EQ(copier.calls.size(), 2);
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(onlyShown());
}

// Whoever owns the window may delete it outright during a run: the run then
// touches nothing of it and ends after the file.
TEST_F(CopyRunTest, WindowDeletedDuringARunIsNeverTouched)
{
    toReview({a, b, c});
    // Deletes the window at a's first report; the copier still reports to the end of that file and
    // no further file starts.
    copier.onReport(0, 1, [&] { delete form.data(); });
    click("Command23");
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(copier.calls.size(), 1);
    EXPECT_EQ(copier.calls[0].reports.size(), 5) << "the copier was let finish its file";
}

TEST_F(CopyRunTest, FinishClosesWithoutAQuestion)
{
    toReview({a});
    click("Command23");
    // Finish after a completed run closes without any scripted question.
    click("Command9");
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(main.calls.contains(QStringLiteral("Show")));
}

// The close box asks whether a run has completed, not how the Finish button happens to look.
TEST_F(CopyRunTest, CloseDecidesFromWhetherARunCompletedNotFromTheFinishButton)
{
    toReview({a, b});
    copier.onReport(0, 1, [&] {
        // Finish enabled by hand mid-run: the close still asks, answered No, and the run copies
        // both files.
        child<QPushButton>("Command9")->setEnabled(true);
        expectStop(Answer::No);
        EXPECT_FALSE(form->close());
    });
    click("Command23");
    EXPECT_EQ(copier.calls.size(), 2) << "answered No: the run went on";
    fp.dialogs.verifyAllUsed();

    // After completion Finish is disabled by hand, yet the close goes through without asking.
    child<QPushButton>("Command9")->setEnabled(false);
    form->close();
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(main.calls.contains(QStringLiteral("Show")));
}

TEST_F(CopyRunTest, RecopyCopiesEverythingAgainAndClosingDuringItStopsAfterTheFile)
{
    toReview({a, b, c});
    // Two full runs make six calls; the second completion again enables Finish and disables Exit.
    click("Command23");
    click("Command5");
    EXPECT_EQ(page(), QStringLiteral("Frame4"));
    click("Command23");
    EXPECT_EQ(copier.calls.size(), 6);
    EXPECT_EQ(child<QPushButton>("Command5")->text(), QStringLiteral("Recopy"));
    EXPECT_TRUE(child<QPushButton>("Command9")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("Command14")->isEnabled());

    // A third run, closed with the close box while its first file copies.
    click("Command5");
    // Calls 0 to 5 were the first two runs, so call 6 is the third run's first file, with Finish
    // still on from the completed run before.
    copier.onReport(6, 1, [&] {
        EXPECT_TRUE(child<QPushButton>("Command9")->isEnabled());
        EXPECT_EQ(text("Label28"), QStringLiteral("Press Finish to exit this wizard"));
        form->close();  // Finish is enabled: no question
        EXPECT_FALSE(form.isNull());
    });
    click("Command23");
    // The third run makes one call: it stops after the file in progress.
    EXPECT_EQ(copier.calls.size(), 7) << "stops after the current file";
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(main.calls.contains(QStringLiteral("Show")));
}

// Hundreds of small files in a fraction of a second: the page moves its selection and
// pointer at most once a display frame, yet every file is copied in turn, a failure among
// them is told, and the page ends on the last file and the exact outcome.
TEST_F(CopyRunTest, ManySmallFilesAreDrawnAtMostOnceAFrameAndEndExact)
{
    constexpr int kFiles = 300;
    QStringList files;
    for (int i = 0; i < kFiles; ++i)
        files << source(QStringLiteral("Many/%1.mp3").arg(i, 3, 10, QLatin1Char('0')), "x");
    toReview(files);
    // One report per file keeps each copy short, so many files finish within a single frame.
    copier.steps = 1;
    copier.failFor(files[150], 28, QStringLiteral("The drive is full."), 1);
    fp.dialogs.expectMessage(QStringLiteral("Copy Error - 1 file could not be copied:\n") + letter(files[150])
                                 + QStringLiteral(": The drive is full."),
                             QStringLiteral("28"), Icon::Critical, Buttons::Ok, Answer::Ok);
    int moves = 0;
    // Counts each change of the list's current row, every selection move the page makes.
    QObject::connect(list()->selectionModel(), &QItemSelectionModel::currentRowChanged, list(), [&] { ++moves; });
    const qsizetype pointersBefore = fp.cursor.history.size();
    QElapsedTimer clock;
    clock.start();
    click("Command23");
    // A frame is 16 ms; the run's start, its first file and its end are drawn at once.
    const int frames = int(clock.elapsed() / 16) + 3;

    // Example: a 100 ms run allows 100 / 16 + 3 = 9 row moves and at most 18 pointer changes.
    EXPECT_LE(moves, frames) << "over " << clock.elapsed() << " ms";
    EXPECT_LE(fp.cursor.history.size() - pointersBefore, 2 * frames);
    ASSERT_EQ(copier.calls.size(), kFiles) << "every file had its turn";
    // The end is exact: last row current, 299 of 300 copied with files[150] failed, and bar p2 at
    // 299.
    EXPECT_EQ(currentRow(list()), kFiles - 1);
    EXPECT_EQ(text("Label23"), QStringLiteral("1 of 300 files was not copied."));
    EXPECT_EQ(text("Label22"), QStringLiteral("Overall progress: 299 of 300 files copied"));
    EXPECT_EQ(bar("p2")->value(), 299);
    EXPECT_EQ(fp.cursor.current, Cursor::Default);
    EXPECT_TRUE(fp.dialogs.allUsed());
}

// A run after a stopped or a partly failed one: until its first file says anything
// (on a stalled drive that can be a long time) the words agree with the emptied bars,
// never with the run before.
TEST_F(CopyRunTest, ANewRunStartsFromNothingInWordsAsOnTheBars)
{
    toReview({a, b, c});
    const auto startAgain = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_EQ(page(), QStringLiteral("Frame4"));
        ASSERT_NE(text("Label22"), QStringLiteral("Overall progress: 0% Complete")) << "the run before left words";
        // Queued before the click, so it runs in the new run's first pass of events,
        // before the copier has said a word about the first file.
        QStringList atStart;
        QTimer::singleShot(0, [&] {
            atStart << text("Label21") << text("Label22") << QString::number(bar("p3")->value())
                    << QString::number(bar("p2")->value()) << text("Label23");
        });
        click("Command23");
        // At the new run's first pass both percentages read 0, bars p3 and p2 are at 0, and
        // Label23 already names a.
        EXPECT_EQ(
            atStart.join(u'|').toStdString(),
            (QStringList{QStringLiteral("Current File: 0% Complete"), QStringLiteral("Overall progress: 0% Complete"),
                         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Copying: ") + letter(a)})
                .join(u'|')
                .toStdString());
        // Each restarted run copies all three and completes.
        EXPECT_EQ(text("Label22"), texts::overallComplete);
    };

    // First case: a stop confirmed during b, which returns to Frame4 with the words b's reports
    // left.
    copier.onReport(1, 1, [&] {
        expectStop(Answer::Yes);
        click("Command5");
    });
    click("Command23");
    startAgain("a run stopped with Back during its second file");

    click("Command5");
    // Second case: c fails in a recopy, leaving 2 of 3 files copied; c is then made to succeed and
    // Recopy pressed before the next start.
    copier.failFor(c, 28, QStringLiteral("The drive is full."), 2);
    fp.dialogs.expectMessage(QStringLiteral("Copy Error - 1 file could not be copied:\n") + letter(c)
                                 + QStringLiteral(": The drive is full."),
                             QStringLiteral("28"), Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command23");
    ASSERT_EQ(text("Label22"), QStringLiteral("Overall progress: 2 of 3 files copied"));
    copier.succeedFor(c);
    click("Command5");
    startAgain("a recopy after a run with a file not copied");
}

TEST_F(CopyRunTest, FailedFilesArePassedOverAndReportedAtCompletion)
{
    toReview({a, b, c});
    // Removing b after it was listed makes its copy fail as a gone source, and c fails too; the
    // box lists both in run order.
    QFile::remove(b);
    copier.failFor(c, 28, QStringLiteral("The drive is full."), 2);
    fp.dialogs.expectMessage(QStringLiteral("Copy Error - 2 files could not be copied:\n") + letter(b)
                                 + QStringLiteral(": The source file is gone.\n") + letter(c)
                                 + QStringLiteral(": The drive is full."),
                             QStringLiteral("28"), Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command23");
    // Failed files are passed over, not retried: three calls, only a copied.
    EXPECT_EQ(copier.calls.size(), 3);
    EXPECT_EQ(text("Label23"), QStringLiteral("2 of 3 files were not copied."));
    EXPECT_EQ(text("Label22"), QStringLiteral("Overall progress: 1 of 3 files copied"));
    EXPECT_EQ(text("Label28"), QStringLiteral("Press Finish to exit this wizard"));
    EXPECT_TRUE(child<QPushButton>("Command9")->isEnabled());
    EXPECT_EQ(filesIn(stick), QStringList{QStringLiteral("a.mp3")});

    // A recopy that copies everything reads as complete again.
    QFile::copy(a, b);
    copier.succeedFor(c);
    click("Command5");
    click("Command23");
    EXPECT_EQ(text("Label23"), texts::copyComplete);
    EXPECT_EQ(text("Label22"), texts::overallComplete);
}

// On a drive that refuses some characters in names, such files are copied under a safe
// name and told; a safe name never takes the name of another file of the run.
TEST_F(CopyRunTest, NamesTheDriveRefusesAreCopiedUnderSafeNamesThatReplaceNoOtherFile)
{
    // The stick reports exfat, so names holding characters it refuses are mapped to other names.
    fp.volumes.drive(QLatin1Char('F'))->fileSystem = QStringLiteral("exfat");
    const QString colon = source(QStringLiteral("x/a:b.mp3"), "colon");
    const QString plain = source(QStringLiteral("x/a_b.mp3"), "plain");
    const QString upper = source(QStringLiteral("x/A|B.mp3"), "upper");
    const QString what1 = source(QStringLiteral("x/what?.mp3"), "what1");
    const QString what2 = source(QStringLiteral("y/what?.mp3"), "what2");
    const QString trail = source(QStringLiteral("x/trail. "), "trail");
    toReview({colon, plain, upper, what1, what2, trail}, QStringLiteral("Dest"));
    // a:b maps to a_b, taken by plain, so a_b (2); A|B maps to A_B, which clashes with a_b and a_b
    // (2) regardless of case, so A_B (3). Both what? files map to what_.mp3, and the trailing dot
    // and space are dropped from trail. Five files are listed; plain keeps its name.
    fp.dialogs.expectMessage(
        QStringLiteral("5 files were copied under other names, as the drive does not allow their own:\n")
            + letter(colon) + QStringLiteral(" as a_b (2).mp3\n") + letter(upper) + QStringLiteral(" as A_B (3).mp3\n")
            + letter(what1) + QStringLiteral(" as what_.mp3\n") + letter(what2) + QStringLiteral(" as what_.mp3\n")
            + letter(trail) + QStringLiteral(" as trail"),
        QString(), Icon::Information, Buttons::Ok, Answer::Ok);
    click("Command23");
    EXPECT_EQ(text("Label23"), texts::copyComplete);
    const QString dest = QDir(stick).filePath(QStringLiteral("Dest"));
    EXPECT_EQ(filesIn(dest),
              (QStringList{QStringLiteral("A_B (3).mp3"), QStringLiteral("a_b (2).mp3"), QStringLiteral("a_b.mp3"),
                           QStringLiteral("trail"), QStringLiteral("what_.mp3")}));
    EXPECT_EQ(readWhole(dest + QStringLiteral("/a_b.mp3")), QByteArray("plain"));
    EXPECT_EQ(readWhole(dest + QStringLiteral("/a_b (2).mp3")), QByteArray("colon"));
    EXPECT_EQ(readWhole(dest + QStringLiteral("/A_B (3).mp3")), QByteArray("upper"));
    EXPECT_EQ(readWhole(dest + QStringLiteral("/what_.mp3")), QByteArray("what2"))
        << "one name to begin with: the later wins";
    EXPECT_EQ(readWhole(dest + QStringLiteral("/trail")), QByteArray("trail"));

    // A recopy lands on the same names, replacing the first copies and nothing else.
    fp.dialogs.expectMessage(fp.dialogs.shownMessages.last().text, QString(), Icon::Information, Buttons::Ok, Answer::Ok);
    click("Command5");
    click("Command23");
    EXPECT_EQ(filesIn(dest).size(), 5);
}

// The box names the first few; every failed and renamed file is in its details.
TEST_F(CopyRunTest, EveryFailedFileIsInTheReportsDetails)
{
    fp.volumes.drive(QLatin1Char('F'))->fileSystem = QStringLiteral("vfat");
    QStringList sources;
    QString lines, all;
    for (int i = 1; i <= 7; ++i) {
        sources << source(QStringLiteral("f%1.mp3").arg(i));
        copier.failFor(sources.last(), 28, QStringLiteral("The drive is full."));
        const QString line = letter(sources.last()) + QStringLiteral(": The drive is full.");
        // Only the first five failures go into the box, followed by a count of the rest; the
        // details list all seven.
        if (i <= 5)
            lines += QLatin1Char('\n') + line;
        all += QLatin1Char('\n') + line;
    }
    // star*.mp3 is copied as star_.mp3, the only file that lands; the renaming note follows the
    // failures in both box and details.
    const QString star = source(QStringLiteral("star*.mp3"));
    sources << star;
    toReview(sources);
    fp.dialogs.expectDetailedMessage(
        QStringLiteral("Copy Error - 7 files could not be copied:") + lines
            + QStringLiteral(
                "\n(and 2 more)\n\n1 file was copied under another name, as the drive does not allow its own:\n")
            + letter(star) + QStringLiteral(" as star_.mp3"),
        QStringLiteral("28"), Icon::Critical, Buttons::Ok,
        QStringLiteral("7 files could not be copied:") + all
            + QStringLiteral("\n\n1 file was copied under another name, as the drive does not allow its own:\n")
            + letter(star) + QStringLiteral(" as star_.mp3"),
        Answer::Ok);
    click("Command23");
    // Failures are counted against all eight files, the renamed one counting as copied.
    EXPECT_EQ(text("Label23"), QStringLiteral("7 of 8 files were not copied."));
    EXPECT_EQ(filesIn(stick), QStringList{QStringLiteral("star_.mp3")});
}

// The copier commits in the background: the run reports completion only once every
// copy is on the drive, and a commit that fails is reported like a copy that failed.
TEST_F(CopyRunTest, CompletionWaitsForTheCommitsAndReportsTheirFailures)
{
    toReview({a, b, c});
    // With commits deferred, every copy waits for one finishing step; a's commit fails and b fails
    // outright, leaving c.
    copier.deferCommits = true;
    copier.failCommitFor(a, 5, QStringLiteral("The drive could not be written (it may have been removed)."));
    copier.failFor(b, 28, QStringLiteral("The drive is full."), 2);
    QStringList atCommit;
    // At commit time the page still shows the last file's progress (66%, copying c) and nothing is
    // on the stick yet.
    copier.onFinish = [&] {
        letThePageDraw();
        atCommit << text("Label22") << text("Label23") << filesIn(stick).join(u',');
    };
    fp.dialogs.expectMessage(QStringLiteral("Copy Error - 2 files could not be copied:\n") + letter(a)
                                 + QStringLiteral(": The drive could not be written (it may have been removed).\n")
                                 + letter(b) + QStringLiteral(": The drive is full."),
                             QStringLiteral("28"), Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command23");
    EXPECT_EQ(copier.finishCalls, 1);
    EXPECT_EQ(atCommit, (QStringList{QStringLiteral("Overall progress: 66% Complete"),
                                     QStringLiteral("Copying: ") + letter(c), QString()}));
    EXPECT_EQ(text("Label22"), QStringLiteral("Overall progress: 1 of 3 files copied"))
        << "a failed commit is a file not copied";
    EXPECT_EQ(text("Label23"), QStringLiteral("2 of 3 files were not copied."));
    EXPECT_EQ(filesIn(stick), QStringList{QStringLiteral("c.mp3")});
}

TEST_F(CopyRunTest, StopsAndClosesWaitForTheCommitsFirst)
{
    struct Case {
        const char* what;
        const char* button;  // nullptr: the close box
        bool leaves;
    } cases[] = {{"Back", "Command5", false}, {"Exit", "Command14", true}, {"close box", nullptr, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case works on a new window: the old one is deleted, its deletion flushed and open()
        // makes another; a.mp3 from the case before is removed from the stick.
        delete form.data();
        flushDeletes();
        open();
        QFile::remove(QDir(stick).filePath(QStringLiteral("a.mp3")));
        toReview({a, b, c});
        copier.deferCommits = true;
        copier.calls.clear();
        const int before = copier.finishCalls;
        // Stop confirmed at a's first report, through the case's button or the close box when the
        // button is null.
        copier.onReport(0, 1, [&] {
            expectStop(Answer::Yes);
            if (k.button)
                click(k.button);
            else
                form->close();
        });
        QStringList atCommit;
        // Records at commit time whether the window still exists, which page it shows, and the
        // stick's files.
        copier.onFinish = [&] {
            atCommit << (form.isNull() ? QStringLiteral("gone") : page()) << filesIn(stick).join(u',');
        };
        click("Command23");
        EXPECT_EQ(copier.finishCalls - before, 1);
        // In each case the commit runs once with the window on Frame7 and before any file is on
        // the stick; afterwards a.mp3 alone is there.
        EXPECT_EQ(atCommit, (QStringList{QStringLiteral("Frame7"), QString()}));
        EXPECT_EQ(filesIn(stick), QStringList{QStringLiteral("a.mp3")});
        flushDeletes();
        // Back keeps the window, while Exit and the close box delete it.
        EXPECT_EQ(form.isNull(), k.leaves);
        // Cleared so the hook, which holds references to this iteration's locals, is not called
        // after them.
        copier.onFinish = nullptr;
    }
}

TEST_F(CopyRunTest, OpenFolderDuringARunShowsTheDestination)
{
    toReview({a, b}, QStringLiteral("Dest"));
    // Open Folder mid-run shows the destination in native form, and the run still copies both
    // files.
    copier.onReport(0, 1, [&] { click("Command20"); });
    click("Command23");
    EXPECT_EQ(fp.desktop.folders, QStringList{QDir(stick).filePath(QStringLiteral("Dest"))});
    EXPECT_EQ(copier.calls.size(), 2);
}

TEST_F(CopyRunTest, OpenFolderThatNothingCanShowIsToldAndTheRunGoesOn)
{
    toReview({a, b}, QStringLiteral("Dest"));
    // The desktop opens no folder: a box names the folder in letter form and the run goes on to
    // completion.
    fp.desktop.folderResult = false;
    copier.onReport(0, 1, [&] {
        fp.dialogs.expectMessage(
            QStringLiteral("The folder F:\\Dest could not be opened. No file manager could be started to show it."),
            QString(), Icon::Exclamation, Buttons::Ok, Answer::Ok);
        click("Command20");
    });
    click("Command23");
    EXPECT_EQ(copier.calls.size(), 2);
    EXPECT_EQ(text("Label23"), texts::copyComplete);
}

TEST_F(CopyRunTest, EmptyFileShowsComplete)
{
    const QString empty = source(QStringLiteral("empty.txt"), QByteArray());
    toReview({empty});
    // An empty file gets a single report, shown as 100%.
    copier.onReport(0, 0, [&] {
        letThePageDraw();
        EXPECT_EQ(text("Label21"), QStringLiteral("Current File: 100% Complete"));
    });
    click("Command23");
    ASSERT_EQ(copier.calls.size(), 1);
    EXPECT_EQ(copier.calls[0].reports.size(), 1);
}

TEST_F(CopyRunTest, TheAnimationOpensTheCopyClip)
{
    toReview({a});
    click("Command23");
    // The clip is found by the program folder's path; the test's folder has none.
    EXPECT_TRUE(child<Animation>("m")->fileName().isEmpty());
    // With the program folder set, the recopy looks for the clip under its Data folder.
    fp.platform.programFolder = QStringLiteral(KORVANE_PROGRAM_DIR);
    const QString clip = QStringLiteral(KORVANE_PROGRAM_DIR) + QStringLiteral("/Data/FILECOPY.gif");
    if (!QFileInfo::exists(clip))
        GTEST_SKIP() << "no copy clip laid out yet";
    click("Command5");
    // At the recopy's second file the clip is loaded and playing.
    copier.onReport(1, 0, [&] {
        EXPECT_EQ(child<Animation>("m")->fileName(), clip);
        EXPECT_TRUE(child<Animation>("m")->isPlaying());
    });
    click("Command23");
}

TEST_F(CopyRunTest, EjectAfterARunWaitsForTheCommitsThenUnmountsOffTheWindowsThread)
{
    toReview({a, b}, QStringLiteral("Dest"));
    auto* eject = child<QPushButton>("cmdEject");
    EXPECT_EQ(eject->text(), QStringLiteral("Eject"));
    EXPECT_EQ(eject->toolTip(),
              QStringLiteral("Eject the drive the files were copied to, so that it can be unplugged safely"));
    bool enabledDuringRun = true;
    // Eject is off while a run copies and on once a run has completed to a removable drive.
    copier.onReport(1, 0, [&] { enabledDuringRun = eject->isEnabled(); });
    click("Command23");
    EXPECT_FALSE(enabledDuringRun);
    ASSERT_TRUE(eject->isEnabled());

    // The eject waits for the deferred commits: when they run, no eject has been called yet.
    copier.deferCommits = true;
    QStringList order;
    copier.onFinish = [&] { order << QStringLiteral("commits") << QString::number(fp.volumes.ejectCalls.size()); };
    // The eject takes 200 ms; the single shot at 50 ms can only fire if events run meanwhile, and
    // must see the busy pointer.
    fp.volumes.ejectMilliseconds = 200;
    bool paintedMeanwhile = false;
    QTimer::singleShot(50, form, [&] { paintedMeanwhile = fp.cursor.current == Cursor::Hourglass; });
    fp.dialogs.expectMessage(QStringLiteral("Drive F:\\ (STICK) can be removed now."), QStringLiteral("Eject Drive"),
                             Icon::Information, Buttons::Ok, Answer::Ok);
    const int finishBefore = copier.finishCalls;
    click("cmdEject");
    // The click returns while the drive is still being ejected.
    EXPECT_EQ(fp.cursor.current, Cursor::Hourglass);
    // The click returns before the result box, which the wait then sees used.
    EXPECT_FALSE(fp.dialogs.allUsed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fp.dialogs.allUsed(); }, 5000));
    EXPECT_TRUE(paintedMeanwhile) << "events ran while the eject worked";
    EXPECT_FALSE(fp.volumes.ejectRanOnUiThread);
    EXPECT_EQ(copier.finishCalls - finishBefore, 1);
    EXPECT_EQ(order, (QStringList{QStringLiteral("commits"), QStringLiteral("0")}));
    EXPECT_EQ(fp.volumes.ejectCalls, QStringList{QStringLiteral("F:\\")});
    EXPECT_EQ(fp.cursor.current, Cursor::Default);
    EXPECT_FALSE(eject->isEnabled());

    // The letter is gone, and the watch treats it as a pulled stick.
    EXPECT_EQ(fp.volumes.driveType(QStringLiteral("F:\\")), Volumes::NoRootDir);
    // Waits up to 3 s for the page to react to the vanished letter; it stays on Frame7 with the
    // completion still told.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !child<QWidget>("Frame4")->isVisibleTo(form); }, 3000));
    EXPECT_EQ(page(), QStringLiteral("Frame7"));
    EXPECT_EQ(text("Label23"), texts::copyComplete);
}

TEST_F(CopyRunTest, EjectSaysWhatHoldsABusyDriveAndWhyOneFailed)
{
    struct Case {
        const char* what;
        Volumes::EjectResult::Outcome outcome;
        QStringList holders;
        QString why;
        QString text;
        Icon icon;
    } cases[] = {
        {"busy, holders known",
         Volumes::EjectResult::Busy,
         {QStringLiteral("player (process 812)"), QStringLiteral("bash (process 4410)")},
         {},
         QStringLiteral(
             "Drive F:\\ (STICK) is in use by:\nplayer (process 812)\nbash (process 4410)\n\nClose them, then "
             "eject the drive again."),
         Icon::Exclamation},
        {"busy, holders unknown",
         Volumes::EjectResult::Busy,
         {},
         {},
         QStringLiteral("Drive F:\\ (STICK) is in use. Close the files and programs that use it, then eject it again."),
         Icon::Exclamation},
        {"failed",
         Volumes::EjectResult::Failed,
         {},
         QStringLiteral("Another operation on a drive is still running."),
         QStringLiteral("Drive F:\\ (STICK) could not be ejected. Another operation on a drive is still running."),
         Icon::Critical},
    };
    toReview({a});
    click("Command23");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case sets F's next eject result: holders are named one per line, unknown holders
        // get general advice, and a failure adds its reason under a critical icon; F stays
        // removable, Eject stays on and the pointer returns to normal.
        FakeVolumes::Drive* f = fp.volumes.drive(QLatin1Char('F'));
        f->ejectOutcome = k.outcome;
        f->ejectHolders = k.holders;
        f->ejectWhy = k.why;
        fp.dialogs.expectMessage(k.text, QStringLiteral("Eject Drive"), k.icon, Buttons::Ok, Answer::Ok);
        click("cmdEject");
        ASSERT_TRUE(QTest::qWaitFor([&] { return fp.dialogs.allUsed(); }, 5000));
        // Still there, and the button offers another try.
        EXPECT_EQ(fp.volumes.driveType(QStringLiteral("F:\\")), Volumes::Removable);
        EXPECT_TRUE(child<QPushButton>("cmdEject")->isEnabled());
        EXPECT_EQ(fp.cursor.current, Cursor::Default);
    }
}

TEST_F(CopyRunTest, EjectIsOfferedOnlyForARemovableDestination)
{
    // The computer's own drive holds the destination: nothing to eject.
    const QString fixed = dirs.make(QStringLiteral("fixed"));
    // G is another fixed drive, and F is made fixed too, so the destination is not removable.
    fp.volumes.add(QLatin1Char('G'), Volumes::Fixed, fixed, QStringLiteral("DATA"), 1ull << 30, 1ull << 29);
    fp.volumes.drive(QLatin1Char('F'))->type = Volumes::Fixed;
    toReview({a});
    click("Command23");
    EXPECT_EQ(text("Label23"), texts::copyComplete);
    EXPECT_FALSE(child<QPushButton>("cmdEject")->isEnabled());
    EXPECT_TRUE(fp.volumes.ejectCalls.isEmpty());
}

TEST_F(CopyRunTest, TheRunNamesFilesAsShownAndKeepsTheStickBounded)
{
    const QString odd = source(QStringLiteral("song\u202Egpj.exe"), "odd");
    toReview({a, odd}, QStringLiteral("Dest"));
    QStringList copying;
    // The copying caption shows the right-to-left override as <U+202E>, while the destination path
    // keeps the real character.
    copier.onReport(1, 0, [&] {
        letThePageDraw();
        copying << text("Label23");
    });
    click("Command23");
    EXPECT_EQ(copying, QStringList{QStringLiteral("Copying: ") + letter(pc) + QStringLiteral("\\song<U+202E>gpj.exe")});
    ASSERT_EQ(copier.calls.size(), 2);
    EXPECT_EQ(copier.calls[1].dest, QDir(stick).filePath(QStringLiteral("Dest/song\u202Egpj.exe"))) << "the real name";
    for (const FakeFileCopier::Call& call : copier.calls) {
        // Every copy call is bounded to the stick's root in native form.
        EXPECT_EQ(call.bounds.destRoot, fp.volumes.toNative(QStringLiteral("F:\\"))) << "the stick is removable";
        EXPECT_EQ(call.bounds.sourceRoot, QString()) << "the computer's drive is not";
    }
}

}  // namespace

// The page follows the destination drive after a run: gone, nothing that needs it is
// offered; back at its letter, both are offered again.
TEST_F(CopyRunTest, OpenFolderAndEjectFollowTheDestinationDrive)
{
    toReview({a, b}, QStringLiteral("Dest"));
    click("Command23");
    auto* openFolder = child<QPushButton>("Command20");
    auto* eject = child<QPushButton>("cmdEject");
    ASSERT_TRUE(openFolder->isEnabled());
    ASSERT_TRUE(eject->isEnabled());

    // A copy of F's description lets the drive come back unchanged after its removal.
    const FakeVolumes::Drive stickDrive = *fp.volumes.drive(QLatin1Char('F'));
    fp.volumes.remove(QLatin1Char('F'));
    // Within 2 s of F vanishing, Open Folder and Eject turn off, while the completion text and
    // Finish stay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !openFolder->isEnabled() && !eject->isEnabled(); }, 2000));
    EXPECT_EQ(text("Label23"), texts::copyComplete) << "what was copied stays told";
    EXPECT_TRUE(child<QPushButton>("Command9")->isEnabled());

    fp.volumes.add(QLatin1Char('F'), stickDrive);
    // Back at its letter, the drive gets both buttons on again, with no box shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return openFolder->isEnabled() && eject->isEnabled(); }, 2000));
    fp.dialogs.verifyAllUsed();
}

/*
 * Checks the download wizard's review page (Frame4) through the WizardTest fixture, using fake
 * volumes, dialogs, formatter and copier. Each test reaches the copy list page with toFrame2 or
 * toFrame3, adds source files, and presses Next (Command13). It then reads the review labels and
 * the fit colour. Finally it presses Copy (Command23), which either moves to Frame7 or stays on
 * Frame4 behind an error dialog. A dialog must be registered with fp.dialogs.expectMessage before
 * the click that raises it, so the fake can answer it with Ok.
 */
#include "support/downloadfixture.h"
#include "support/texts.h"

#include "transfer/reviewpage_ui.h"

#include <QLineEdit>

namespace {

class ReviewTest : public WizardTest {
protected:
    // Keeps the F: drive's total at kTotal and changes only its free bytes; the tests here call it
    // before leaving for the copy list page.
    void setFree(uint64_t available)
    {
        FakeVolumes::setCapacity(*fp.volumes.drive(QLatin1Char('F')), kTotal, available);
    }
    // Finds the page by object name, so its getters are only meaningful once page() reports
    // Frame4.
    ReviewPage* review() { return child<ReviewPage>("Frame4"); }
};

TEST_F(ReviewTest, EmptyListIsRefusedOnTheCopyListPage)
{
    toFrame3();
    fp.dialogs.expectMessage(
        QStringLiteral("You do not have any files! Please add some! If you need help click on the question mark."),
        texts::copyErrorTitle, Icon::Critical, Buttons::Ok, Answer::Ok);
    // No files were added, so Next raises the critical message registered above and the wizard
    // stays on Frame3.
    click("Command13");
    EXPECT_EQ(page(), QStringLiteral("Frame3"));
}

TEST_F(ReviewTest, TextsWordForWord)
{
    QDir(stick).mkdir(QStringLiteral("Music"));
    toFrame2();
    openFolder(QStringLiteral("F:\\Music"));
    click("Command8");
    // 300 + 300 + 400 = 1000 bytes, which Label20 below rounds to 1 KB.
    addFiles({source(QStringLiteral("a.mp3"), QByteArray(300, 'a')), source(QStringLiteral("b.mp3"), QByteArray(300, 'b')),
              source(QStringLiteral("c.mp3"), QByteArray(400, 'c'))});
    click("Command13");
    ASSERT_EQ(page(), QStringLiteral("Frame4"));
    EXPECT_EQ(review()->title(), QStringLiteral("Download Wizard - Ready to Copy"));
    EXPECT_EQ(text("Label12"), QStringLiteral("Please review what you are ready to copy to your selected drive"));
    EXPECT_EQ(text("Label16"), QStringLiteral("Name: STICK"));
    EXPECT_EQ(text("Label15"), QStringLiteral("Drive: F:\\"));
    // The first check ties the label to the form's own drive size; the next pins that size as
    // text.
    EXPECT_EQ(text("Label14"), QStringLiteral("Size: ") + form->GetDriveSize());
    EXPECT_EQ(text("Label14"), QStringLiteral("Size: 1024 MB"));
    EXPECT_EQ(text("Label13"), QStringLiteral("Avaliable Space: 512 MB"));
    EXPECT_EQ(text("Label18"), QStringLiteral("Destination: F:\\Music"));
    EXPECT_EQ(text("Label17"), QStringLiteral("Number of files to copy: 3"));
    // The list counts bytes; the drive gives each file a whole 4096-byte cluster.
    EXPECT_EQ(text("Label20"), QStringLiteral("3 files - 1 KB"));
    // 3 files × 4096 = 12288 bytes, shown as 12 KB.
    EXPECT_EQ(text("Label10"), QStringLiteral("Drive Space Required: 12 KB"));
    // White is the colour for a list that fits.
    EXPECT_EQ(review()->fitColour(), ReviewPage::kWhite);
    EXPECT_EQ(child<QPushButton>("Command23")->text(), QStringLiteral("Copy"));
    EXPECT_EQ(child<QPushButton>("Command23")->toolTip(), QStringLiteral("Start Copying files"));
}

// Each step takes the drive and the destination as their pages' Next settled them, not
// what those pages' controls, covered since, hold by now.
TEST_F(ReviewTest, TheReviewAndTheRunTakeWhatEachPagesNextSettled)
{
    QDir(stick).mkdir(QStringLiteral("Music"));
    QDir(stick).mkdir(QStringLiteral("Other"));
    toFrame2();
    openFolder(QStringLiteral("F:\\Music"));
    // What the label shows is not what Next hands on: the page's own value is.
    child<QLabel>("Label8")->setText(QStringLiteral("Destination: F:\\Other"));
    click("Command8");
    // Once Frame2's Next has passed, this folder change and the name typed next are made on
    // covered controls, and the review must ignore both.
    ASSERT_TRUE(child<FolderList>("Dir1")->setPath(QStringLiteral("F:\\Other")));
    child<QLineEdit>("Text1")->setText(QStringLiteral("ELSEWHERE"));
    addFiles({source(QStringLiteral("a.mp3"), QByteArray(300, 'a'))});
    click("Command13");
    ASSERT_EQ(page(), QStringLiteral("Frame4"));
    EXPECT_EQ(text("Label16"), QStringLiteral("Name: STICK"));
    EXPECT_EQ(text("Label15"), QStringLiteral("Drive: F:\\"));
    EXPECT_EQ(text("Label18"), QStringLiteral("Destination: F:\\Music"));
    click("Command23");
    ASSERT_EQ(page(), QStringLiteral("Frame7"));
    EXPECT_EQ(text("Label23"), texts::copyComplete);
    // Only Music, the folder Frame2's Next settled, receives the file.
    EXPECT_EQ(QDir(stick + QStringLiteral("/Music")).entryList(QDir::Files), QStringList{QStringLiteral("a.mp3")});
    EXPECT_EQ(QDir(stick + QStringLiteral("/Other")).entryList(QDir::Files), QStringList{});
}

TEST_F(ReviewTest, FitRuleAtEqualOneByteOverAndAfterRemovingFiles)
{
    // Free space is counted in whole 4096-byte clusters, and so is every file.
    setFree(8192);
    toFrame3();
    // 4000 bytes take 1 cluster and 4097 take 2, so 3 clusters (12288 bytes) exceed the 2 free.
    addFiles({source(QStringLiteral("a.bin"), QByteArray(4000, 'a')),
              source(QStringLiteral("b.bin"), QByteArray(4097, 'b'))});
    click("Command13");
    EXPECT_EQ(review()->fitColour(), ReviewPage::kRed) << "one byte over a cluster";
    EXPECT_EQ(text("Label10"), QStringLiteral("Drive Space Required: 12 KB"));
    fp.dialogs.expectMessage(texts::notEnoughSpace, texts::copyErrorTitle, Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command23");
    EXPECT_EQ(page(), QStringLiteral("Frame4"));

    // Back to the list: remove row 1 (b.bin), then add a file of exactly one cluster.
    click("Command24");
    setCurrentRow(list(), 1);
    click("Command17");
    addFiles({source(QStringLiteral("c.bin"), QByteArray(4096, 'c'))});
    // 4000 + 4096 = 8096 bytes, filling 2 clusters = 8192, equal to the free space.
    ASSERT_EQ(form->listTotalBytes(), toFixed(8096));
    click("Command13");
    EXPECT_EQ(review()->fitColour(), ReviewPage::kWhite) << "equal fits";
    EXPECT_EQ(text("Label10"), QStringLiteral("Drive Space Required: 8 KB"));
    click("Command23");
    EXPECT_EQ(page(), QStringLiteral("Frame7"));
    // The copier records two calls, as many as the files left in the list.
    EXPECT_EQ(copier.calls.size(), 2);
}

TEST_F(ReviewTest, ManySmallFilesDoNotFitWhereTheirBytesWould)
{
    // 20 files of 10 bytes: 200 bytes, but 20 clusters of 4096 and their folder entries.
    setFree(16 * 4096);
    fp.formatter.current[QStringLiteral("F:\\")] = QStringLiteral("exfat");
    toFrame3();
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << source(QStringLiteral("small%1.bin").arg(i), QByteArray(10, 'x'));
    addFiles(files);
    EXPECT_EQ(text("Label20"), QStringLiteral("20 files - 200 Bytes"));
    click("Command13");
    ASSERT_EQ(page(), QStringLiteral("Frame4"));
    EXPECT_EQ(review()->fitColour(), ReviewPage::kRed);
    // 20 × 4096 = 81920 bytes (80 KB); the extra 4 KB to 84 KB is one more cluster.
    EXPECT_EQ(text("Label10"), QStringLiteral("Drive Space Required: 84 KB"));
    fp.dialogs.expectMessage(texts::notEnoughSpace, texts::copyErrorTitle, Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command23");
    EXPECT_EQ(page(), QStringLiteral("Frame4"));
    EXPECT_TRUE(copier.calls.isEmpty());
    // Fails if the expected dialog was never shown.
    fp.dialogs.verifyAllUsed();
}

TEST_F(ReviewTest, UnreadableFreeSpaceGivesNoFitResultAndCopyIsRefused)
{
    toFrame3();
    addFiles({source(QStringLiteral("a.bin"))});
    // Made unreadable after the files are added, so only the review's read of free space fails.
    fp.volumes.drive(QLatin1Char('F'))->readable = false;
    click("Command13");
    ASSERT_EQ(page(), QStringLiteral("Frame4"));
    EXPECT_FALSE(review()->fitKnown());
    // With fit unknown the colour is a third value, neither red nor white.
    EXPECT_NE(review()->fitColour(), ReviewPage::kRed);
    EXPECT_NE(review()->fitColour(), ReviewPage::kWhite);
    EXPECT_EQ(text("Label13"), QStringLiteral("Avaliable Space: cannot be read"));
    fp.dialogs.expectMessage(QStringLiteral("The free space of the drive could not be read, so the wizard cannot tell "
                                            "whether your files fit! Please check the drive and go back to try again."),
                             texts::copyErrorTitle, Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command23");
    EXPECT_EQ(page(), QStringLiteral("Frame4"));
    EXPECT_TRUE(copier.calls.isEmpty());
}

// A file FAT32 cannot hold is told before copying, and only for FAT32; sparse files
// of the sizes cost no disk.
TEST_F(ReviewTest, FilesTooLargeForFat32AreToldBeforeCopying)
{
    // The drive reports vfat, the FAT32 case the notice is meant for.
    fp.volumes.drive(QLatin1Char('F'))->fileSystem = QStringLiteral("vfat");
    // Creates an empty source and grows it with QFile::resize, so a file of several GiB is made
    // without writing data.
    auto sparse = [&](const char* name, qint64 size) {
        const QString p = source(QLatin1String(name), {});
        EXPECT_TRUE(QFile::resize(p, size));
        return p;
    };
    // 1 << 30 = 1073741824, so 4 GiB is 4294967296 bytes.
    constexpr qint64 kGiB = qint64(1) << 30;
    const QString big = sparse("film.mkv", 4 * kGiB);
    toFrame3();
    // The list rows are 0 film (exactly 4 GiB), 1 under (4 GiB less one byte), 2 a.mp3 and 3
    // bigger (5 GiB).
    addFiles({big, sparse("under.mkv", 4 * kGiB - 1), source(QStringLiteral("a.mp3")), sparse("bigger.mkv", 5 * kGiB)});
    // Looks the label up again at each call, after every return to Frame4.
    auto notice = [&] { return child<QLabel>("LabelTooLarge"); };

    click("Command13");
    ASSERT_EQ(page(), QStringLiteral("Frame4"));
    EXPECT_TRUE(notice()->isVisible());
    EXPECT_EQ(
        notice()->text(),
        QStringLiteral("2 files are 4 GB or larger: a FAT32 drive cannot hold them, so they will not be copied."));
    // film and bigger are counted; under stays below 4 GiB.
    EXPECT_EQ(review()->tooLarge(), 2);

    click("Command24");
    // Removing bigger leaves film alone, so the text turns singular.
    setCurrentRow(list(), 3);
    click("Command17");
    click("Command13");
    EXPECT_TRUE(notice()->isVisible());
    EXPECT_EQ(notice()->text(),
              QStringLiteral("1 file is 4 GB or larger: a FAT32 drive cannot hold it, so it will not be copied."));

    click("Command24");
    // Removing film leaves only under and a.mp3, neither of them counted.
    setCurrentRow(list(), 0);
    click("Command17");
    click("Command13");
    EXPECT_FALSE(notice()->isVisible()) << "4 GiB less one byte fits";
    EXPECT_EQ(review()->tooLarge(), 0);

    click("Command24");
    // On exFAT the same 4 GiB file raises no notice.
    fp.volumes.drive(QLatin1Char('F'))->fileSystem = QStringLiteral("exfat");
    addFiles({big});
    click("Command13");
    EXPECT_FALSE(notice()->isVisible()) << "exFAT holds it";
}

}  // namespace

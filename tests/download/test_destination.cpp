/*
 * Tests the destination page and the step from it to the copy list. A single click in the folder
 * list only highlights, while opening a folder sets the destination. New Folder refuses unusable
 * names, existing names and folders it cannot make, and Next probes the folder for writing and
 * fills the usage bar. Each test scripts the fake dialogs' inputs and messages before the click
 * that should raise them.
 */
#include "support/downloadfixture.h"
#include "support/texts.h"

#include "download/drivepathpage_ui.h"

#include <QGroupBox>
#include <QProgressBar>

namespace {

TEST_F(WizardTest, DestinationPageOpensAtTheRootAndFollowsOnlyOpenedFolders)
{
    QDir(stick).mkdir(QStringLiteral("Music"));
    QDir(stick).mkdir(QStringLiteral("Books"));
    toFrame2();
    EXPECT_EQ(child<DrivePathPage>("Frame2")->title(), QStringLiteral("Download Wizard - Set Drive Path"));
    EXPECT_EQ(text("Label8"), QStringLiteral("Destination: F:\\"));
    EXPECT_EQ(text("Label6"), QStringLiteral("Drive: F:\\"));

    auto* dir1 = child<FolderList>("Dir1");
    const QRect books = dir1->visualItemRect(dir1->item(dir1->rowOf(QStringLiteral("F:\\Books"))));
    QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, books.center());
    EXPECT_EQ(dir1->highlightedPath(), QStringLiteral("F:\\Books"));
    EXPECT_EQ(text("Label8"), QStringLiteral("Destination: F:\\")) << "a single click only highlights";

    openFolder(QStringLiteral("F:\\Music"));
    EXPECT_EQ(text("Label8"), QStringLiteral("Destination: F:\\Music"));
    // Clicking the first row after opening Music leaves the destination on Music.
    QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, dir1->visualItemRect(dir1->item(0)).center());
    EXPECT_EQ(text("Label8"), QStringLiteral("Destination: F:\\Music"));
}

TEST_F(WizardTest, NewFolderRefusesBadNamesAndMakesGoodOnesInTheOpenFolder)
{
    QDir(stick).mkdir(QStringLiteral("Music"));
    toFrame2();
    const QString error = QStringLiteral("New Folder - Error!");
    const QString badChars =
        QStringLiteral("A folder name cannot contain any of these characters: \\ / : * ? \" < > |");

    // Empty answer (also Cancel): nothing happens, no box.
    fp.dialogs.expectInput(texts::newFolderPrompt, texts::newFolderTitle, QString());
    click("Command11");

    struct Bad {
        QString name;
        QString text;
    };
    // Covers path separators, dots only, a trailing dot and other reserved characters, each with
    // its own reason in the message.
    const QList<Bad> bad = {
        {QStringLiteral("../escape"), QStringLiteral("The name \"../escape\" cannot be used! ") + badChars},
        {QStringLiteral("..\\escape"), QStringLiteral("The name \"..\\escape\" cannot be used! ") + badChars},
        {QStringLiteral(".."),
         QStringLiteral("The name \"..\" cannot be used! A folder name cannot be made of dots only.")},
        {QStringLiteral("a/b"), QStringLiteral("The name \"a/b\" cannot be used! ") + badChars},
        {QStringLiteral("what?"), QStringLiteral("The name \"what?\" cannot be used! ") + badChars},
        {QStringLiteral("trailing."),
         QStringLiteral("The name \"trailing.\" cannot be used! A folder name cannot end with a space or a dot.")},
        // The list never shows hidden folders: one made would be lost to the person.
        {QStringLiteral(".hidden"),
         QStringLiteral("The name \".hidden\" cannot be used! A folder name cannot start with a dot.")},
    };
    for (const Bad& b : bad) {
        fp.dialogs.expectInput(texts::newFolderPrompt, texts::newFolderTitle, b.name);
        fp.dialogs.expectMessage(b.text, error, Icon::Exclamation, Buttons::Ok, Answer::Ok);
        click("Command11");
    }
    fp.dialogs.expectInput(texts::newFolderPrompt, texts::newFolderTitle, QStringLiteral("Music"));
    fp.dialogs.expectMessage(QStringLiteral("A folder or file named \"Music\" is already in F:\\!"), error,
                             Icon::Exclamation, Buttons::Ok, Answer::Ok);
    click("Command11");
    // Hidden is included so a dot folder made by mistake would be counted.
    EXPECT_EQ(QDir(stick).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Music")});
    EXPECT_EQ(QDir(dirs.tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("pc"), QStringLiteral("program"), QStringLiteral("stick")}))
        << "nothing made outside the open folder";

    fp.dialogs.expectInput(texts::newFolderPrompt, texts::newFolderTitle, QStringLiteral("Music2"));
    click("Command11");
    EXPECT_TRUE(QFileInfo(QDir(stick).filePath(QStringLiteral("Music2"))).isDir());
    EXPECT_GE(child<FolderList>("Dir1")->rowOf(QStringLiteral("F:\\Music2")), 0);
    // Making Music2 does not open it: the destination stays on the root.
    EXPECT_EQ(text("Label8"), QStringLiteral("Destination: F:\\"));
}

TEST_F(WizardTest, NewFolderThatCannotBeMadeIsReported)
{
    toFrame2();
    // The open folder vanishes behind the list's back.
    QDir(stick).removeRecursively();
    fp.dialogs.expectInput(texts::newFolderPrompt, texts::newFolderTitle, QStringLiteral("Music"));
    fp.dialogs.expectMessage(QStringLiteral("The folder \"Music\" could not be made in F:\\! The drive may be "
                                            "write-protected, full or removed."),
                             QStringLiteral("New Folder - Error!"), Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command11");
}

TEST_F(WizardTest, NextProbesWithoutTouchingTheUsersTestDatAndFillsTheUsageBar)
{
    // F is replaced with 2000 MiB total and 1500 MiB free.
    fp.volumes.add(QLatin1Char('F'), Volumes::Removable, stick, QStringLiteral("STICK"), 2000ull << 20, 1500ull << 20);
    writeWhole(QDir(stick).filePath(QStringLiteral("Test.dat")), "mine");
    toFrame2();
    click("Command8");
    ASSERT_EQ(page(), QStringLiteral("Frame3"));
    // The person's Test.dat is the only file left and keeps its content, so the write probe
    // neither leaves a file behind nor overwrites one.
    EXPECT_EQ(filesIn(stick), QStringList{QStringLiteral("Test.dat")});
    EXPECT_EQ(readWhole(QDir(stick).filePath(QStringLiteral("Test.dat"))), QByteArray("mine"));
    auto* p1 = child<QProgressBar>("p1");
    EXPECT_EQ(p1->maximum(), 2000);
    // Used is 2000 - 1500 = 500 MB; 500 MB is 0.49 GB, shown as 0 in the caption.
    EXPECT_EQ(p1->value(), 500);
    EXPECT_EQ(text("Label19"), QStringLiteral("Drive F:\\ has 500 MB (0 GB)  of 2000 MB (2 GB)  Max used"));
}

TEST_F(WizardTest, FailedProbeStaysAndSaysWhy)
{
    toFrame2();
    QDir(stick).removeRecursively();
    fp.dialogs.expectMessage(QStringLiteral("Files cannot be copied to F:\\! The drive may be write-protected, full or "
                                            "removed, or the folder may be gone. Please check the drive or choose "
                                            "another folder."),
                             QStringLiteral("Destination Error!"), Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command8");
    // A failed probe keeps the person on the destination page.
    EXPECT_EQ(page(), QStringLiteral("Frame2"));
}

TEST_F(WizardTest, ATinyDriveShowsAnEmptyBarNotABusyOne)
{
    // 100000 bytes is about 0.1 MB. A QProgressBar whose minimum and maximum are both 0 shows a
    // busy indicator, so the maximum must stay above 0 even when the megabytes round to nothing.
    fp.volumes.add(QLatin1Char('F'), Volumes::Removable, stick, QStringLiteral("STICK"), 100000, 50000);
    toFrame3();
    auto* p1 = child<QProgressBar>("p1");
    EXPECT_GT(p1->maximum(), 0);
    EXPECT_EQ(p1->value(), 0);
}

}  // namespace

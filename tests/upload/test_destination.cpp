/*
 * Drives the upload wizard's Select Destination page through the UploadTest fixture. Each test
 * scripts the folder dialog with change(), presses Next (Command7), then checks the page reached,
 * Label6, the form's destinationPath() and the bytes of Data/Path.ini. remember() seeds Path.ini
 * as if an earlier run had chosen a folder, and reopen() shows what a later opening reads back.
 * Every box is queued with expectMessage before the click that raises it, so the order of
 * expectation and click matters.
 */
#include "upload/uploadfixture.h"

#include <QGroupBox>

namespace {
// The boxes Next can raise here. They are compared whole, always with the title Error, an
// exclamation icon and a single Ok button.
const QString kNoDestination = QStringLiteral("Please click Change and select the folder to copy your files to!");
const QString kMissing =
    QStringLiteral("The destination folder does not exist! Please click Change and select another folder.");
const QString kUnwritable =
    QStringLiteral("The destination folder cannot be written to! Please click Change and select another folder.");
}  // namespace

// The fixture's program folder has no Path.ini. So the first page says None Set, the destination
// page shows an empty path, and Next must refuse.
TEST_F(UploadTest, FirstUploadEverShowsAnEmptyDestinationAndRefusesNext)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Korvane 2.1 - Upload Wizard"));
    EXPECT_EQ(page(), QStringLiteral("Frame1"));
    EXPECT_EQ(text("Label6"), QStringLiteral("Destination: None Set"));
    toFrame2();
    EXPECT_EQ(child<QFrame>("Frame2")->findChild<QGroupBox*>()->title(),
              QStringLiteral("Upload Wizard - Select Destination"));
    EXPECT_EQ(text("Label5"),
              QStringLiteral("Select the destination to copy the files from your drive to your computer"));
    EXPECT_EQ(text("Label6"), QStringLiteral("Destination: "));
    // The fixture's stick, F:, is taken as the source drive.
    EXPECT_EQ(form->deviceDrive(), QStringLiteral("F:\\"));

    // Answering Ok leaves the wizard on Frame2 with no path set, and no Path.ini is created.
    fp.dialogs.expectMessage(kNoDestination, QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    click("Command7");
    EXPECT_EQ(page(), QStringLiteral("Frame2"));
    EXPECT_EQ(form->destinationPath(), QString());
    EXPECT_FALSE(QFile::exists(pathIni()));
}

TEST_F(UploadTest, NextWritesTheWholeFolderWithItsBackslashAndTheNextOpeningShowsIt)
{
    const struct {
        QString folder;
        QString shown;
        QString stored;
    } cases[] = {
        {QStringLiteral("Music"), QStringLiteral("Z:\\Music"), QStringLiteral("Z:\\Music\\")},
        {QString(), QStringLiteral("Z:\\"), QStringLiteral("Z:\\")},
        {QStringLiteral("Music, Live"), QStringLiteral("Z:\\Music, Live"), QStringLiteral("Z:\\Music, Live\\")},
        {QStringLiteral("A/B c"), QStringLiteral("Z:\\A\\B c"), QStringLiteral("Z:\\A\\B c\\")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        toFrame2();
        // An empty folder stands for the computer drive's root itself.
        change(c.folder.isEmpty() ? pc : pcFolder(c.folder));
        EXPECT_EQ(fp.dialogs.folderRequests.last().title, QStringLiteral("Browse Folder for destination"));
        EXPECT_EQ(text("Label6"), QStringLiteral("Destination: ") + c.shown);
        click("Command7");
        EXPECT_EQ(page(), QStringLiteral("Frame3"));
        EXPECT_EQ(form->destinationPath(), c.stored);
        EXPECT_EQ(form->destinationDrive(), QStringLiteral("Z"));
        // Path.ini holds exactly one line: the stored path as UTF-8, ended by CR LF.
        EXPECT_EQ(pathIniBytes(), c.stored.toUtf8() + "\r\n");

        // Once read back from Path.ini, the path is shown with its trailing backslash, unlike the
        // freshly picked one above.
        reopen();
        toFrame2();
        EXPECT_EQ(text("Label6"), QStringLiteral("Destination: ") + c.stored);
        EXPECT_EQ(form->destinationPath(), c.stored);
        // Reopening again means the next case's toFrame2 works on a fresh wizard.
        reopen();
    }
}

// An empty browse answer changes nothing. The label keeps the remembered Z:\Old\, and Next writes
// it back unchanged.
TEST_F(UploadTest, CancelledChangeKeepsTheRememberedFolder)
{
    pcFolder(QStringLiteral("Old"));
    remember("Z:\\Old\\");
    toFrame2();
    EXPECT_EQ(text("Label6"), QStringLiteral("Destination: Z:\\Old\\"));
    change(QString());
    EXPECT_EQ(text("Label6"), QStringLiteral("Destination: Z:\\Old\\"));
    click("Command7");
    EXPECT_EQ(page(), QStringLiteral("Frame3"));
    EXPECT_EQ(form->destinationPath(), QStringLiteral("Z:\\Old\\"));
    EXPECT_EQ(pathIniBytes(), QByteArray("Z:\\Old\\\r\n"));
}

TEST_F(UploadTest, ChangeOpensAtTheCurrentDestinationWhenItExists)
{
    const QString old = pcFolder(QStringLiteral("Old"));
    const QString other = pcFolder(QStringLiteral("Other"));
    // cleanPath removes separator and trailing-slash differences before the start folder is
    // compared.
    auto startedAt = [&] { return QDir::cleanPath(fp.dialogs.folderRequests.last().initialPath); };

    toFrame2();
    change(QString());
    // With no destination yet, the dialog gets an empty start path.
    EXPECT_EQ(fp.dialogs.folderRequests.last().initialPath, QString()) << "no destination yet: the dialog's own start";

    remember("Z:\\Old\\");
    reopen();
    toFrame2();
    // The start path is the folder remembered in Path.ini. The second browse starts at the folder
    // just picked, even though Next was never pressed.
    change(other);
    EXPECT_EQ(startedAt(), QDir::cleanPath(old)) << "the remembered destination";
    change(QString());
    EXPECT_EQ(startedAt(), QDir::cleanPath(other)) << "the destination just chosen";

    remember("Z:\\Gone\\");
    reopen();
    toFrame2();
    change(QString());
    EXPECT_EQ(fp.dialogs.folderRequests.last().initialPath, QString()) << "a destination that is gone is not offered";
}

// Back (Command9) drops the unconfirmed B. The next entry reloads A from Path.ini, which a change
// alone never touches.
TEST_F(UploadTest, ChangeNotConfirmedWithNextIsDiscardedOnTheNextEntry)
{
    pcFolder(QStringLiteral("A"));
    remember("Z:\\A\\");
    toFrame2();
    change(pcFolder(QStringLiteral("B")));
    EXPECT_EQ(text("Label6"), QStringLiteral("Destination: Z:\\B"));
    click("Command9");
    EXPECT_EQ(page(), QStringLiteral("Frame1"));
    toFrame2();
    EXPECT_EQ(text("Label6"), QStringLiteral("Destination: Z:\\A\\"));
    EXPECT_EQ(form->destinationPath(), QStringLiteral("Z:\\A\\"));
    EXPECT_EQ(pathIniBytes(), QByteArray("Z:\\A\\\r\n"));
}

TEST_F(UploadTest, NextRefusesAMissingOrUnwritableFolderAndLeavesPathIniAlone)
{
    // Remembered from an earlier run, deleted since.
    remember("Z:\\Gone\\");
    toFrame2();
    fp.dialogs.expectMessage(kMissing, QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    click("Command7");
    EXPECT_EQ(page(), QStringLiteral("Frame2"));
    // A refused Next leaves the stale line in place.
    EXPECT_EQ(pathIniBytes(), QByteArray("Z:\\Gone\\\r\n"));

    // Chosen, then removed before Next.
    const QString vanishing = pcFolder(QStringLiteral("Vanishing"));
    change(vanishing);
    // The folder is removed after the pick, so the existence check is the one made at Next.
    QDir(vanishing).removeRecursively();
    fp.dialogs.expectMessage(kMissing, QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    click("Command7");
    EXPECT_EQ(page(), QStringLiteral("Frame2"));

    // No one may create files in /proc, root included.
    change(QStringLiteral("/proc"));
    // /proc lies outside the Z: folder and is labelled on drive C:. The writability check still
    // runs on it.
    EXPECT_EQ(text("Label6"), QStringLiteral("Destination: C:\\proc"));
    fp.dialogs.expectMessage(kUnwritable, QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    click("Command7");
    EXPECT_EQ(page(), QStringLiteral("Frame2"));
    EXPECT_EQ(pathIniBytes(), QByteArray("Z:\\Gone\\\r\n"));

    // The wizard goes on: a good folder still works.
    change(pcFolder(QStringLiteral("Good")));
    click("Command7");
    EXPECT_EQ(page(), QStringLiteral("Frame3"));
    // Only a successful Next replaces the stale line.
    EXPECT_EQ(pathIniBytes(), QByteArray("Z:\\Good\\\r\n"));
}

// A Test.dat the user already keeps in the destination must survive Next byte for byte. No other
// file may appear in that folder or in the drive's root.
TEST_F(UploadTest, ProbeLeavesAUsersTestDatAndNothingElse)
{
    const QString music = pcFolder(QStringLiteral("Music"));
    writeWhole(music + QStringLiteral("/Test.dat"), "the user's own file");
    toFrame3(music);
    EXPECT_EQ(readWhole(music + QStringLiteral("/Test.dat")), QByteArray("the user's own file"));
    EXPECT_EQ(filesIn(music), QStringList{QStringLiteral("Test.dat")});
    EXPECT_EQ(filesIn(pc), QStringList());
}

TEST_F(UploadTest, AFolderNameHoldingABackslashIsRefusedAtChange)
{
    remember("Z:\\Old\\");
    pcFolder(QStringLiteral("Old"));
    toFrame2();
    // change() is not used here because the error box has to be queued between scripting the
    // browse and clicking Change.
    fp.dialogs.expectBrowseFolder(pcFolder(QStringLiteral("a\\b")));
    fp.dialogs.expectMessage(QStringLiteral("This folder cannot be used because its name holds a backslash (\\)! "
                                            "Please select another folder."),
                             QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    click("Command5");
    EXPECT_EQ(text("Label6"), QStringLiteral("Destination: Z:\\Old\\"));
    EXPECT_EQ(form->destinationPath(), QStringLiteral("Z:\\Old\\"));
}

TEST_F(UploadTest, CopyListPageShowsTheComputersDestinationDrive)
{
    toFrame3(pcFolder(QStringLiteral("Music")));
    // The fixture gives Z: 1,000,000,000 bytes free of 2,000,000,000. Divided by 1,048,576, that
    // is about 953.7 and 1907.3, shown as 954 MB and 1907 MB, and rounded to 1 GB and 2 GB. The
    // bar's maximum and value carry the same MB counts.
    EXPECT_EQ(text("Label19"), QStringLiteral("Drive Z:\\ has 954 MB (1 GB)  of 1907 MB (2 GB)  Max used"));
    auto* p1 = child<QProgressBar>("p1");
    EXPECT_EQ(p1->maximum(), 1907);
    EXPECT_EQ(p1->value(), 954);
}

// With Data turned into a plain file, Path.ini cannot be written. The box has no title, yet Next
// still reaches Frame3 with the new path held in memory, and the blocking file stays as it was.
TEST_F(UploadTest, APathIniThatCannotBeWrittenIsToldAndTheUploadGoesOn)
{
    // A file where the Data folder belongs blocks the rewrite, root or not.
    QDir(program + QStringLiteral("/Data")).removeRecursively();
    writeWhole(program + QStringLiteral("/Data"), "not a folder");
    toFrame2();
    change(pcFolder(QStringLiteral("Music")));
    fp.dialogs.expectMessage(QStringLiteral("The destination folder could not be remembered for your next upload."),
                             QString(), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    click("Command7");
    EXPECT_EQ(page(), QStringLiteral("Frame3"));
    EXPECT_EQ(form->destinationPath(), QStringLiteral("Z:\\Music\\"));
    EXPECT_EQ(readWhole(program + QStringLiteral("/Data")), QByteArray("not a folder"));
}

/*
 * Covers the upload wizard past the destination page: the page stack and captions, the exit
 * question on every page, and taking files from the Add files dialog or a drop. It also covers the
 * review page's free-space check, the copy run with its normal and failed endings, and a stick
 * pulled out part-way. Boxes are queued with expectMessage before the action that raises them, and
 * copier.onReport runs test code while a copy is under way. flushDeletes() lets a closed form be
 * destroyed, so that form can then be checked for null.
 */
#include "support/texts.h"
#include "upload/uploadfixture.h"

#include <QGroupBox>

namespace {
// A page without a group box yields an empty caption, so the comparison fails instead of
// dereferencing null.
QString title(QWidget* frame)
{
    auto* box = frame->findChild<QGroupBox*>();
    return box ? box->title() : QString();
}
}  // namespace

TEST_F(UploadTest, PagesInTheirOrderWithTheirCaptions)
{
    const char* order[] = {"Frame1", "Frame2", "Frame3", "Frame4", "Frame7"};
    const QString captions[] = {
        QStringLiteral("Upload Wizard - Get Drive"), QStringLiteral("Upload Wizard - Select Destination"),
        QStringLiteral("Upload Wizard - Get Music to Upload"), QStringLiteral("Upload Wizard - Ready to Copy"),
        QStringLiteral("Upload Wizard - Copying Files")};
    // Sibling order in children() is stacking order: a later sibling is drawn above an earlier
    // one. So each page must come after the page before it, and the help button after all five.
    const QObjectList& kids = form->children();
    qsizetype previous = -1;
    for (int i = 0; i < 5; ++i) {
        QWidget* f = child(order[i]);
        EXPECT_EQ(title(f), captions[i]);
        // Only the first page starts visible.
        EXPECT_EQ(f->isHidden(), i != 0) << order[i];
        const qsizetype at = kids.indexOf(f);
        EXPECT_GT(at, previous) << order[i] << " is stacked above the page before it";
        previous = at;
    }
    EXPECT_GT(kids.indexOf(child("imhelp")), previous) << "help lies above all five pages";
    EXPECT_EQ(child<QPushButton>("Command6")->toolTip(), QStringLiteral("Update all drives"));
    EXPECT_EQ(child<QPushButton>("Command16")->text(), QStringLiteral("Add files"));
    EXPECT_EQ(text("Label20"), QString()) << "blank until the list first changes";

    // Help goes to the main window's SHelp3 and leaves the page unchanged.
    child<QPushButton>("imhelp")->click();
    EXPECT_EQ(main.calls, QStringList{QStringLiteral("SHelp3")});
    EXPECT_EQ(page(), QStringLiteral("Frame1"));
}

TEST_F(UploadTest, EveryExitButtonAndTheCloseBoxAskExitUploadWizard)
{
    const QString music = pcFolder(QStringLiteral("Music"));
    const QString song = onStick(QStringLiteral("a.mp3"), "abc");
    struct Step {
        const char* exit;
        std::function<void()> forward;
    };
    // Each step moves on from where the previous one left off and names the exit of the page it
    // reaches. Command4 is on Frame1, Command8 on Frame2, Command15 on Frame3 and Command22 on
    // Frame4.
    const Step steps[] = {
        {"Command4", [] {}},
        {"Command8", [this] { click("Command3"); }},
        {"Command15",
         [&] {
             change(music);
             click("Command7");
         }},
        {"Command22",
         [&] {
             addFiles({song});
             click("Command13");
         }},
    };
    for (const Step& s : steps) {
        s.forward();
        const QString here = page();
        // No must refuse both the exit button and the close box. close() then returns false, and
        // the page stays as it was.
        fp.dialogs.expectMessage(texts::exitUpload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::No);
        click(s.exit);
        EXPECT_EQ(page(), here) << s.exit;
        fp.dialogs.expectMessage(texts::exitUpload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::No);
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_EQ(page(), QStringLiteral("Frame4"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("F:\\a.mp3")});
    // Nothing reaches the main window while the wizard stays open.
    EXPECT_TRUE(main.calls.isEmpty());

    // A single queued question proves that Yes closes the wizard at once, and Show is the first
    // call made on the main window.
    fp.dialogs.expectMessage(texts::exitUpload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::Yes);
    click("Command22");
    flushDeletes();
    EXPECT_TRUE(form.isNull()) << "Yes closes the wizard without a second question";
    EXPECT_EQ(main.calls.first(), QStringLiteral("Show"));

    // The next opening asks again and starts from scratch.
    open();
    // A fresh wizard asks again. Yes lets close() succeed from Frame2.
    toFrame2();
    fp.dialogs.expectMessage(texts::exitUpload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::Yes);
    EXPECT_TRUE(form->close());
    flushDeletes();
    EXPECT_TRUE(form.isNull());
}

TEST_F(UploadTest, AddFilesOpensInTheStickAndKeepsThePreviousChoice)
{
    const QString a = onStick(QStringLiteral("Music/a.mp3"), "aaaa");
    const QString b = onStick(QStringLiteral("Music/b.mp3"), "bb");
    toFrame3(pcFolder(QStringLiteral("In")));

    // Far more than 260 characters of names in one choice: every file counts.
    QStringList many;
    // Forty long names in one answer, together with a and b, make 42 entries. None may be lost to
    // a length limit.
    for (int i = 0; i < 40; ++i)
        many << onStick(QStringLiteral("Music/a rather long file name number %1.mp3").arg(i), "x");
    addFiles({a, b});
    addFiles(many);
    ASSERT_EQ(fp.dialogs.fileRequests.size(), 2);
    // The first dialog opens at the stick's root in native form. The next one opens at the first
    // file of the previous answer, a.
    EXPECT_EQ(fp.dialogs.fileRequests[0].initialPath, fp.volumes.toNative(QStringLiteral("F:\\")));
    EXPECT_EQ(fp.dialogs.fileRequests[1].initialPath, a);
    EXPECT_EQ(entries().size(), 42);
    EXPECT_EQ(entries().first(), QStringLiteral("F:\\Music\\a.mp3"));
    // a is 4 bytes and b is 2, and each of the 40 is 1 byte: 4 + 2 + 40 = 46.
    EXPECT_EQ(text("Label20"), QStringLiteral("42 files - 46 Bytes"));
}

TEST_F(UploadTest, OnlyFilesOnTheSelectedDriveAreTakenFromADrop)
{
    const QString a = onStick(QStringLiteral("Music/a.mp3"), "aaaa");
    const QString album = QFileInfo(onStick(QStringLiteral("Album/b.mp3"), "bb")).absolutePath();
    const QString mine = QDir(pcFolder(QStringLiteral("Mine"))).filePath(QStringLiteral("c.mp3"));
    writeWhole(mine, "ccc");
    toFrame3(pcFolder(QStringLiteral("In")));

    // Only mine, on Z:, is off the stick. Its path in drive-letter form is listed under the
    // message.
    fp.dialogs.expectMessage(QStringLiteral("Only files on drive F:\\ can be added here. These were not added:\n")
                                 + fp.volumes.toLetter(mine),
                             QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    ASSERT_TRUE(drop({a, mine, album}));
    fp.dialogs.verifyAllUsed();
    // The dropped Album folder contributes the file inside it, F:\Album\b.mp3.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("F:\\Music\\a.mp3"), QStringLiteral("F:\\Album\\b.mp3")}));
    // a (4 bytes) plus b (2 bytes) make 6 bytes.
    EXPECT_EQ(text("Label20"), QStringLiteral("2 files - 6 Bytes"));
}

TEST_F(UploadTest, ReviewFitsTheListAgainstTheDestinationsFreeSpace)
{
    // Plenty of room on the stick, very little on the computer.
    FakeVolumes::setCapacity(*fp.volumes.drive(QLatin1Char('Z')), kPcTotal, 8192);
    const QString a = onStick(QStringLiteral("a.mp3"), QByteArray(4096, 'a'));
    const QString b = onStick(QStringLiteral("b.mp3"), QByteArray(4096, 'b'));
    const QString c = onStick(QStringLiteral("c.mp3"), QByteArray(1, 'c'));
    const QString music = pcFolder(QStringLiteral("Music"));
    toFrame3(music);
    addFiles({a, b, c});
    // Clearing the record first shows that entering the review itself queries Z:.
    fp.volumes.spaceQueries.clear();
    click("Command13");
    ASSERT_EQ(page(), QStringLiteral("Frame4"));
    EXPECT_EQ(child<QPushButton>("Command23")->text(), QStringLiteral("Upload"));
    EXPECT_EQ(child<QPushButton>("Command23")->toolTip(), QStringLiteral("Start Uploading files"));
    EXPECT_EQ(text("Label12"), QStringLiteral("Please review what you are ready to upload"));
    EXPECT_EQ(text("Label15"), QStringLiteral("Drive: F:\\"));
    EXPECT_EQ(text("Label16"), QStringLiteral("Name: STICK"));
    EXPECT_EQ(text("Label14"), QStringLiteral("Size: 1024 MB"));
    // 8192 free bytes are shown as 8 KB.
    EXPECT_EQ(text("Label13"), QStringLiteral("Avaliable Space: 8 KB"));
    EXPECT_EQ(text("Label18"), QStringLiteral("Destination: Z:\\Music"));
    EXPECT_EQ(text("Label17"), QStringLiteral("Number of files to copy: 3"));
    EXPECT_TRUE(fp.volumes.spaceQueries.contains(QStringLiteral("Z:/")));
    EXPECT_EQ(form->GetDriveLeftUploads(), QStringLiteral("8 KB"));
    EXPECT_EQ(form->GetDriveSize(), QStringLiteral("1024 MB"));

    // 4096 + 4096 + 1 = 8193 bytes, one more than is free. Upload refuses, and the copier is never
    // called.
    fp.dialogs.expectMessage(texts::notEnoughSpace, texts::copyErrorTitle, Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command23");
    EXPECT_EQ(page(), QStringLiteral("Frame4"));
    EXPECT_TRUE(copier.calls.isEmpty());

    // Exactly the free space fits.
    click("Command24");
    // Row 2 holds c. Removing it with Command17 leaves 8192 bytes, exactly the free space, so the
    // next review lets Upload go ahead.
    setCurrentRow(list(), 2);
    click("Command17");
    click("Command13");
    ASSERT_EQ(page(), QStringLiteral("Frame4"));
    click("Command23");
    // One copier call for each of the two remaining files.
    EXPECT_EQ(copier.calls.size(), 2);
    EXPECT_EQ(readWhole(music + QStringLiteral("/a.mp3")), QByteArray(4096, 'a'));
}

TEST_F(UploadTest, UploadCopiesIntoTheDestinationAndFinishes)
{
    const QString a = onStick(QStringLiteral("Music/Live/a.mp3"), "first");
    const QString b = onStick(QStringLiteral("b.mp3"), "second");
    const QString c = onStick(QStringLiteral("Other/c.mp3"), "third");
    toFrame3(pc);  // the drive's root
    addFiles({a});
    addFiles({b});
    addFiles({c});
    click("Command13");
    click("Command23");
    EXPECT_EQ(page(), QStringLiteral("Frame7"));
    // Folders on the stick are not kept: all three files land directly in the destination.
    EXPECT_EQ(filesIn(pc), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")}));
    EXPECT_EQ(readWhole(pc + QStringLiteral("/a.mp3")), QByteArray("first"));
    EXPECT_EQ(readWhole(pc + QStringLiteral("/c.mp3")), QByteArray("third"));
    EXPECT_EQ(text("Label23"), texts::copyComplete);
    EXPECT_EQ(text("Label22"), texts::overallComplete);
    // After a full run, Finish (Command10) is enabled and Command14 is not.
    EXPECT_TRUE(child<QPushButton>("Command10")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("Command14")->isEnabled());
    EXPECT_EQ(child<QPushButton>("Command14")->toolTip(), QStringLiteral("Click to finish the Uplaoding wizard"));
    EXPECT_EQ(child<QPushButton>("Command11")->text(), QStringLiteral("Recopy"));

    // Command20 asks the desktop service to open the destination folder, exactly once.
    click("Command20");
    ASSERT_EQ(fp.desktop.folders.size(), 1);
    EXPECT_EQ(QDir::cleanPath(fp.desktop.folders.first()), pc);

    click("Command10");
    flushDeletes();
    EXPECT_TRUE(form.isNull()) << "Finish closes without a question";
    EXPECT_TRUE(main.calls.contains(QStringLiteral("Show")));
}

TEST_F(UploadTest, DestinationDriveLostDuringARunEndsItAndSaysSo)
{
    const QString files[] = {onStick(QStringLiteral("a.mp3"), "1"), onStick(QStringLiteral("b.mp3"), "2"),
                             onStick(QStringLiteral("c.mp3"), "3")};
    const QString music = pcFolder(QStringLiteral("Music"));
    toFrame3(music);
    addFiles({files[0], files[1], files[2]});
    click("Command13");
    // Drive Z: disappears after the first file's report, so the copy of b fails.
    copier.onReport(0, 0, [this] { fp.volumes.remove(QLatin1Char('Z')); });
    fp.dialogs.expectMessage(QStringLiteral("Copy Error - 1 file could not be copied:\nF:\\b.mp3: The destination "
                                            "drive cannot be found.\nThe copy stopped: The destination drive cannot "
                                            "be found."),
                             QStringLiteral("19"), Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command23");
    // The run stops at the failing file, so c is never attempted.
    EXPECT_EQ(copier.calls.size(), 1) << "nothing after the failed step";
    EXPECT_EQ(filesIn(music), QStringList{QStringLiteral("a.mp3")});
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(page(), QStringLiteral("Frame7"));
    EXPECT_TRUE(child<QPushButton>("Command10")->isEnabled()) << "the window can still be left";
}

TEST_F(UploadTest, ClosingDuringARunAsksToStopAndLeavesAfterTheFile)
{
    const QString a = onStick(QStringLiteral("a.mp3"), "1");
    const QString b = onStick(QStringLiteral("b.mp3"), "2");
    const QString music = pcFolder(QStringLiteral("Music"));
    toFrame3(music);
    addFiles({a, b});
    click("Command13");
    // During the first file the close box is tried twice. No keeps the run going; Yes stops it.
    // The form leaves only after that file finishes, so b is never copied.
    copier.onReport(0, 0, [&] {
        fp.dialogs.expectMessage(texts::stopQuestion, texts::stopTitle, Icon::Question, Buttons::YesNo, Answer::No);
        EXPECT_FALSE(form->close());
        fp.dialogs.expectMessage(texts::stopQuestion, texts::stopTitle, Icon::Question, Buttons::YesNo, Answer::Yes);
        form->close();
    });
    click("Command23");
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(copier.calls.size(), 1) << "the file in progress finished; no other started";
    EXPECT_EQ(filesIn(music), QStringList{QStringLiteral("a.mp3")});
    EXPECT_TRUE(main.calls.contains(QStringLiteral("Show")));
}

TEST_F(UploadTest, PullingTheStickOutReturnsToTheDrivePageAndKeepsTheList)
{
    const QString a = onStick(QStringLiteral("a.mp3"), "abc");
    const QString music = pcFolder(QStringLiteral("Music"));
    toFrame3(music);
    addFiles({a});

    FakeVolumes::Drive stickDrive = *fp.volumes.drive(QLatin1Char('F'));
    fp.volumes.remove(QLatin1Char('F'));
    // A tick of Timer1 notices that F: is gone and sends the wizard back to Frame1.
    ASSERT_TRUE(waitTick(child<QTimer>("Timer1")));
    EXPECT_EQ(page(), QStringLiteral("Frame1"));

    // The destination is the computer's and is not watched; the list survives.
    fp.volumes.add(QLatin1Char('F'), stickDrive);
    // F: returns with the same drive data, and the next tick picks it up again.
    ASSERT_TRUE(waitTick(child<QTimer>("Timer1")));
    toFrame2();
    // Z: was never watched, so the destination Next stored still shows, with its trailing
    // backslash.
    EXPECT_EQ(text("Label6"), QStringLiteral("Destination: Z:\\Music\\"));
    click("Command7");
    EXPECT_EQ(page(), QStringLiteral("Frame3"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("F:\\a.mp3")});
    // The list total still counts the 3 bytes of a.mp3.
    EXPECT_EQ(form->listTotalBytes(), toFixed(3));
}

// Pictures of every page of the download wizard for a person to look at.
// Runs only when KORVANE_SHOTS names a folder: xvfb-run -a <binary> with
// QT_QPA_PLATFORM=xcb KORVANE_SHOTS=/some/folder.
#include "support/downloadfixture.h"

namespace {

// Fixture that saves a picture of the form at chosen points, into the folder named by
// KORVANE_SHOTS.
class Shots : public WizardTest {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("KORVANE_SHOTS");
        // The skip comes before the base SetUp, so no form or fake drive is built when pictures
        // are not wanted.
        if (folder.isEmpty())
            GTEST_SKIP() << "KORVANE_SHOTS not set";
        WizardTest::SetUp();
        fp.platform.programFolder = QStringLiteral(KORVANE_PROGRAM_DIR);
    }
    // Checks the page on top, waits, then saves the form's rendering as name.png in the folder. A
    // wrong page is reported, but the picture is still saved.
    void shot(const QString& name, const char* expectedPage)
    {
        EXPECT_EQ(page(), QLatin1String(expectedPage));
        // Long enough for the copying page's next frame.
        QTest::qWait(40);
        EXPECT_TRUE(form->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
    QString folder;
};

TEST_F(Shots, EveryPage)
{
    // Folders on the stick give the drive page and the folder list something to show.
    for (const char* d : {"Music", "Podcasts", "Audio Books"})
        QDir(stick).mkdir(QLatin1String(d));
    QDir(stick).mkpath(QStringLiteral("Music/Rock"));
    shot(QStringLiteral("1-getdrive"), "Frame1");
    toFrame2();
    openFolder(QStringLiteral("F:\\Music"));
    shot(QStringLiteral("2-destination"), "Frame2");
    click("Command8");
    // Sizes of 3, 2 and 1 MiB give each row of the copy list its own figure.
    addFiles({source(QStringLiteral("Music/01 Opening.mp3"), QByteArray(3 << 20, 'a')),
              source(QStringLiteral("Music/02 Second Song.mp3"), QByteArray(2 << 20, 'b')),
              source(QStringLiteral("Music/03 Finale.mp3"), QByteArray(1 << 20, 'c'))});
    shot(QStringLiteral("3-copylist"), "Frame3");
    click("Command13");
    shot(QStringLiteral("4-review"), "Frame4");
    // The callback runs inside the copy, so 5-copying shows Frame7 mid-run, and 6-complete is
    // taken after the click returns.
    copier.onReport(1, 2, [&] { shot(QStringLiteral("5-copying"), "Frame7"); });
    click("Command23");
    shot(QStringLiteral("6-complete"), "Frame7");
}

TEST_F(Shots, ADriveThatDoesNotAnswer)
{
    toFrame3();
    addFiles({source(QStringLiteral("a.mp3")), source(QStringLiteral("b.mp3"), QByteArray(1 << 20, 'b'))});
    click("Command13");
    // Stalling inside the copy lets the stalled notice appear. Waiting up to 10 seconds keeps the
    // picture from being taken before it shows, and resume lets the copy finish, so the notice
    // must be hidden afterwards.
    copier.onReport(1, 2, [&] {
        copier.stall();
        auto* notice = child<QLabel>("lblStalled");
        EXPECT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 10000));
        shot(QStringLiteral("5b-not-responding"), "Frame7");
        copier.resume();
    });
    click("Command23");
    EXPECT_FALSE(child<QLabel>("lblStalled")->isVisible());
}

TEST_F(Shots, RunWhereFilesWereNotCopied)
{
    toFrame3();
    const QString a = source(QStringLiteral("a.mp3")), b = source(QStringLiteral("b.mp3"));
    addFiles({a, b, source(QStringLiteral("c.mp3"))});
    click("Command13");
    // File b fails with code 28. The expected box lists it by letter(b) and uses the code as its
    // title.
    copier.failFor(b, 28, QStringLiteral("The drive is full."));
    fp.dialogs.expectMessage(QStringLiteral("Copy Error - 1 file could not be copied:\n") + letter(b)
                                 + QStringLiteral(": The drive is full."),
                             QStringLiteral("28"), Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command23");
    shot(QStringLiteral("6b-not-all-copied"), "Frame7");
}

TEST_F(Shots, ReviewThatDoesNotFit)
{
    // Only 1 MiB free on F, less than the 3 MiB file, so the review page shows a list that does
    // not fit.
    FakeVolumes::setCapacity(*fp.volumes.drive(QLatin1Char('F')), kTotal, 1 << 20);
    toFrame3();
    addFiles({source(QStringLiteral("big.bin"), QByteArray(3 << 20, 'a'))});
    click("Command13");
    shot(QStringLiteral("4b-review-red"), "Frame4");
}

TEST_F(Shots, ReviewOfAFileFat32CannotHold)
{
    fp.volumes.drive(QLatin1Char('F'))->fileSystem = QStringLiteral("vfat");
    // Plenty of free space, so only FAT32's limit of just under 4 GiB per file stops the 5 GiB
    // film.
    FakeVolumes::setCapacity(*fp.volumes.drive(QLatin1Char('F')), 64ull << 30, 32ull << 30);
    toFrame3();
    const QString film = source(QStringLiteral("Holiday film.mkv"), {});
    ASSERT_TRUE(QFile::resize(film, qint64(5) << 30));  // sparse: costs no disk
    addFiles({film, source(QStringLiteral("01 Opening.mp3"), QByteArray(3 << 20, 'a'))});
    click("Command13");
    shot(QStringLiteral("4c-review-too-large-for-fat32"), "Frame4");
}

TEST_F(Shots, ALabelThatReversesItself)
{
    fp.volumes.drive(QLatin1Char('F'))->label = QStringLiteral("\u202Eevil");
    // Called after the label change, so the drive page in the picture carries the new label.
    form->showcontrol();
    shot(QStringLiteral("7b-reversing-label-getdrive"), "Frame1");
}

TEST_F(Shots, AFileDraggedOverTheList)
{
    toFrame3();
    addFiles({source(QStringLiteral("Music/01 Opening.mp3"), QByteArray(3 << 20, 'a'))});
    // unique_ptr keeps the drag data alive through the hover and frees it after.
    std::unique_ptr<QMimeData> data(uriList({source(QStringLiteral("Music/02 Second Song.mp3"))}));
    // Drags the data over the list without dropping it.
    ASSERT_TRUE(hover(data.get()));
    shot(QStringLiteral("3b-copylist-drag-hover"), "Frame3");
}

TEST_F(Shots, NamesAndLabelFromAStickMadeBySomeoneElse)
{
    // Markup, a right-to-left override and a newline in the label, folder and file names show how
    // each page displays names the wizard did not make.
    fp.volumes.drive(QLatin1Char('F'))->label = QStringLiteral("<h1>BIG</h1>");
    QDir(stick).mkdir(QStringLiteral("Mix\u202E3pm"));
    QDir(stick).mkdir(QStringLiteral("Two\nLines"));
    form->showcontrol();
    shot(QStringLiteral("7-odd-getdrive"), "Frame1");
    toFrame2();
    openFolder(QStringLiteral("F:\\Mix\u202E3pm"));
    shot(QStringLiteral("8-odd-destination"), "Frame2");
    click("Command8");
    addFiles({source(QStringLiteral("song\u202Egpj.exe"), QByteArray(3 << 20, 'a')),
              source(QStringLiteral("a\nb.mp3"), QByteArray(2 << 20, 'b')),
              source(QStringLiteral("<h1>big.mp3"), QByteArray(1 << 20, 'c'))});
    shot(QStringLiteral("9-odd-copylist"), "Frame3");
    click("Command13");
    shot(QStringLiteral("10-odd-review"), "Frame4");
    copier.onReport(0, 2, [&] { shot(QStringLiteral("11-odd-copying"), "Frame7"); });
    click("Command23");
}

}  // namespace

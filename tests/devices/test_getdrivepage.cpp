/*
 * Tests the wizard page that lists removable drives B to H, checks that the selected drive can be
 * written, lets the person rename its label, and decides from its own status whether Next goes on.
 * The fixture builds the page against a fake platform, fake links and callbacks that record what
 * the page asks of the wizard. Volumes are added with stick() before open() builds the page and
 * calls showcontrol(). Message boxes are queued with expectBox() before the click that raises
 * them, in the order they appear, and verifyAllUsed() checks that none is left over. Free
 * functions cover the write probe and the file tree of a drive folder.
 */
#include "devices/probe.h"
#include "devices/getdrivepage_ui.h"
#include "support/pagefixture.h"
#include "platform/linux/copier/filecopier_linux.h"
#include "support/texts.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>

// Each test gets a fresh window, fake platform and counters; the page is built as a child of the
// window.
class GetDrivePageTest : public ::testing::Test {
protected:
    // Temporary folders that serve as drive roots; the same object can also give a missing path or
    // a regular file.
    DriveFolders folders;
    FakePlatform fp;
    FakeMainLink mainLink;
    FakeWaitLink waitLink;
    QWidget window;
    GetDrivePage* page = nullptr;

    // Returned to the page as the wizard's chosen drive and set by each Next, so the watch timer
    // can compare the selection with the drive the wizard went on with.
    QString chosen;
    // Counts the page's requests to hide the wizard's later pages.
    int hides = 0;
    QStringList nexts;
    int exits = 0;

    // The tooltip goes to the Change button; the load-state test passes its own text to check
    // that.
    void build(const QString& tooltip = QStringLiteral("Update all drives"))
    {
        AppContext ctx{&fp.platform, &mainLink, &waitLink};
        GetDrivePage::Config cfg;
        cfg.caption = QStringLiteral("Download Wizard - Get Drive");
        cfg.changeTooltip = tooltip;
        cfg.chosenDrive = [this] { return chosen; };
        cfg.hideLaterPages = [this] { ++hides; };
        cfg.next = [this](const QString& r) {
            nexts << r;
            chosen = r;
        };
        cfg.exit = [this] { ++exits; };
        // Tests that build again delete the old page first, so the window holds one page at a
        // time.
        page = new GetDrivePage(ctx, cfg, &window);
        window.resize(641, 353);
        // Showing the window lets isVisible() reflect the frame's own state; on a hidden window it
        // would always be false.
        window.show();
    }
    void open()
    {
        build();
        // Building alone leaves the load state. showcontrol() lists the drives, selects and probes
        // the first one and starts the watch timer.
        page->showcontrol();
    }
    QString stick(QChar letter, const QString& label, Volumes::DriveType type = Volumes::Removable)
    {
        const QString f = folders.make(QString(letter));
        // The drive gets 64 MiB and 32 MiB as its two size figures.
        fp.volumes.add(letter, type, f, label, 64ull << 20, 32ull << 20);
        return f;
    }

    template <class T>
    T* child(const char* name)
    {
        // Looks up a widget anywhere below the window by its object name.
        return childOf<T>(&window, name);
    }
    QString text(const char* label) { return child<QLabel>(label)->text(); }
    QComboBox* im() { return child<QComboBox>("IM"); }
    QLineEdit* nameBox() { return child<QLineEdit>("Text1"); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    bool frame0Shown() { return child<QFrame>("Frame0")->isVisible(); }
    QStringList entries()
    {
        QStringList l;
        for (int i = 0; i < im()->count(); ++i)
            l << im()->itemText(i);
        return l;
    }
    // Select-all and Backspace empty the box whatever it held, then keyClicks types character by
    // character, so the page reacts as it would to a person editing. An empty name leaves the box
    // empty.
    void typeName(const QString& name)
    {
        nameBox()->selectAll();
        QTest::keyClick(nameBox(), Qt::Key_Backspace);
        QTest::keyClicks(nameBox(), name);
    }
    // Queues the next message box the fake dialogs must see, with the answer the box gives.
    void expectBox(const QString& t, const QString& title, Icon i, Buttons b, Answer a = Answer::Ok)
    {
        fp.dialogs.expectMessage(t, title, i, b, a);
    }
};

TEST_F(GetDrivePageTest, LoadStateShowsTheDesignedControls)
{
    // Only build(), without showcontrol(), so the page is checked in its load state.
    build(QStringLiteral("Click to change drive name"));
    EXPECT_EQ(page->objectName(), QStringLiteral("Frame1"));
    EXPECT_EQ(page->title(), QStringLiteral("Download Wizard - Get Drive"));
    EXPECT_EQ(text("Label1"), QStringLiteral("Please select your device listed here"));
    EXPECT_EQ(text("Label2"), texts::statusAtLoad);
    EXPECT_EQ(text("Label3"), QStringLiteral("Device Selected: None"));
    EXPECT_EQ(text("Label4"), QStringLiteral("Name of Drive:      (Optional)"));
    EXPECT_EQ(text("Label7"), QStringLiteral("Plug-In your Mp3 player or Flash Drive Now"));
    EXPECT_FALSE(im()->isEditable());
    EXPECT_EQ(im()->placeholderText(), QStringLiteral("Select Drive"));
    EXPECT_TRUE(frame0Shown());

    struct B {
        const char* name;
        const char* text;
        const char* tip;
        bool enabled;
    };
    const B buttons[] = {
        {"Command1", "Refresh", "Update all drives", true},
        {"Command6", "Change", "Click to change drive name", false},
        {"Command2", "Back", "Go back", false},
        {"Command4", "Exit", "Exit wizard", true},
        {"Command3", "Next", "Continue with the wizard's next step", true},
    };
    for (const B& b : buttons) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(button(b.name)->text(), QLatin1String(b.text));
        EXPECT_EQ(button(b.name)->toolTip(), QLatin1String(b.tip));
        EXPECT_EQ(button(b.name)->isEnabled(), b.enabled);
    }
    auto* timer = childOf<QTimer>(page, "Timer1");
    ASSERT_NE(timer, nullptr);
    // The watch timer is set to 100 ms but is not running before showcontrol().
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(child<QLabel>("Image1")->pixmap().isNull());
}

TEST_F(GetDrivePageTest, ListsOnlyRemovableDrivesBToHInAscendingOrder)
{
    stick('A', "FLOPPY");
    stick('G', "GEE");
    stick('B', "BEE");
    stick('E', "EEE");
    stick('H', "AITCH");
    stick('I', "EYE");
    stick('Z', "ZED");
    stick('D', "FIXEDPLAYER", Volumes::Fixed);
    stick('F', "DISC", Volumes::CdRom);
    // B's folder, checked after opening for anything the probe left.
    const QString b = folders.tmp.filePath(QStringLiteral("B"));
    open();

    EXPECT_EQ(entries(), (QStringList{"B:\\", "E:\\", "G:\\", "H:\\"}));
    EXPECT_EQ(im()->currentIndex(), 0);
    EXPECT_EQ(text("Label2"), texts::statusReadyOn(QStringLiteral("B:\\")));
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: BEE (B:\\)"));
    EXPECT_EQ(nameBox()->text(), QStringLiteral("BEE"));
    EXPECT_TRUE(nameBox()->isEnabled());
    EXPECT_EQ(page->driveName(), QStringLiteral("BEE"));
    EXPECT_FALSE(button("Command6")->isEnabled());
    EXPECT_FALSE(frame0Shown());
    EXPECT_TRUE(filesIn(b).isEmpty()) << "the probe is deleted again";
    EXPECT_TRUE(childOf<QTimer>(page, "Timer1")->isActive());
    // The wait window is told twice what is loading and is then hidden for good.
    EXPECT_EQ(waitLink.calls, (QStringList{"SetTex Loading devices", "SetTex Loading", "Hideforever"}));
    EXPECT_EQ(fp.cursor.current, Cursor::Default);
    // The hourglass was shown during loading, and the default cursor is back afterwards.
    EXPECT_TRUE(fp.cursor.history.contains(Cursor::Hourglass));
}

TEST_F(GetDrivePageTest, NoDriveShowsThePlugInPanelAndNextRefuses)
{
    stick('D', "FIXED", Volumes::Fixed);
    open();
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(text("Label2"), texts::statusNoDrive);
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: None"));
    EXPECT_TRUE(nameBox()->text().isEmpty());
    EXPECT_FALSE(nameBox()->isEnabled());
    EXPECT_FALSE(button("Command6")->isEnabled());
    EXPECT_TRUE(frame0Shown());
    EXPECT_TRUE(im()->currentText().isEmpty());

    // Next with no drive shows the no-drive error and does not call the wizard.
    expectBox(texts::noDrive, "Error", Icon::Exclamation, Buttons::Ok);
    button("Command3")->click();
    EXPECT_TRUE(nexts.isEmpty());
    EXPECT_EQ(fp.dialogs.owners.value(0), &window);
}

TEST_F(GetDrivePageTest, UnwritableDriveIsNotReadyAndNextSaysSo)
{
    struct Case {
        const char* what;
        QString folder;
    };
    const Case cases[] = {
        {"root folder missing", folders.missing(QStringLiteral("E"))},
        {"root is a regular file", folders.regularFile(QStringLiteral("Efile"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases register drive E again, and the list is expected to hold it only once.
        fp.volumes.add('E', Volumes::Removable, c.folder, QStringLiteral("LOCKED"));
        // The previous case's page goes before a new one is built on the same window.
        delete page;
        open();
        EXPECT_EQ(entries(), QStringList{"E:\\"});
        EXPECT_EQ(text("Label2"), texts::statusDriveNotReady);
        EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: E:\\"));
        EXPECT_TRUE(nameBox()->text().isEmpty());
        EXPECT_FALSE(nameBox()->isEnabled());
        EXPECT_FALSE(button("Command6")->isEnabled());
        EXPECT_EQ(fp.cursor.current, Cursor::Default);

        expectBox(texts::driveNotReady, "Error", Icon::Exclamation, Buttons::Ok);
        button("Command3")->click();
        EXPECT_TRUE(nexts.isEmpty());
        // Every queued box must have been shown.
        fp.dialogs.verifyAllUsed();
    }
}

TEST_F(GetDrivePageTest, ProbeLeavesTheUsersOwnFilesAlone)
{
    const QString e = stick('E', "STICK");
    QFile f(e + QStringLiteral("/file.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("my own notes");
    f.close();
    QFile g(e + QStringLiteral("/file-1.dat"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("more notes");
    g.close();

    open();
    EXPECT_EQ(text("Label2"), texts::statusReadyOn(QStringLiteral("E:\\")));
    // Only the person's two files remain, with their bytes unchanged, so the probe neither
    // overwrote them nor left a file of its own.
    EXPECT_EQ(filesIn(e), (QStringList{"file-1.dat", "file.dat"}));
    EXPECT_EQ(readWhole(e + QStringLiteral("/file.dat")), QByteArray("my own notes"));
    EXPECT_EQ(readWhole(e + QStringLiteral("/file-1.dat")), QByteArray("more notes"));
}

// Every file and folder below root, hidden ones included, as relative paths.
QStringList treeOf(const QString& root)
{
    QStringList all;
    // Hidden and System are needed so that dot-named leftovers are listed; the sort below makes
    // the result independent of directory order.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << QDir(root).relativeFilePath(it.next());
    all.sort();
    return all;
}

// Lets events run until the drive's tree is as expected, or a generous while has passed.
QStringList treeOnceSettled(const QString& root, const QStringList& expected)
{
    QElapsedTimer waited;
    waited.start();
    // The cleanup may finish after the selection has returned, so events run every 10 ms for at
    // most 10000 ms before the tree is read a last time.
    while (treeOf(root) != expected && waited.elapsed() < 10000)
        QTest::qWait(10);
    return treeOf(root);
}

// The temporary files of a run cut short go when their drive is selected, at its root and
// in the folders below it, and nothing that merely looks like one goes with them.
TEST_F(GetDrivePageTest, SelectingADriveClearsWhatACutRunLeftThereAndNothingElse)
{
    // The real Linux copier is used, so what counts as a leftover is decided by its own
    // temporary-name rule.
    LinuxFileCopier copier;
    fp.platform.fileCopier = &copier;
    // Leftovers are a leading dot, the file name, the copier's tag and a six-character suffix,
    // both at the root and in a subfolder.
    const QStringList leftovers{".a.mp3.korvane-Xy12Ab", "Music/.b.mp3.korvane-Qq12Zz"};
    // Near misses that must stay are a suffix with an underscore, a suffix of five or of seven
    // characters, and the name without its leading dot, beside the real files.
    QStringList kept{"Music",
                     "Music/b.mp3",
                     "Music/.b.mp3.korvane-Q_12Zz",
                     "a.mp3",
                     ".a.mp3.korvane-Xy12A",
                     ".a.mp3.korvane-Xy12Ab7",
                     "a.mp3.korvane-Xy12Ab"};
    kept.sort();
    QStringList everything = kept + leftovers;
    everything.sort();
    const QString e = stick('E', "ONE"), f = stick('F', "TWO");
    for (const QString& root : {e, f}) {
        ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("Music")));
        // Music was made by mkdir, so it is skipped here; every other name gets five bytes.
        for (const QString& n : leftovers + kept) {
            QFile file(root + QLatin1Char('/') + n);
            if (n != QLatin1String("Music"))
                ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("bytes") == 5) << n.toStdString();
        }
    }

    open();
    EXPECT_EQ(text("Label2"), texts::statusReadyOn(QStringLiteral("E:\\")));
    EXPECT_EQ(treeOnceSettled(e, kept), kept);
    // F has not been selected yet, so all of its files are still there.
    EXPECT_EQ(treeOf(f), everything) << "a drive nobody selected is left as it is";

    // Selecting F cleans F in its turn.
    im()->setCurrentIndex(1);
    EXPECT_EQ(text("Label2"), texts::statusReadyOn(QStringLiteral("F:\\")));
    EXPECT_EQ(treeOnceSettled(f, kept), kept);
}

TEST(ProbeWritable, CreatesOnlyNewFilesAndReportsFolderFaults)
{
    DriveFolders folders;
    const QString ok = folders.make(QStringLiteral("ok"));
    // A writable folder passes and is left empty.
    EXPECT_TRUE(probeWritable(ok, QStringLiteral("Test.dat"), "Test\r\n"));
    EXPECT_TRUE(filesIn(ok).isEmpty());

    // A dangling link of the probe's name must not be followed into a new file elsewhere.
    const QString target = folders.tmp.filePath(QStringLiteral("elsewhere.dat"));
    // Test.dat is now a link pointing at a file that does not exist.
    ASSERT_TRUE(QFile::link(target, ok + QStringLiteral("/Test.dat")));
    EXPECT_TRUE(probeWritable(ok, QStringLiteral("Test.dat"), "Test\r\n"));
    // The probe still succeeds, the link's target is not created and the link itself stays.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(ok + QStringLiteral("/Test.dat")).isSymLink());

    // A missing folder, a regular file and an empty path all fail.
    EXPECT_FALSE(probeWritable(folders.missing(QStringLiteral("x")), QStringLiteral("Test.dat"), "Test\r\n"));
    EXPECT_FALSE(probeWritable(folders.regularFile(QStringLiteral("f")), QStringLiteral("Test.dat"), "Test\r\n"));
    EXPECT_FALSE(probeWritable(QString(), QStringLiteral("Test.dat"), "Test\r\n"));
}

TEST_F(GetDrivePageTest, RenameAnsweredYesSetsTheLabelAndNoLeavesIt)
{
    stick('E', "STICK");
    open();
    typeName(QStringLiteral("MUSIC"));
    EXPECT_TRUE(button("Command6")->isEnabled());

    expectBox("Change Drive name to MUSIC?", "Change Name on Drive E:\\", Icon::None, Buttons::YesNo, Answer::No);
    // Answering No writes nothing and keeps both the label and the typed text in the box.
    button("Command6")->click();
    EXPECT_TRUE(fp.volumes.setLabelCalls.isEmpty());
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: STICK (E:\\)"));
    EXPECT_EQ(nameBox()->text(), QStringLiteral("MUSIC"));

    expectBox("Change Drive name to MUSIC?", "Change Name on Drive E:\\", Icon::None, Buttons::YesNo, Answer::Yes);
    button("Command6")->click();
    ASSERT_EQ(fp.volumes.setLabelCalls.size(), 1);
    // Yes writes the name to the drive once, as a pair of root and label.
    EXPECT_EQ(fp.volumes.setLabelCalls[0], qMakePair(QStringLiteral("E:\\"), QStringLiteral("MUSIC")));
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: MUSIC (E:\\)"));
    EXPECT_EQ(nameBox()->text(), QStringLiteral("MUSIC"));
    EXPECT_EQ(page->driveName(), QStringLiteral("MUSIC"));
    // Once the box matches the label again, Change turns off.
    EXPECT_FALSE(button("Command6")->isEnabled());
}

TEST_F(GetDrivePageTest, EmptyNameIsRefusedAndTheStoredNameComesBack)
{
    stick('E', "STICK");
    open();
    typeName(QString());
    // An empty name gives a critical error, and the box gets the stored label back.
    expectBox("Error - No Name Set!", "Error!", Icon::Critical, Buttons::Ok);
    button("Command6")->click();
    EXPECT_EQ(nameBox()->text(), QStringLiteral("STICK"));
    EXPECT_TRUE(fp.volumes.setLabelCalls.isEmpty());
}

TEST_F(GetDrivePageTest, CaseOnlyChangeKeepsChangeDisabledButNextStillAsks)
{
    stick('E', "STICK");
    open();
    typeName(QStringLiteral("stick"));
    // A change of case alone does not turn Change on, but a click into the box does.
    EXPECT_FALSE(button("Command6")->isEnabled());
    QTest::mouseClick(nameBox(), Qt::LeftButton);
    EXPECT_TRUE(button("Command6")->isEnabled()) << "a click into the name box enables Change";

    expectBox("Change Drive name to stick?", "Change Name on Drive E:\\", Icon::None, Buttons::YesNo, Answer::No);
    // Next asks about the unsaved name first; No stays on the page.
    button("Command3")->click();
    EXPECT_TRUE(nexts.isEmpty());
    fp.dialogs.verifyAllUsed();

    // Declining keeps offering it; accepting still stays on the page, and the next Next goes on.
    expectBox("Change Drive name to stick?", "Change Name on Drive E:\\", Icon::None, Buttons::YesNo, Answer::Yes);
    button("Command3")->click();
    EXPECT_TRUE(nexts.isEmpty());
    EXPECT_EQ(fp.volumes.drive('E')->label, QStringLiteral("stick"));
    // After the rename the box matches the label, so this Next goes on.
    button("Command3")->click();
    EXPECT_EQ(nexts, QStringList{"E:\\"});
}

TEST_F(GetDrivePageTest, RefusedNameSaysSoAndShowsTheNameTheDriveKept)
{
    stick('E', "STICK");
    // The fake drive refuses any new label, giving this reason.
    fp.volumes.drive('E')->refuseLabelWhy = QStringLiteral("too long for FAT");
    open();
    typeName(QStringLiteral("A NAME FAR TOO LONG"));
    expectBox("Change Drive name to A NAME FAR TOO LONG?", "Change Name on Drive E:\\", Icon::None, Buttons::YesNo,
              Answer::Yes);
    // Yes is followed by the not-set error, so both boxes are queued before the one click.
    expectBox(texts::nameNotSet, "Error!", Icon::Critical, Buttons::Ok);
    button("Command6")->click();
    // The box and the caption show the label the drive kept.
    EXPECT_EQ(nameBox()->text(), QStringLiteral("STICK"));
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: STICK (E:\\)"));
    EXPECT_FALSE(button("Command6")->isEnabled());
}

TEST_F(GetDrivePageTest, RenameSelectsTheRememberedEntryAgain)
{
    stick('E', "FIRST");
    stick('G', "SECOND");
    open();
    // The Down key picks the second entry as a person would, rather than through setCurrentIndex.
    QTest::keyClick(im(), Qt::Key_Down);  // a user's choice of the second entry
    EXPECT_EQ(page->selectedRoot(), QStringLiteral("G:\\"));
    EXPECT_EQ(text("Label2"), texts::statusReadyOn(QStringLiteral("G:\\")));
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: SECOND (G:\\)"));
    EXPECT_EQ(nameBox()->text(), QStringLiteral("SECOND"));
    EXPECT_EQ(page->driveName(), QStringLiteral("SECOND"));

    typeName(QStringLiteral("RENAMED"));
    expectBox("Change Drive name to RENAMED?", "Change Name on Drive G:\\", Icon::None, Buttons::YesNo, Answer::Yes);
    button("Command6")->click();
    EXPECT_EQ(fp.volumes.drive('G')->label, QStringLiteral("RENAMED"));
    EXPECT_EQ(fp.volumes.drive('E')->label, QStringLiteral("FIRST"));
    // After renaming, G is still selected rather than the first entry E.
    EXPECT_EQ(page->selectedRoot(), QStringLiteral("G:\\"));
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: RENAMED (G:\\)"));
    EXPECT_EQ(nameBox()->text(), QStringLiteral("RENAMED"));
    EXPECT_EQ(page->driveName(), QStringLiteral("RENAMED"));
    EXPECT_FALSE(button("Command6")->isEnabled());

    button("Command3")->click();
    EXPECT_EQ(nexts, QStringList{"G:\\"});
}

TEST_F(GetDrivePageTest, SelectingAnUnwritableEntryFailsItsTest)
{
    stick('E', "GOOD");
    fp.volumes.add('F', Volumes::Removable, folders.missing(QStringLiteral("F")), QStringLiteral("BAD"));
    open();
    EXPECT_EQ(text("Label2"), texts::statusReadyOn(QStringLiteral("E:\\")));
    // Selecting F probes it and finds it cannot be written.
    im()->setCurrentIndex(1);
    EXPECT_EQ(text("Label2"), texts::statusDriveNotReady);
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: F:\\"));
    EXPECT_FALSE(nameBox()->isEnabled());
    // Choosing the good drive again re-tests it.
    im()->setCurrentIndex(0);
    EXPECT_EQ(text("Label2"), texts::statusReadyOn(QStringLiteral("E:\\")));
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: GOOD (E:\\)"));
    EXPECT_TRUE(nameBox()->isEnabled());
    EXPECT_EQ(nameBox()->text(), QStringLiteral("GOOD"));
}

TEST_F(GetDrivePageTest, WatchFollowsPlugAndUnplug)
{
    open();
    auto* timer = childOf<QTimer>(page, "Timer1");
    // waitTick lets the watch timer fire once; with no drive the page asks to hide later pages.
    ASSERT_TRUE(waitTick(timer));
    EXPECT_GT(hides, 0) << "no drive: later pages stay hidden";

    stick('F', "PLUGGED");
    ASSERT_TRUE(waitTick(timer));
    EXPECT_EQ(entries(), QStringList{"F:\\"});
    EXPECT_EQ(text("Label2"), texts::statusReadyOn(QStringLiteral("F:\\")));
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: PLUGGED (F:\\)"));
    EXPECT_FALSE(frame0Shown());

    button("Command3")->click();
    ASSERT_EQ(nexts, QStringList{"F:\\"});
    hides = 0;
    ASSERT_TRUE(waitTick(timer));
    // F is both the selection and the wizard's chosen drive, so nothing is hidden.
    EXPECT_EQ(hides, 0) << "the chosen drive is still selected";

    // A second drive below it in the alphabet takes the first entry: the wizard falls back.
    stick('D', "OTHER");
    ASSERT_TRUE(waitTick(timer));
    EXPECT_EQ(entries(), (QStringList{"D:\\", "F:\\"}));
    // D sorts first and becomes the selection, which differs from the chosen F, so later pages are
    // hidden.
    EXPECT_GT(hides, 0);

    fp.volumes.remove('D');
    fp.volumes.remove('F');
    hides = 0;
    ASSERT_TRUE(waitTick(timer));
    EXPECT_EQ(text("Label2"), texts::statusNoDrive);
    EXPECT_TRUE(frame0Shown());
    EXPECT_GT(hides, 0);
}

TEST_F(GetDrivePageTest, ExitAndBackAndRefresh)
{
    stick('E', "STICK");
    open();
    button("Command4")->click();
    EXPECT_EQ(exits, 1);
    // A click on a disabled button does nothing.
    button("Command2")->click();  // disabled: nothing happens
    EXPECT_TRUE(nexts.isEmpty());

    stick('D', "NEW");
    // Refresh lists the new drive D and selects it as the first entry.
    button("Command1")->click();
    EXPECT_EQ(entries(), (QStringList{"D:\\", "E:\\"}));
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: NEW (D:\\)"));
}

TEST_F(GetDrivePageTest, ALabelThatReversesItselfShowsItsStandInsAndIsRenamedAsTyped)
{
    // U+202E is the right-to-left override, which reverses how the text after it is drawn.
    const QString evil = QStringLiteral("\u202Eevil");
    stick('E', evil);
    open();
    // The box and the caption show that character as the text <U+202E>.
    EXPECT_EQ(nameBox()->text(), QStringLiteral("<U+202E>evil"));
    EXPECT_EQ(text("Label3"), QStringLiteral("Drive Selected: <U+202E>evil (E:\\)"));
    EXPECT_FALSE(button("Command6")->isEnabled());

    // Left alone, the label is the drive's own: Change writes nothing, Next asks nothing.
    QTest::mouseClick(nameBox(), Qt::LeftButton);
    button("Command6")->click();
    EXPECT_TRUE(fp.volumes.setLabelCalls.isEmpty());
    // nameBoxText() turns the shown text back into the real label, so an untouched box equals it,
    // and neither Change nor Next acts.
    EXPECT_EQ(page->nameBoxText(), evil);
    button("Command3")->click();
    EXPECT_EQ(nexts, QStringList{"E:\\"});
    fp.dialogs.verifyAllUsed();

    // Typed on after the stand-in: the character it stands for is written, never its stand-in.
    nameBox()->end(false);
    QTest::keyClicks(nameBox(), QStringLiteral("2"));
    EXPECT_TRUE(button("Command6")->isEnabled());
    expectBox("Change Drive name to <U+202E>evil2?", "Change Name on Drive E:\\", Icon::None, Buttons::YesNo,
              Answer::Yes);
    button("Command6")->click();
    ASSERT_EQ(fp.volumes.setLabelCalls.size(), 1);
    // The written label holds the real character followed by the typed 2.
    EXPECT_EQ(fp.volumes.setLabelCalls[0], qMakePair(QStringLiteral("E:\\"), QStringLiteral("\u202Eevil2")));
    EXPECT_EQ(nameBox()->text(), QStringLiteral("<U+202E>evil2"));
    EXPECT_EQ(page->driveName(), QStringLiteral("\u202Eevil2"));
    EXPECT_FALSE(button("Command6")->isEnabled());

    // A name typed anew is written as typed.
    typeName(QStringLiteral("<U+0041> live"));
    expectBox("Change Drive name to <U+0041> live?", "Change Name on Drive E:\\", Icon::None, Buttons::YesNo,
              Answer::Yes);
    button("Command6")->click();
    ASSERT_EQ(fp.volumes.setLabelCalls.size(), 2);
    EXPECT_EQ(fp.volumes.setLabelCalls[1].second, QStringLiteral("<U+0041> live"));
    fp.dialogs.verifyAllUsed();
}

TEST_F(GetDrivePageTest, TheStatusLineShowsThePagesStateAndNextDecidesFromTheState)
{
    build();
    // Before showcontrol() the status is AtLoad, and Next refuses as if no drive were present.
    EXPECT_EQ(page->status(), GetDrivePage::Status::AtLoad);
    EXPECT_EQ(text("Label2"), texts::statusAtLoad);
    expectBox(texts::noDrive, "Error", Icon::Exclamation, Buttons::Ok);
    button("Command3")->click();
    EXPECT_TRUE(nexts.isEmpty()) << "nothing is listed yet";
    fp.dialogs.verifyAllUsed();

    using Status = GetDrivePage::Status;
    struct Case {
        const char* what;
        Volumes::DriveType type;  // of drive E; Unknown: no drive
        bool writable;
        Status status;
        QString shown;
        QString misdrawn;  // another state's caption put on the line by hand
        QString refusal;  // what Next says; empty: it goes on
    };
    const QString readyOnE = texts::statusReadyOn(QStringLiteral("E:\\"));
    const Case cases[] = {
        {"no drive", Volumes::Unknown, true, Status::NoDrive, texts::statusNoDrive, readyOnE, texts::noDrive},
        {"unwritable", Volumes::Removable, false, Status::DriveNotReady, texts::statusDriveNotReady,
         texts::statusNoDrive, texts::driveNotReady},
        {"ready", Volumes::Removable, true, Status::Ready, readyOnE, texts::statusDriveNotReady, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with drive E removed; the Unknown type leaves it absent.
        fp.volumes.remove('E');
        if (c.type != Volumes::Unknown)
            fp.volumes.add('E', c.type,
                           c.writable ? folders.make(QStringLiteral("E")) : folders.missing(QStringLiteral("E")),
                           QStringLiteral("STICK"));
        nexts.clear();
        delete page;
        open();
        EXPECT_EQ(page->status(), c.status);
        EXPECT_EQ(text("Label2"), c.shown);

        // The status line is overwritten with another state's caption, yet Next must still follow
        // status() and not the label's text.
        child<QLabel>("Label2")->setText(c.misdrawn);
        if (!c.refusal.isEmpty())
            expectBox(c.refusal, "Error", Icon::Exclamation, Buttons::Ok);
        button("Command3")->click();
        // Only the ready case reaches the wizard, and it passes E.
        EXPECT_EQ(nexts, !c.refusal.isEmpty() ? QStringList() : QStringList{"E:\\"});
        fp.dialogs.verifyAllUsed();
    }
}

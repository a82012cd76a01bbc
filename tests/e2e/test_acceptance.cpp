// The program as a person uses it, on sticks this test makes and removes.
#include "configure/form4_ui.h"
#include "configure/formatdialog_ui.h"
#include "download/form1_ui.h"
#include "e2efixture.h"
#include "support/texts.h"
#include "upload/form3_ui.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <cmath>

namespace {

// Rounds a byte count to whole MiB (1048576 bytes), halves away from zero: 5 << 20 gives "5", and
// 1572864 bytes (1.5 MiB) gives "2".
QString mb(double bytes)
{
    return QString::number(qint64(std::round(bytes / 1048576.0)));
}
// Gives "N MB (G GB) " with a trailing space, so joined with " of " the expected text carries two
// spaces, as the page shows it; a 48 MiB stick gives "48 MB (0 GB) ".
QString mbGb(double bytes)
{
    return mb(bytes) + QStringLiteral(" MB (") + QString::number(qint64(std::round(bytes / 1073741824.0)))
           + QStringLiteral(" GB) ");
}

// The configure page describes the drive as it is on the stick now.
void expectDriveDetails(Form4* form, const QString& root, const QString& mountPoint, const QString& name)
{
    // The figures come from the mount point at the moment of the check, so the call must follow
    // whatever changed the stick (write, format) and the page's refresh.
    const struct statvfs st = statOf(mountPoint);
    const double total = double(st.f_blocks) * st.f_frsize;
    // Used counts the root-reserved blocks too, since f_bfree includes them; the review page's
    // available space uses f_bavail instead.
    const double used = total - double(st.f_bfree) * st.f_frsize;
    EXPECT_EQ(textOf(form, "Label15"), QStringLiteral("Drive: ") + root);
    EXPECT_EQ(textOf(form, "Label16"), QStringLiteral("Name: ") + name);
    // nearbyint rounds ties to even under the default rounding mode, so it can differ from mb only
    // at an exact half MiB.
    EXPECT_EQ(textOf(form, "Label14"),
              QStringLiteral("Size: ") + QString::number(qint64(std::nearbyint(total / 1048576.0))) + " MB");
    EXPECT_EQ(textOf(form, "Label19"), QStringLiteral("Drive ") + root + QStringLiteral(" has ") + mbGb(used)
                                           + QStringLiteral(" of ") + mbGb(total) + QStringLiteral(" Max used"));
    auto* bar = childOf<QProgressBar>(form, "p1");
    ASSERT_NE(bar, nullptr);
    // The bar works in whole MiB: its maximum is the rounded total and its value the rounded used
    // space.
    EXPECT_EQ(bar->maximum(), mb(total).toInt());
    EXPECT_EQ(bar->value(), mb(used).toInt());
}

// Opens the configure window from the menu on the stick img, mounted under
// mountName with a 5 MB file on it, and goes on to the configuration page.
QPointer<Form4> configureStick(RealProgram& prog, LoopImage& img, const QString& mountName, QString* root)
{
    // Short-circuits in order: the image must be attached and mounted, the 5 MiB file (5242880
    // bytes) written, and the program started; any failure returns a null form.
    if (!img.attached() || !img.mount(mountName)
        || !writeWhole(img.mountPoint() + QStringLiteral("/old.mp3"), randomBytes(5 << 20)) || !prog.start())
        return {};
    ::sync();
    *root = prog.letterOf(img.mountPoint());
    // Only a three-character letter opens the configure window; an empty letter, as for a mount
    // point with none, leaves the form null.
    QPointer<Form4> form =
        root->size() == 3 ? prog.openFromMenu<Form4>("TransPicBox3", QStringLiteral("Form4")) : nullptr;
    if (!form || !RealProgram::chooseDrive(form, *root))
        return {};
    press(form, "Command3");
    // Frame2 visible means Next reached the configuration page; otherwise the caller gets null.
    return childOf<QGroupBox>(form, "Frame2")->isVisible() ? form : nullptr;
}

// The erase question of a format answered Yes, then the box that tells it is done.
void expectFormatBoxes(RealProgram& prog, const QString& root)
{
    // The two boxes are queued in this order and must come in it: the erase question answered Yes,
    // then the done notice answered Ok; verifyAllUsed later checks both were shown.
    prog.dialogs.expectMessage(QStringLiteral("Every file on drive ") + root
                                   + QStringLiteral(" will be erased. Format the drive now?"),
                               QStringLiteral("Format ") + root, Icon::Question, Buttons::YesNo, Answer::Yes);
    prog.dialogs.expectMessage(QStringLiteral("Drive ") + root + QStringLiteral(" has been formatted."),
                               QStringLiteral("Format ") + root, Icon::Information, Buttons::Ok, Answer::Ok);
}

// name is relative to the computer folder and may hold a subfolder; on the stick only its file
// name is kept, so "Album/one.mp3" lands as "one.mp3".
struct Song {
    QString name;
    QByteArray data;
};

}  // namespace

TEST(Acceptance, DownloadOntoAStickThenUploadBackWithTheFolderRemembered)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVE2E"), 48);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-trip")));
    QTemporaryDir pc(QStringLiteral("/var/tmp/korvane-e2e-XXXXXX"));
    // 3145728 + 200000 + 5 = 3345733 bytes, about 3.19 MiB, which the wizard shows as "3 MB" in
    // the file count and the space required.
    const QList<Song> songs = {
        {QStringLiteral("Album/one.mp3"), randomBytes(3 << 20)},
        {QStringLiteral("two.ogg"), randomBytes(200000)},
        {QStringLiteral("notes.txt"), QByteArray("hello")},
    };
    QStringList sources;
    for (const Song& s : songs) {
        ASSERT_TRUE(writeWhole(pc.filePath(s.name), s.data));
        sources << pc.filePath(s.name);
    }
    // Snapshot of the source folder, compared after the run to show that copying left the sources
    // as they were.
    const QStringList computerBefore = treeOf(pc.path());

    RealProgram prog;
    ASSERT_TRUE(prog.start()) << "the intro uncovers the menu";
    const QString root = prog.letterOf(img.mountPoint());
    ASSERT_EQ(root.size(), 3) << "the stick has a letter";
    // The stick must be seen as removable before the wizard is driven.
    ASSERT_EQ(prog.volumes->driveType(root), Volumes::Removable);

    // Steps 2 and 3: Download Wizard, the please-wait window, then the Get Drive page.
    QPointer<Form1> form = prog.openFromMenu<Form1>("TransPicBox1", QStringLiteral("Form1"));
    ASSERT_TRUE(form);
    // The main window stays hidden while a wizard is open and is visible again once the wizard is
    // gone.
    EXPECT_FALSE(prog.window->isVisible());
    ASSERT_TRUE(RealProgram::chooseDrive(form, root));
    EXPECT_EQ(textOf(form, "Label2"), texts::statusReadyOn(root));
    EXPECT_EQ(textOf(form, "Label3"), QStringLiteral("Drive Selected: KVE2E (") + root + QStringLiteral(")"));
    EXPECT_EQ(childOf<QLineEdit>(form, "Text1")->text(), QStringLiteral("KVE2E"));
    EXPECT_EQ(treeOf(img.mountPoint()), QStringList{}) << "the readiness probe is gone again";

    // Steps 4 and 5: a new folder on the stick, opened, then Next.
    press(form, "Command3");
    ASSERT_EQ(pageOf(form.data()), QStringLiteral("Frame2"));
    EXPECT_EQ(textOf(form, "Label8"), QStringLiteral("Destination: ") + root);
    prog.dialogs.expectInput(texts::newFolderPrompt, texts::newFolderTitle, QStringLiteral("My Music"));
    press(form, "Command11");
    ASSERT_TRUE(QFileInfo(img.mountPoint() + QStringLiteral("/My Music")).isDir());
    ASSERT_TRUE(openFolderIn(childOf<FolderList>(form, "Dir1"), root + QStringLiteral("My Music")));
    EXPECT_EQ(textOf(form, "Label8"), QStringLiteral("Destination: ") + root + QStringLiteral("My Music"));
    press(form, "Command8");
    ASSERT_EQ(pageOf(form.data()), QStringLiteral("Frame3"));
    // The folder made in step 4 is all that remains, so the probe file written while choosing the
    // folder was removed.
    EXPECT_EQ(treeOf(img.mountPoint()), QStringList{QStringLiteral("My Music")}) << "Test.dat is gone again";

    // Steps 6 and 7: three files from the computer, the review of the real drive's figures.
    prog.dialogs.expectOpenFiles(sources);
    press(form, "Command16");
    EXPECT_EQ(textOf(form, "Label20"), QStringLiteral("3 files - 3 MB"));
    // Taken before Next, so the review page's size and available space are checked against the
    // same drive figures it read; "Avaliable" is the page's own spelling.
    const struct statvfs st = statOf(img.mountPoint());
    press(form, "Command13");
    ASSERT_EQ(pageOf(form.data()), QStringLiteral("Frame4"));
    EXPECT_EQ(textOf(form, "Label16"), QStringLiteral("Name: KVE2E"));
    EXPECT_EQ(textOf(form, "Label15"), QStringLiteral("Drive: ") + root);
    EXPECT_EQ(textOf(form, "Label14"), QStringLiteral("Size: ") + mb(double(st.f_blocks) * st.f_frsize) + " MB");
    EXPECT_EQ(textOf(form, "Label13"),
              QStringLiteral("Avaliable Space: ") + mb(double(st.f_bavail) * st.f_frsize) + " MB");
    EXPECT_EQ(textOf(form, "Label18"), QStringLiteral("Destination: ") + root + QStringLiteral("My Music"));
    EXPECT_EQ(textOf(form, "Label17"), QStringLiteral("Number of files to copy: 3"));
    EXPECT_EQ(textOf(form, "Label10"), QStringLiteral("Drive Space Required: 3 MB"));

    // Steps 8 and 9: the copy run, then Finish.
    press(form, "Command23");
    ASSERT_TRUE(form);
    EXPECT_EQ(pageOf(form.data()), QStringLiteral("Frame7"));
    EXPECT_EQ(textOf(form, "Label23"), texts::copyComplete);
    EXPECT_EQ(textOf(form, "Label22"), texts::overallComplete);
    // One call to the copier per file, counted by the fixture's copier in the order the run hands
    // them over.
    EXPECT_EQ(prog.copier.calls, 3);
    const QString onStick = img.mountPoint() + QStringLiteral("/My Music/");
    for (const Song& s : songs)
        EXPECT_TRUE(readWhole(onStick + QFileInfo(s.name).fileName()) == s.data) << s.name.toStdString();
    // An exact tree, so any temporary or partial file left by a copy would fail here.
    EXPECT_EQ(treeOf(onStick), (QStringList{"notes.txt", "one.mp3", "two.ogg"})) << "nothing else left behind";
    press(form, "Command9");
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(prog.window->isVisible());
    EXPECT_EQ(treeOf(pc.path()), computerBefore) << "the sources are untouched";
    prog.dialogs.verifyAllUsed();

    // Back the other way: the same files into a new folder on the computer.
    QTemporaryDir back(QStringLiteral("/var/tmp/korvane-e2e-back-XXXXXX"));
    // The computer folder must map to a letter; the remembered path is that letter followed by a
    // backslash.
    const QString backLetter = prog.volumes->toLetter(back.path());
    ASSERT_FALSE(backLetter.isEmpty());
    QPointer<Form3> up = prog.openFromMenu<Form3>("TransPicBox2", QStringLiteral("Form3"));
    ASSERT_TRUE(up);
    ASSERT_TRUE(RealProgram::chooseDrive(up, root));
    press(up, "Command3");
    ASSERT_EQ(pageOf(up.data()), QStringLiteral("Frame2"));
    EXPECT_EQ(textOf(up, "Label6"), QStringLiteral("Destination: "));
    prog.dialogs.expectBrowseFolder(back.path());
    press(up, "Command5");
    press(up, "Command7");
    ASSERT_EQ(pageOf(up.data()), QStringLiteral("Frame3"));
    const QString remembered = backLetter + QLatin1Char('\\');
    // The confirmed destination is written to Data/Path.ini followed by CRLF.
    EXPECT_EQ(readWhole(prog.programDir.filePath(QStringLiteral("Data/Path.ini"))), remembered.toUtf8() + "\r\n");
    QStringList fromStick;
    for (const Song& s : songs)
        fromStick << onStick + QFileInfo(s.name).fileName();
    prog.dialogs.expectOpenFiles(fromStick);
    press(up, "Command16");
    // The file dialog opens at the stick's mount point, the drive chosen on the first page.
    EXPECT_EQ(QDir(prog.dialogs.fileRequests.last().initialPath), QDir(img.mountPoint()));
    press(up, "Command13");
    ASSERT_EQ(pageOf(up.data()), QStringLiteral("Frame4"));
    press(up, "Command23");
    ASSERT_TRUE(up);
    EXPECT_EQ(textOf(up, "Label23"), texts::copyComplete);
    for (const Song& s : songs)
        EXPECT_TRUE(readWhole(back.filePath(QFileInfo(s.name).fileName())) == s.data) << s.name.toStdString();
    EXPECT_EQ(treeOf(back.path()), (QStringList{"notes.txt", "one.mp3", "two.ogg"}));
    press(up, "Command10");
    flushDeletes();
    EXPECT_TRUE(up.isNull());
    EXPECT_TRUE(prog.window->isVisible());

    // The next upload starts from the folder confirmed last time.
    up = prog.openFromMenu<Form3>("TransPicBox2", QStringLiteral("Form3"));
    ASSERT_TRUE(up);
    ASSERT_TRUE(RealProgram::chooseDrive(up, root));
    press(up, "Command3");
    // A second upload reads Path.ini and shows the remembered folder as its destination straight
    // away.
    EXPECT_EQ(textOf(up, "Label6"), QStringLiteral("Destination: ") + remembered);
    prog.dialogs.expectMessage(texts::exitUpload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::Yes);
    // Closing the window, not a button, raises the same exit question; the Yes answered above ends
    // the wizard.
    up->close();
    flushDeletes();
    EXPECT_TRUE(up.isNull());
    EXPECT_TRUE(prog.window->isVisible());
    prog.dialogs.verifyAllUsed();
}

TEST(Acceptance, ConfigureShowsTheStickRenamesAndFormatsIt)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVCONF"), 48);
    RealProgram prog;
    QString root;
    QPointer<Form4> form = configureStick(prog, img, QStringLiteral("kv-e2e-conf"), &root);
    ASSERT_TRUE(form);
    auto configShown = [&] { return childOf<QGroupBox>(form, "Frame2")->isVisible(); };
    expectDriveDetails(form, root, img.mountPoint(), QStringLiteral("KVCONF"));
    // At least 5 MiB used, since the 5 MiB file plus the file system's own blocks count.
    EXPECT_GE(childOf<QProgressBar>(form, "p1")->value(), 5) << "the 5 MB file counts as used";

    // Rename: back to the Get Drive page, a new name in the name box, Next.
    press(form, "Command9");
    ASSERT_FALSE(configShown());
    childOf<QLineEdit>(form, "Text1")->setText(QStringLiteral("Road Trip"));
    prog.dialogs.expectMessage(QStringLiteral("Change Drive name to Road Trip?"),
                               QStringLiteral("Change Name on Drive ") + root, Icon::None, Buttons::YesNo, Answer::Yes);
    // With a changed name, the first Next asks the rename question and relabels the device, which
    // a fresh blkid probe confirms; the second Next goes on to the configuration page.
    press(form, "Command3");
    EXPECT_EQ(probeValue(img.device(), "LABEL"), QStringLiteral("Road Trip"));
    press(form, "Command3");
    ASSERT_TRUE(configShown());
    EXPECT_EQ(textOf(form, "Label16"), QStringLiteral("Name: Road Trip"));

    // Format to ext4 with a new name, through the format dialog.
    expectFormatBoxes(prog, root);
    bool driven = false;
    // The press below blocks in the modal format dialog, so the dialog is driven from this
    // zero-delay timer, which runs inside that modal loop.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<FormatDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        auto* fs = dlg->findChild<QComboBox*>(QStringLiteral("fileSystem"));
        const int ext4 = fs->findData(QStringLiteral("ext4"));
        ASSERT_GE(ext4, 0);
        fs->setCurrentIndex(ext4);
        dlg->findChild<QLineEdit*>(QStringLiteral("volumeLabel"))->setText(QStringLiteral("FRESH"));
        dlg->findChild<QPushButton*>(QStringLiteral("startButton"))->click();
        // Read before the dialog is closed, while it still exists.
        driven = dlg->formatted();
        dlg->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    });
    press(form, "Command5");
    ASSERT_TRUE(driven) << "the format dialog reports success";
    EXPECT_EQ(probeValue(img.device(), "TYPE"), QStringLiteral("ext4"));
    EXPECT_EQ(probeValue(img.device(), "LABEL"), QStringLiteral("FRESH"));
    // After the format the stick is mounted again at the same mount point and keeps its letter.
    EXPECT_EQ(prog.volumes->toLetter(img.mountPoint()), root) << "mounted again under its letter";
    // Empty even though ext4 makes lost+found, because treeOf drops that name.
    EXPECT_EQ(treeOf(img.mountPoint()), QStringList{}) << "the old file is erased";
    ASSERT_TRUE(configShown()) << "the page stays";
    expectDriveDetails(form, root, img.mountPoint(), QStringLiteral("FRESH"));
    prog.dialogs.verifyAllUsed();
}

// A full format of a slow stick takes seconds: the window keeps running all along.
TEST(Acceptance, AFormatLeavesTheWindowRunning)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVSLOW"), 64);
    RealProgram prog;
    QString root;
    QPointer<Form4> form = configureStick(prog, img, QStringLiteral("kv-e2e-slow"), &root);
    ASSERT_TRUE(form);

    const SlowStick slow(img, 16 << 20);  // the whole 64 MiB written takes about 4 s
    ASSERT_TRUE(slow.slowed());
    expectFormatBoxes(prog, root);
    // A timer of the window's thread: it ticks only while that thread's events run.
    QTimer tick;
    tick.setInterval(20);
    QElapsedTimer sinceTick, took;
    qint64 longestGap = 0;
    int ticks = 0;
    // restart() returns the time since the last tick and starts counting anew, so longestGap ends
    // up as the longest stretch with no event processing.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, sinceTick.restart());
        ++ticks;
    });
    QString chosen;
    bool formatted = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<FormatDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        chosen = dlg->findChild<QComboBox*>(QStringLiteral("fileSystem"))->currentData().toString();
        dlg->findChild<QLineEdit*>(QStringLiteral("volumeLabel"))->setText(QStringLiteral("SLOW"));
        // A full format writes the whole device, and on the slowed stick that takes seconds.
        dlg->findChild<QCheckBox*>(QStringLiteral("quickFormat"))->setChecked(false);
        took.start();
        sinceTick.start();
        tick.start();
        // Returns only when the format ends; the code after it reads formatted() from the finished
        // dialog.
        dlg->findChild<QPushButton*>(QStringLiteral("startButton"))->click();
        tick.stop();
        // Counts the stretch from the last tick to the end of the format too, so a stall at the
        // very end is not missed.
        longestGap = qMax(longestGap, sinceTick.elapsed());
        formatted = dlg->formatted();
        dlg->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    });
    press(form, "Command5");
    ASSERT_TRUE(formatted);
    // The dialog's default is the stick's current file system, exFAT here.
    EXPECT_EQ(chosen, QStringLiteral("exfat")) << "the stick's own file system";
    // With 20 ms ticks, a gap under 1000 ms means the event loop kept running while the stick was
    // written, and 2000 ms or more shows the format was long enough for that to mean something.
    EXPECT_GE(took.elapsed(), 2000) << "the format was slow enough to tell";
    EXPECT_LT(longestGap, 1000) << "the window's events ran during the format (" << ticks << " ticks in "
                                << took.elapsed() << " ms)";
    EXPECT_EQ(probeValue(img.device(), "LABEL"), QStringLiteral("SLOW"));
    ASSERT_TRUE(childOf<QGroupBox>(form, "Frame2")->isVisible());
    expectDriveDetails(form, root, img.mountPoint(), QStringLiteral("SLOW"));
    prog.dialogs.verifyAllUsed();
}

TEST(Acceptance, AStickPluggedInWhileTheDownloadWizardIsOpenIsListedAndTestedWithinTwoTicks)
{
    KV_REQUIRE_LOOP_DEVICES();
    // Attached but not mounted yet; mounting after the wizard is open stands for plugging the
    // stick in.
    LoopImage img(LoopImage::Kind::Ext4, QStringLiteral("KVPLUG"), 32);
    ASSERT_TRUE(img.attached());

    RealProgram prog;
    ASSERT_TRUE(prog.start());
    QPointer<Form1> form = prog.openFromMenu<Form1>("TransPicBox1", QStringLiteral("Form1"));
    ASSERT_TRUE(form);
    auto* im = childOf<QComboBox>(form, "IM");
    // The list may already hold other sticks; the checks below count from this number.
    const int before = im->count();
    auto* watch = form->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_TRUE(watch);
    // The watch timer must already be running, since the new stick is found on its ticks.
    ASSERT_TRUE(watch->isActive());

    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-plug")));
    const QString root = prog.letterOf(img.mountPoint());
    ASSERT_EQ(root.size(), 3);
    QSignalSpy ticks(watch, &QTimer::timeout);
    // Counted in the watch's own ticks, not in time: the second tick must have listed it.
    (void)QTest::qWaitFor([&] { return im->count() > before || ticks.count() >= 2; }, 5000);
    // Waiting stops at the first of the list growing or two ticks, so more than two ticks means
    // the timer was too slow to list the stick.
    EXPECT_LE(ticks.count(), 2);
    ASSERT_EQ(im->count(), before + 1);
    EXPECT_NE(im->findText(root), -1);
    // The first entry is selected and tested; with no other stick that is this one.
    if (before == 0) {
        EXPECT_EQ(im->currentText(), root);
        EXPECT_EQ(textOf(form, "Label2"), texts::statusReadyOn(root));
        EXPECT_EQ(textOf(form, "Label3"), QStringLiteral("Drive Selected: KVPLUG (") + root + QStringLiteral(")"));
        EXPECT_TRUE(childOf(form, "Frame0")->isHidden());
    }
    // The readiness test on ext4 also leaves nothing behind (lost+found is not counted).
    EXPECT_EQ(treeOf(img.mountPoint()), QStringList{}) << "the readiness probe is gone again";

    prog.dialogs.expectMessage(texts::exitDownload, texts::exitTitle, Dialogs::Icon::Question, Dialogs::Buttons::YesNo,
                               Dialogs::Answer::Yes);
    press(form, "Command4");
    (void)QTest::qWaitFor([&] { return form.isNull(); }, 3000);
    EXPECT_TRUE(form.isNull());
    prog.dialogs.verifyAllUsed();
}

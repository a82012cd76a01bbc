// A download that meets a fault half-way, on sticks this test makes and removes.
#include "download/form1_ui.h"
#include "e2efixture.h"
#include "support/texts.h"
#include "transfer/reviewpage_ui.h"

#include <QProgressBar>
#include <iostream>

namespace {

// Three files on the computer; the middle one is big enough to be reported on
// while it is copied.
struct Sources {
    // The computer side of the run, under /var/tmp. QTemporaryDir deletes it, with the three files
    // in it, when Sources goes out of scope.
    QTemporaryDir pc{QStringLiteral("/var/tmp/korvane-e2e-fault-XXXXXX")};
    QStringList paths;
    QList<QByteArray> data;
    // Taken once all three files are written, so expectUntouched compares against the finished
    // set. Any file added, removed or renamed after that shows as a difference.
    QStringList before;

    // The sizes are 1 MiB, then the middle one (24 << 20, which is 24 MiB, unless a test passes
    // less), then 70000 bytes. Random contents make a short or misplaced copy fail a byte
    // comparison.
    explicit Sources(qsizetype middle = 24 << 20)
    {
        const QList<QPair<QString, qsizetype>> files = {
            {QStringLiteral("a.mp3"), 1 << 20}, {QStringLiteral("b.mp3"), middle}, {QStringLiteral("c.mp3"), 70000}};
        for (const auto& [name, size] : files) {
            paths << pc.filePath(name);
            data << randomBytes(size);
            writeWhole(paths.last(), data.last());
        }
        before = treeOf(pc.path());
    }
    // The source path in the form the program shows it, which begins each line of the copy report.
    QString entry(RealProgram& prog, int i) const { return prog.volumes->toLetter(paths[i]); }
    // Nothing on the computer changed: names and contents.
    void expectUntouched(const std::vector<int>& unchanged = {0, 1, 2}) const
    {
        // This compares names only. The contents check below covers just the indexes passed, so a
        // test that changes a source on purpose leaves that one out, as the truncation test does
        // with {0, 2}.
        EXPECT_EQ(treeOf(pc.path()), before);
        for (int i : unchanged)
            EXPECT_TRUE(readWhole(paths[i]) == data[i]) << paths[i].toStdString();
    }
};

void expectReport(RealProgram& prog, const QStringList& lines, int error)
{
    // The error number goes where other calls pass the box's title. The Ok answer is queued before
    // the box comes up, and verifyAllUsed later checks that the box was shown.
    prog.dialogs.expectMessage(copyReport(lines), QString::number(error), Icon::Critical, Buttons::Ok, Answer::Ok);
}

// The run of three files has ended, with Finish the way on; complete only when
// nothing was lost.
void expectRunEnded(Form1* form, int notCopied)
{
    // An ASSERT in a void helper only leaves the helper, so the calling test carries on with its
    // own checks.
    ASSERT_TRUE(form);
    // Frame7 is the page the wizard is on once a run has ended.
    EXPECT_EQ(pageOf(form), QStringLiteral("Frame7"));
    if (notCopied == 0) {
        EXPECT_EQ(textOf(form, "Label23"), texts::copyComplete);
        EXPECT_EQ(textOf(form, "Label22"), texts::overallComplete);
    } else {
        // Any count other than 1 expects the two-file texts. With three files the copied count is
        // three less the lost ones, so notCopied 2 expects "1 of 3 files copied" below.
        EXPECT_EQ(textOf(form, "Label23"), notCopied == 1 ? QStringLiteral("1 of 3 files was not copied.")
                                                          : QStringLiteral("2 of 3 files were not copied."));
        EXPECT_EQ(textOf(form, "Label22"), notCopied == 1 ? QStringLiteral("Overall progress: 2 of 3 files copied")
                                                          : QStringLiteral("Overall progress: 1 of 3 files copied"));
    }
    // Command9 is Finish, which stays on however many files were lost.
    EXPECT_TRUE(childOf<QPushButton>(form, "Command9")->isEnabled());
}

}  // namespace

TEST(Faults, StickPulledDuringACopy)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVPULL"), 64);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-pull")));
    const QString mountPoint = img.mountPoint();
    Sources src;
    RealProgram prog;
    // letterOf maps the mount point to the program's root for it. A three-character root means the
    // mount was given one, which every later step relies on.
    const QString root = prog.letterOf(mountPoint);
    ASSERT_EQ(root.size(), 3);
    // Copied to the stick's root: a write that went on after the pull would land on the computer.
    QPointer<Form1> form = downloadToReview<Form1>(prog, root, mountPoint, {}, src.paths);
    ASSERT_TRUE(form);

    // Files count from zero, so the fault is set for the middle, 24 MiB file while it is being
    // copied.
    prog.copier.faultAtFile = 1;
    bool pulled = false;
    // This runs inside the copy. pulled is true only when the daemon was killed and the lazy
    // unmount also went through, so a half-made pull fails the ASSERT after the press instead of
    // passing for a real one.
    prog.copier.fault = [&] {
        // The daemon ends as when the device goes; then the desktop drops the dead mount.
        pulled = img.killFuseDaemon() && runTool({"umount", "-l", mountPoint}).ok();
    };
    // Queued before the press because the report box comes up while Command23 is handled. The
    // second file reports the removal, while the third only finds the drive gone.
    expectReport(prog,
                 {src.entry(prog, 1) + QStringLiteral(": The drive was removed."),
                  src.entry(prog, 2) + QStringLiteral(": The destination drive cannot be found.")},
                 19);
    // Times the whole run, so a copy that stalls on the dead mount for long fails even if it ends
    // in the end.
    QElapsedTimer took;
    took.start();
    press(form, "Command23");
    ASSERT_TRUE(pulled) << "the fault fired during the second file";
    EXPECT_LT(took.elapsed(), 30000) << "no hang";
    expectRunEnded(form, 2);
    ASSERT_EQ(prog.copier.results.size(), 2) << "the third file was not tried on a drive that is gone";
    // The first file finished before the fault and keeps its success.
    EXPECT_TRUE(prog.copier.results[0].ok);
    EXPECT_FALSE(prog.copier.results[1].ok);
    EXPECT_EQ(prog.copier.results[1].reason, QStringLiteral("The drive was removed."));

    // The watch takes the wizard back to the Get Drive page once the run is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !childOf<QWidget>(form, "Frame4")->isVisible(); }, 3000));
    // Command5 is Recopy. With the drive gone it lands on Frame1, the Get Drive page, and the
    // status line no longer calls root ready.
    press(form, "Command5");
    EXPECT_EQ(pageOf(form.data()), QStringLiteral("Frame1"));
    EXPECT_NE(textOf(form, "Label2"), texts::statusReadyOn(root));

    // After the lazy unmount, the old mount point is a plain folder on the computer, so any byte
    // written after the pull would show up here.
    EXPECT_EQ(treeOf(mountPoint), QStringList{}) << "nothing written where the stick was mounted";
    src.expectUntouched();
    // Plugged in again: the first file is whole and nothing of the others passes for a file.
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-pull-again")));
    // The stick is mounted at a new point, so from here on every path uses img.mountPoint() and
    // not the old mountPoint.
    EXPECT_TRUE(readWhole(img.mountPoint() + QStringLiteral("/a.mp3")) == src.data[0]);
    // A leftover whose name starts with ".b.mp3.korvane-" is allowed here. The rerun below must
    // clear it away.
    for (const QString& name : treeOf(img.mountPoint()))
        EXPECT_TRUE(name == QLatin1String("a.mp3") || name.startsWith(QLatin1String(".b.mp3.korvane-")))
            << name.toStdString();
    // Copying again, with the list kept, leaves exactly the three files.
    QString again;
    // The letter may take a moment to come back and may differ from root. The loop waits up to
    // five seconds and chooses whatever letter the stick has now.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            again = prog.letterOf(img.mountPoint());
            return again.size() == 3 && RealProgram::chooseDrive(form, again);
        },
        5000));
    // Command3, Command8 and Command13 step through the drive, destination and file pages to the
    // review. The file list was kept, so no open-files answer is queued.
    press(form, "Command3");
    press(form, "Command8");
    press(form, "Command13");
    ASSERT_EQ(pageOf(form.data()), QStringLiteral("Frame4"));
    // Clearing the fault while faultAtFile stays 1 lets the second file copy through this time.
    prog.copier.fault = {};
    press(form, "Command23");
    expectRunEnded(form, 0);
    // Exactly three names: the cut copy's hidden leftover is gone and nothing else was added.
    EXPECT_EQ(treeOf(img.mountPoint()), (QStringList{"a.mp3", "b.mp3", "c.mp3"})) << "no leftover of the cut copy";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(readWhole(img.mountPoint() + QLatin1Char('/') + QFileInfo(src.paths[i]).fileName()) == src.data[i]);
    // Removes the old mount point, which the lazy unmount left behind as an empty folder.
    QDir().rmdir(mountPoint);
    prog.dialogs.verifyAllUsed();
}

TEST(Faults, StickFillsUpDuringTheRun)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVFULL"), 40);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-full")));
    // A 12 MiB middle file no longer fits once the stick is filled, while the last one of 70000
    // bytes still does.
    Sources src(12 << 20);
    RealProgram prog;
    const QString root = prog.letterOf(img.mountPoint());
    QPointer<Form1> form = downloadToReview<Form1>(prog, root, img.mountPoint(), QStringLiteral("Music"), src.paths);
    ASSERT_TRUE(form) << "the list fits when Copy is pressed";

    // Another program fills the stick after the first file, leaving room for the small one only.
    prog.copier.faultAtFile = 1;
    // With beforeTheFile set, the fault runs before the second file starts, not part-way through
    // it.
    prog.copier.beforeTheFile = true;
    prog.copier.fault = [&] {
        const struct statvfs st = statOf(img.mountPoint());
        // The free bytes an ordinary writer may use: available blocks times the fragment size.
        const qint64 room = qint64(st.f_bavail) * qint64(st.f_frsize);
        QFile filler(img.mountPoint() + QStringLiteral("/filler.bin"));
        // The filler leaves 2 MiB free (2 << 20), and qMax keeps its size at zero when less than
        // that is free. For example, with 30 MiB free the filler takes 28 MiB, so the 12 MiB file
        // no longer fits but the 70000-byte one does.
        if (filler.open(QIODevice::WriteOnly))
            filler.write(QByteArray(qMax<qint64>(room - (2 << 20), 0), '\0'));
    };
    // Only the second file is reported. The third is small enough for the room left, so it is
    // copied.
    expectReport(prog, {src.entry(prog, 1) + QStringLiteral(": The drive is full.")}, 28);
    press(form, "Command23");
    ASSERT_TRUE(prog.copier.fired);
    expectRunEnded(form, 1);
    const QString music = img.mountPoint() + QStringLiteral("/Music/");
    // No piece of b.mp3 is left in Music. The filler sits in the root, outside this folder.
    EXPECT_EQ(treeOf(music), (QStringList{"a.mp3", "c.mp3"})) << "no partial file of the one that did not fit";
    EXPECT_LT(QFileInfo(img.mountPoint() + QStringLiteral("/filler.bin")).size(), 40 << 20);
    EXPECT_TRUE(readWhole(music + "a.mp3") == src.data[0]);
    EXPECT_TRUE(readWhole(music + "c.mp3") == src.data[2]);
    src.expectUntouched();
    prog.dialogs.verifyAllUsed();
}

TEST(Faults, StickRemountedReadOnlyBetweenFiles)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Ext4, QStringLiteral("KVRO"), 32);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-ro")));
    Sources src(2 << 20);
    RealProgram prog;
    const QString root = prog.letterOf(img.mountPoint());
    ASSERT_EQ(root.size(), 3);
    QPointer<Form1> form = downloadToReview<Form1>(prog, root, img.mountPoint(), QStringLiteral("Music"), src.paths);
    ASSERT_TRUE(form);

    prog.copier.faultAtFile = 1;
    prog.copier.beforeTheFile = true;
    bool readOnly = false;
    // readOnly records whether the remount worked, and it is checked after the press.
    prog.copier.fault = [&] { readOnly = img.remountReadOnly(); };
    // Unlike a pulled stick, here the third file also meets the write-protected drive and gives
    // the same reason as the second.
    expectReport(prog,
                 {src.entry(prog, 1) + QStringLiteral(": The drive is write-protected."),
                  src.entry(prog, 2) + QStringLiteral(": The drive is write-protected.")},
                 30);
    press(form, "Command23");
    ASSERT_TRUE(readOnly);
    expectRunEnded(form, 2);
    // treeOf lists folders and the files inside them by path from the mount point. This shows that
    // only a.mp3 got into Music.
    EXPECT_EQ(treeOf(img.mountPoint()), (QStringList{"Music", "Music/a.mp3"}));
    EXPECT_TRUE(readWhole(img.mountPoint() + QStringLiteral("/Music/a.mp3")) == src.data[0]);
    src.expectUntouched();
    prog.dialogs.verifyAllUsed();
}

TEST(Faults, DestinationFolderDeletedDuringTheRun)
{
    KV_REQUIRE_LOOP_DEVICES();
    // ext4: the kernel lets a folder go while a file in it is open, as a FUSE stick may not.
    LoopImage img(LoopImage::Kind::Ext4, QStringLiteral("KVGONE"), 64);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-gone")));
    Sources src;
    RealProgram prog;
    const QString root = prog.letterOf(img.mountPoint());
    QPointer<Form1> form = downloadToReview<Form1>(prog, root, img.mountPoint(), QStringLiteral("Music"), src.paths);
    ASSERT_TRUE(form);

    const QString music = img.mountPoint() + QStringLiteral("/Music");
    prog.copier.faultAtFile = 1;
    // With beforeTheFile unset, the folder is removed while the second file is in progress.
    // removeRecursively deletes whatever had been written into it so far.
    prog.copier.fault = [&] { QDir(music).removeRecursively(); };
    const QString gone = QStringLiteral(": The destination folder does not exist.");
    // Both later files name the missing folder. The first, copied before the fault, is not in the
    // report.
    expectReport(prog, {src.entry(prog, 1) + gone, src.entry(prog, 2) + gone}, 2);
    press(form, "Command23");
    ASSERT_TRUE(prog.copier.fired);
    expectRunEnded(form, 2);
    // firedAt is the byte count reached when the fault ran. A count below the file's size means
    // the copy was still going.
    EXPECT_LT(prog.copier.firedAt, uint64_t(src.data[1].size())) << "the fault came while the file was being copied";
    // The stick is empty: the first file went with the folder, and Music was not made again for
    // the later files.
    EXPECT_EQ(treeOf(img.mountPoint()), QStringList{}) << "the folder is not made again behind the person's back";
    src.expectUntouched();
    prog.dialogs.verifyAllUsed();
}

TEST(Faults, SourceTruncatedDuringItsCopy)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVTRUNC"), 64);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-trunc")));
    Sources src;
    RealProgram prog;
    const QString root = prog.letterOf(img.mountPoint());
    QPointer<Form1> form = downloadToReview<Form1>(prog, root, img.mountPoint(), QStringLiteral("Music"), src.paths);
    ASSERT_TRUE(form);

    prog.copier.faultAtFile = 1;
    // Cuts b.mp3 from 24 MiB down to 1 MiB while it is being read.
    prog.copier.fault = [&] { QFile::resize(src.paths[1], 1 << 20); };
    // Only the changed file is reported, and the third file copies as usual.
    expectReport(prog, {src.entry(prog, 1) + QStringLiteral(": The source file changed while it was being copied.")}, 5);
    press(form, "Command23");
    ASSERT_TRUE(prog.copier.fired);
    expectRunEnded(form, 1);
    const QString music = img.mountPoint() + QStringLiteral("/Music/");
    EXPECT_EQ(treeOf(music), (QStringList{"a.mp3", "c.mp3"})) << "no short copy passed off as the file";
    EXPECT_TRUE(readWhole(music + "a.mp3") == src.data[0]);
    EXPECT_TRUE(readWhole(music + "c.mp3") == src.data[2]);
    EXPECT_EQ(QFileInfo(src.paths[1]).size(), 1 << 20) << "the source is left as the other program made it";
    // Index 1 is left out because its contents were cut on purpose.
    src.expectUntouched({0, 2});
    prog.dialogs.verifyAllUsed();
}

// Every file takes whole clusters: on a stick of 128 KiB clusters, 700 files of 1 KiB
// need some 88 MB, though their bytes come to 700 KB.
TEST(Faults, SmallFilesOnLargeClustersAreFoundNotToFitBeforeCopying)
{
    KV_REQUIRE_LOOP_DEVICES();
    // The extra arguments ask for 128 KiB clusters. The ASSERT below checks that the mounted stick
    // reports that size before the sums rely on it.
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVCLUSTER"), 64, false, {"-c", "128K"});
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-clusters")));
    const struct statvfs st = statOf(img.mountPoint());
    ASSERT_EQ(st.f_frsize, 128u * 1024u);
    QTemporaryDir pc{QStringLiteral("/var/tmp/korvane-e2e-clusters-XXXXXX")};
    QStringList sources;
    for (int i = 0; i < 700; ++i) {
        // The names run from t000 to t699, padded to three digits so they sort in order.
        sources << pc.filePath(QStringLiteral("t%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
        // Each 1 KiB file holds one letter, 'a' to 'z' in turn.
        ASSERT_TRUE(writeWhole(sources.last(), QByteArray(1024, char('a' + i % 26))));
    }
    RealProgram prog;
    const QString root = prog.letterOf(img.mountPoint());
    ASSERT_EQ(root.size(), 3);
    QPointer<Form1> form = downloadToReview<Form1>(prog, root, img.mountPoint(), {}, sources);
    ASSERT_TRUE(form);

    // 700 × 1024 = 716800 bytes, shown rounded to 1 MB.
    EXPECT_EQ(textOf(form, "Label20"), QStringLiteral("700 files - 1 MB")) << "the list counts bytes";
    // 700 clusters of data, and one for the 700 names' 2,100 folder entries.
    EXPECT_EQ(textOf(form, "Label10"), QStringLiteral("Drive Space Required: 88 MB"));
    // The space required above comes from 701 clusters × 128 KiB = 91,881,472 bytes, about 87.6
    // MiB, shown as 88 MB. That is more than the 62 MB free, although the files' bytes alone would
    // fit.
    EXPECT_EQ(textOf(form, "Label13"), QStringLiteral("Avaliable Space: 62 MB"));
    auto* review = childOf<ReviewPage>(form, "Frame4");
    ASSERT_TRUE(review);
    // kRed marks the list as not fitting before any copy is tried.
    EXPECT_EQ(review->fitColour(), ReviewPage::kRed);

    // Pressing Copy brings up this box, and the wizard stays on the review page.
    prog.dialogs.expectMessage(texts::notEnoughSpace, texts::copyErrorTitle, Icon::Critical, Buttons::Ok, Answer::Ok);
    press(form, "Command23");
    EXPECT_EQ(pageOf(form.data()), QStringLiteral("Frame4"));
    EXPECT_EQ(prog.copier.calls, 0) << "nothing was copied";
    EXPECT_EQ(treeOf(img.mountPoint()), QStringList{});
    prog.dialogs.verifyAllUsed();
}

// A stick pulled during the first file of twelve: what needs the drive is offered no
// more, and the bars say what the words say.
TEST(Faults, AfterAStickIsPulledTheCopyingPageOffersNothingThatNeedsIt)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVGONE"), 64);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-gone")));
    const QString mountPoint = img.mountPoint();
    QTemporaryDir pc{QStringLiteral("/var/tmp/korvane-e2e-gone-XXXXXX")};
    QStringList sources;
    for (int i = 0; i < 12; ++i) {
        // The names run from track01 to track12, with two digits so they list in order.
        sources << pc.filePath(QStringLiteral("track%1.mp3").arg(i + 1, 2, 10, QLatin1Char('0')));
        // The first is big enough to be reported on while it is copied.
        ASSERT_TRUE(writeWhole(sources.last(), randomBytes(i == 0 ? 16 << 20 : 64 << 10)));
    }
    RealProgram prog;
    const QString root = prog.letterOf(mountPoint);
    ASSERT_EQ(root.size(), 3);
    QPointer<Form1> form = downloadToReview<Form1>(prog, root, mountPoint, QStringLiteral("Music"), sources);
    ASSERT_TRUE(form);

    // Index zero, so the very first file is the one cut.
    prog.copier.faultAtFile = 0;
    bool pulled = false;
    prog.copier.fault = [&] { pulled = img.killFuseDaemon() && runTool({"umount", "-l", mountPoint}).ok(); };
    QStringList lines;
    // Only the first line says the drive was removed, and the eleven after it say it cannot be
    // found. The box shows the first five lines with its count changed to 12, then "(and 7 more)".
    // Its details carry all twelve lines, without the leading "Copy Error - ".
    for (int i = 0; i < 12; ++i)
        lines << prog.volumes->toLetter(sources[i])
                     + (i == 0 ? QStringLiteral(": The drive was removed.")
                               : QStringLiteral(": The destination drive cannot be found."));
    // The box names the first five; its details name all twelve.
    prog.dialogs.expectDetailedMessage(
        copyReport(lines.mid(0, 5)).replace(QStringLiteral("5 files"), QStringLiteral("12 files"))
            + QStringLiteral("\n(and 7 more)"),
        QStringLiteral("19"), Icon::Critical, Buttons::Ok,
        copyReport(lines).mid(QStringLiteral("Copy Error - ").size()), Answer::Ok);
    press(form, "Command23");
    ASSERT_TRUE(pulled) << "the stick was pulled during the first file";
    prog.dialogs.verifyAllUsed();

    ASSERT_EQ(pageOf(form.data()), QStringLiteral("Frame7"));
    // No file counts as copied, not even the first one that was under way.
    EXPECT_EQ(textOf(form, "Label23"), QStringLiteral("12 of 12 files were not copied."));
    EXPECT_EQ(textOf(form, "Label22"), QStringLiteral("Overall progress: 0 of 12 files copied"));
    EXPECT_EQ(textOf(form, "Label21"), QStringLiteral("Current File: 0% Complete"));
    auto* overall = childOf<QProgressBar>(form, "p2");
    auto* current = childOf<QProgressBar>(form, "p3");
    ASSERT_TRUE(overall && current);
    // The bars agree with the words: overall at 0 of a maximum of 12, and the current file at 0.
    EXPECT_EQ(overall->value(), 0);
    EXPECT_EQ(overall->maximum(), 12);
    EXPECT_EQ(current->value(), 0);
    auto* openFolder = childOf<QPushButton>(form, "Command20");
    auto* eject = childOf<QPushButton>(form, "cmdEject");
    ASSERT_TRUE(openFolder && eject);
    // The button may change only after the press returns, so it is waited for up to two seconds.
    // Eject is checked only after that wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !openFolder->isEnabled(); }, 2000)) << "Open folder needs the drive";
    EXPECT_FALSE(eject->isEnabled());
    EXPECT_TRUE(childOf<QPushButton>(form, "Command9")->isEnabled()) << "Finish needs no drive";
    EXPECT_TRUE(childOf<QPushButton>(form, "Command5")->isEnabled())
        << "nor does Recopy, which goes back to the review";

    // Plugged in again: at the same letter, the folder and the drive are there to act on.
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-gone-again")));
    QString again;
    // Waits up to five seconds for the remounted stick to get a letter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (again = prog.letterOf(img.mountPoint())).size() == 3; }, 5000));
    // Only a stick that comes back at the same letter is the destination again, so only then must
    // Open folder and eject come back on. Otherwise the test prints a note and still passes.
    if (again == root) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return openFolder->isEnabled() && eject->isEnabled(); }, 3000));
    } else {
        // Another stick took the letter meanwhile: this one is not the destination any more.
        std::cout << "[ NOTE ] the stick came back at " << again.toStdString() << ", not " << root.toStdString() << "\n";
    }
    // Removes the old mount point that the lazy unmount left empty.
    QDir().rmdir(mountPoint);
}

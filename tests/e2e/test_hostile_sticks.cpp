// Sticks made by someone else: links that lead off the drive, drives mounted inside
// it, names and labels that would pass for others. Nothing planted here may lead a
// byte outside the chosen destination or show one name as another.
#include "download/form1_ui.h"
#include "support/texts.h"
#include "upload/form3_ui.h"
#include "e2efixture.h"
#include "support/listrows.h"

#include <QScopeGuard>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Makes link point at target and returns true on success. The raw symlink call takes both names as
// encoded by QFile::encodeName.
bool symlinkTo(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// lstat does not follow a final link, so a link is seen as a link whatever it points to. A missing
// path gives false.
bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The reason the copy report gives for a destination folder the copier found off the drive.
// kSourceOff does the same for a source file, and kLeadOffHead starts the box listing files
// refused when added.
const QString kFolderOff =
    QStringLiteral("The destination folder lies outside the drive (through a link or another drive).");
const QString kSourceOff = QStringLiteral("The source file lies outside its drive (through a link or another drive).");
const QString kLeadOffHead =
    QStringLiteral("These files cannot be added because they lead off the drive (a link, or another drive inside it):");

// The upload wizard on the stick, its destination confirmed: the copy list page shows.
QPointer<Form3> uploadToCopyList(RealProgram& prog, const QString& root, const QString& destination)
{
    // Each failed step returns a null pointer, which the calling test's ASSERT_TRUE catches.
    if (!prog.start())
        return {};
    QPointer<Form3> up = prog.openFromMenu<Form3>("TransPicBox2", QStringLiteral("Form3"));
    if (!up || !RealProgram::chooseDrive(up, root))
        return {};
    press(up, "Command3");
    // Queued before Command5, whose press asks for the folder. The answer is the destination on
    // the computer.
    prog.dialogs.expectBrowseFolder(destination);
    press(up, "Command5");
    press(up, "Command7");
    // Frame3 is the copy list page. Any other page means a step above was refused.
    if (pageOf(up.data()) != QStringLiteral("Frame3"))
        return {};
    return up;
}

}  // namespace

TEST(HostileSticks, TheDownloadDestinationNeverLeavesTheStick)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Ext4, QStringLiteral("KVLINKS"), 32);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-links")));
    const QString mp = img.mountPoint();
    QTemporaryDir pc(QStringLiteral("/var/tmp/korvane-e2e-links-XXXXXX"));
    const QString victim = pc.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QDir().mkpath(victim));
    ASSERT_TRUE(QDir().mkpath(mp + QStringLiteral("/Music")));
    ASSERT_TRUE(QDir().mkpath(mp + QStringLiteral("/Inner")));
    // The folder name carries U+202E, which turns the text after it right to left when shown.
    ASSERT_TRUE(QDir().mkpath(mp + QStringLiteral("/Mix\u202E3pm")));
    // A link on the stick to a folder on the computer, the place no copy may reach.
    ASSERT_TRUE(symlinkTo(victim, mp + QStringLiteral("/Escape")));
    // Another file system mounted inside the stick is not the stick either.
    ASSERT_TRUE(runTool({"mount", "-t", "tmpfs", "-o", "size=1m", "kv-inner", mp + QStringLiteral("/Inner")}).ok());
    // The guard runs on leaving the test, including when an ASSERT returns early, so the tmpfs is
    // not left mounted inside the stick.
    const auto unmountInner = qScopeGuard([&] { runTool({"umount", mp + QStringLiteral("/Inner")}); });

    QStringList sources;
    for (const char* name : {"a.mp3", "b.mp3"}) {
        sources << pc.filePath(QLatin1String(name));
        ASSERT_TRUE(writeWhole(sources.last(), randomBytes(70000)));
    }
    RealProgram prog;
    const QString root = prog.letterOf(mp);
    ASSERT_EQ(root.size(), 3);
    ASSERT_TRUE(prog.start());
    QPointer<Form1> form = prog.openFromMenu<Form1>("TransPicBox1", QStringLiteral("Form1"));
    ASSERT_TRUE(form);
    ASSERT_TRUE(RealProgram::chooseDrive(form, root));
    press(form, "Command3");
    ASSERT_EQ(pageOf(form.data()), QStringLiteral("Frame2"));

    // Neither the link nor the mounted folder is offered; the reordering name shows its control.
    auto* dir1 = childOf<FolderList>(form, "Dir1");
    ASSERT_TRUE(dir1);
    // lost+found comes from ext4. Escape and Inner are missing from the list, and the control
    // character shows as <U+202E>.
    EXPECT_EQ(rowsOf(dir1), (QStringList{root, QStringLiteral("lost+found"), QStringLiteral("Mix<U+202E>3pm"),
                                         QStringLiteral("Music")}));
    // Giving the path directly is refused as well, not only listing the row.
    EXPECT_FALSE(dir1->setPath(root + QStringLiteral("Escape")));
    EXPECT_FALSE(dir1->setPath(root + QStringLiteral("Inner")));
    ASSERT_TRUE(openFolderIn(dir1, root + QStringLiteral("Mix\u202E3pm")));
    EXPECT_EQ(textOf(form, "Label8"), QStringLiteral("Destination: ") + root + QStringLiteral("Mix<U+202E>3pm"));

    // A folder the list would hide cannot be made either: it would never show.
    prog.dialogs.expectInput(texts::newFolderPrompt, texts::newFolderTitle, QStringLiteral(".cache"));
    // The name is refused before anything is made.
    prog.dialogs.expectMessage(
        QStringLiteral("The name \".cache\" cannot be used! A folder name cannot start with a dot."),
        QStringLiteral("New Folder - Error!"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    press(form, "Command11");
    EXPECT_FALSE(QFileInfo::exists(mp + QStringLiteral("/Mix\u202E3pm/.cache")));

    // The open folder swapped for a link before Next: Next refuses it.
    ASSERT_TRUE(openFolderIn(dir1, root));
    // Music is opened, then swapped for a link to the computer's folder while the page still shows
    // it.
    ASSERT_TRUE(openFolderIn(dir1, root + QStringLiteral("Music")));
    const QString music = mp + QStringLiteral("/Music");
    ASSERT_TRUE(QDir().rename(music, mp + QStringLiteral("/Music.real")));
    ASSERT_TRUE(symlinkTo(victim, music));
    const QString offDrive = QStringLiteral("The folder ") + root
                             + QStringLiteral("Music is not on the drive: it leads to another place through a link "
                                              "or another drive. Please choose another folder.");
    // New Folder inside the swapped folder is refused with the off-drive text. Next (Command8)
    // then gets the same text under another title.
    prog.dialogs.expectInput(texts::newFolderPrompt, texts::newFolderTitle, QStringLiteral("Songs"));
    prog.dialogs.expectMessage(offDrive, QStringLiteral("New Folder - Error!"), Icon::Critical, Buttons::Ok, Answer::Ok);
    press(form, "Command11");
    prog.dialogs.expectMessage(offDrive, QStringLiteral("Destination Error!"), Icon::Critical, Buttons::Ok, Answer::Ok);
    press(form, "Command8");
    EXPECT_EQ(pageOf(form.data()), QStringLiteral("Frame2"));
    // victim must stay empty: neither New Folder nor Next's check wrote through the link.
    EXPECT_TRUE(treeOf(victim).isEmpty()) << "neither a new folder nor the probe went through the link";

    // Checked and accepted, then swapped before the copy: the copy does not follow it.
    ASSERT_TRUE(QFile::remove(music));
    // With the real folder back, Next is accepted and the file page shows.
    ASSERT_TRUE(QDir().rename(mp + QStringLiteral("/Music.real"), music));
    press(form, "Command8");
    ASSERT_EQ(pageOf(form.data()), QStringLiteral("Frame3"));
    // Queued for Command16, which asks for the files to add.
    prog.dialogs.expectOpenFiles(sources);
    press(form, "Command16");
    press(form, "Command13");
    ASSERT_EQ(pageOf(form.data()), QStringLiteral("Frame4"));
    // The swap comes after the review page has taken the destination, so only the copy itself can
    // catch it.
    ASSERT_TRUE(QDir().rename(music, mp + QStringLiteral("/Music.real")));
    ASSERT_TRUE(symlinkTo(victim, music));
    // Each file reports the folder as off the drive, with ELOOP as the number.
    prog.dialogs.expectMessage(copyReport({prog.volumes->toLetter(sources[0]) + QStringLiteral(": ") + kFolderOff,
                                           prog.volumes->toLetter(sources[1]) + QStringLiteral(": ") + kFolderOff}),
                               QString::number(ELOOP), Icon::Critical, Buttons::Ok, Answer::Ok);
    press(form, "Command23");
    ASSERT_TRUE(form);
    EXPECT_EQ(textOf(form, "Label23"), QStringLiteral("2 of 2 files were not copied."));
    EXPECT_TRUE(treeOf(victim).isEmpty()) << "nothing written into the computer";
    // The planted link is neither followed nor removed.
    EXPECT_TRUE(isLink(music)) << "the planted link is left as it was";
    prog.dialogs.verifyAllUsed();
}

TEST(HostileSticks, ALinkAtTheDestinationNameIsReplacedByTheCopy)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Ext4, QStringLiteral("KVNAMES"), 32);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-destlink")));
    const QString music = img.mountPoint() + QStringLiteral("/Music");
    ASSERT_TRUE(QDir().mkpath(music));
    QTemporaryDir pc(QStringLiteral("/var/tmp/korvane-e2e-destlink-XXXXXX"));
    const QString victim = pc.filePath(QStringLiteral("victim.txt"));
    ASSERT_TRUE(writeWhole(victim, "keep me"));

    // song.mp3's link points at its own source, and other.mp3's at the victim file. A copy that
    // wrote through the links would cut its own source or overwrite victim.
    struct Case {
        const char* name;
        bool toItsOwnSource;  // else to another file of the computer
    } cases[] = {{"song.mp3", true}, {"other.mp3", false}};
    QStringList sources;
    QList<QByteArray> data;
    for (const Case& c : cases) {
        sources << pc.filePath(QLatin1String(c.name));
        data << randomBytes(200000);
        ASSERT_TRUE(writeWhole(sources.last(), data.last()));
        // Each link takes the name the copy will use in Music.
        ASSERT_TRUE(
            symlinkTo(c.toItsOwnSource ? sources.last() : victim, music + QLatin1Char('/') + QLatin1String(c.name)));
    }
    RealProgram prog;
    const QString root = prog.letterOf(img.mountPoint());
    QPointer<Form1> form = downloadToReview<Form1>(prog, root, img.mountPoint(), QStringLiteral("Music"), sources);
    ASSERT_TRUE(form);
    press(form, "Command23");
    ASSERT_TRUE(form);
    EXPECT_EQ(textOf(form, "Label23"), texts::copyComplete);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString onStick = music + QLatin1Char('/') + QLatin1String(cases[i].name);
        // The link has been replaced by a regular file holding the copied bytes.
        EXPECT_FALSE(isLink(onStick)) << "the stick holds the file itself now";
        EXPECT_TRUE(readWhole(onStick) == data[i]);
        // The source reads back whole, so nothing was written into it through the link.
        EXPECT_TRUE(readWhole(sources[i]) == data[i]);
    }
    // victim keeps its seven bytes.
    EXPECT_EQ(readWhole(victim), QByteArray("keep me"));
    prog.dialogs.verifyAllUsed();
}

TEST(HostileSticks, UploadRefusesFilesThatLeadOffTheStick)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Ext4, QStringLiteral("KVUPLINK"), 32);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-uplink")));
    const QString mp = img.mountPoint();
    QTemporaryDir pc(QStringLiteral("/var/tmp/korvane-e2e-uplink-XXXXXX"));
    const QString secrets = pc.filePath(QStringLiteral("secrets"));
    ASSERT_TRUE(writeWhole(secrets + QStringLiteral("/diary.txt"), "private"));
    ASSERT_TRUE(writeWhole(secrets + QStringLiteral("/key.txt"), "private too"));
    const QString destination = pc.filePath(QStringLiteral("dest"));
    ASSERT_TRUE(QDir().mkpath(destination));
    const QByteArray song = randomBytes(90000), tune = randomBytes(1000);
    ASSERT_TRUE(writeWhole(mp + QStringLiteral("/song.mp3"), song));
    ASSERT_TRUE(writeWhole(mp + QStringLiteral("/tune.mp3"), tune));
    // One link on the stick leads to a file on the computer, and the next leads to the folder
    // holding both files.
    ASSERT_TRUE(symlinkTo(secrets + QStringLiteral("/diary.txt"), mp + QStringLiteral("/diary.mp3")));
    ASSERT_TRUE(symlinkTo(secrets, mp + QStringLiteral("/Linked")));

    RealProgram prog;
    const QString root = prog.letterOf(mp);
    ASSERT_EQ(root.size(), 3);
    QPointer<Form3> up = uploadToCopyList(prog, root, destination);
    ASSERT_TRUE(up);
    auto* list = childOf<QListView>(up, "List1");

    // Add from folder leaves the link out and names it.
    prog.dialogs.expectBrowseFolder(mp);
    // Add from folder names only diary.mp3 as refused. The linked folder adds no rows and is not
    // named, while song and tune are added.
    prog.dialogs.expectMessage(kLeadOffHead + QLatin1Char('\n') + root + QStringLiteral("diary.mp3"),
                               QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    press(up, "Command19");
    EXPECT_EQ(rowsOf(list), (QStringList{root + QStringLiteral("song.mp3"), root + QStringLiteral("tune.mp3")}));

    // So does Add files, for a file reached through a linked folder too.
    prog.dialogs.expectOpenFiles({mp + QStringLiteral("/Linked/key.txt")});
    // The refused path shows with a backslash between the folder and the file.
    prog.dialogs.expectMessage(kLeadOffHead + QLatin1Char('\n') + root + QStringLiteral("Linked\\key.txt"),
                               QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    press(up, "Command16");
    // Still the same two rows.
    EXPECT_EQ(rowCount(list), 2);

    // A listed file swapped for a link before the copy is not followed.
    ASSERT_TRUE(QFile::remove(mp + QStringLiteral("/song.mp3")));
    // song.mp3, already in the list, now leads to key.txt on the computer.
    ASSERT_TRUE(symlinkTo(secrets + QStringLiteral("/key.txt"), mp + QStringLiteral("/song.mp3")));
    press(up, "Command13");
    ASSERT_EQ(pageOf(up.data()), QStringLiteral("Frame4"));
    // Only song.mp3 is reported, with ELOOP as the number.
    prog.dialogs.expectMessage(copyReport({root + QStringLiteral("song.mp3: ") + kSourceOff}), QString::number(ELOOP),
                               Icon::Critical, Buttons::Ok, Answer::Ok);
    press(up, "Command23");
    ASSERT_TRUE(up);
    EXPECT_EQ(textOf(up, "Label23"), QStringLiteral("1 of 2 files was not copied."));
    // tune.mp3 alone arrives, and no contents of key.txt reach the destination.
    EXPECT_EQ(treeOf(destination), QStringList{QStringLiteral("tune.mp3")});
    EXPECT_TRUE(readWhole(destination + QStringLiteral("/tune.mp3")) == tune);
    prog.dialogs.verifyAllUsed();
}

TEST(HostileSticks, NamesAndTheLabelShowAsThemselves)
{
    KV_REQUIRE_LOOP_DEVICES();
    // The label is markup text, to check that it shows exactly as written.
    LoopImage img(LoopImage::Kind::Ext4, QStringLiteral("<h1>BIG</h1>"), 32);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-oddnames")));
    const QString mp = img.mountPoint();
    struct Name {
        QByteArray onDisk;
        QString listed;  // as the copy list shows it
    };
    // Newline, right-to-left override and tab are shown as <U+XXXX> in the list, so each row stays
    // one line and its characters show in order.
    const QList<Name> names = {
        {"a\nb.mp3", QStringLiteral("a<U+000A>b.mp3")},
        {"plain.mp3", QStringLiteral("plain.mp3")},
        {"song\xE2\x80\xAEgpj.exe", QStringLiteral("song<U+202E>gpj.exe")},
        {"tab\there.mp3", QStringLiteral("tab<U+0009>here.mp3")},
    };
    QList<QByteArray> data;
    for (const Name& n : names) {
        // Sizes run from 3000 to 3003 bytes, one per name.
        data << randomBytes(3000 + int(data.size()));
        ASSERT_TRUE(writeWhole(mp + QLatin1Char('/') + QString::fromUtf8(n.onDisk), data.last()));
    }
    // Any bytes make a name on Linux; this one is not text.
    {
        // The 0xFF byte cannot come from a QString, so the name is built from bytes and the file
        // is made with open. O_EXCL makes the call fail if the name already exists.
        const QByteArray badName = QFile::encodeName(mp) + "/bad\xFF.mp3";
        const int fd = ::open(badName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
    }
    QTemporaryDir pc(QStringLiteral("/var/tmp/korvane-e2e-oddnames-XXXXXX"));

    RealProgram prog;
    const QString root = prog.letterOf(mp);
    ASSERT_EQ(root.size(), 3);
    QPointer<Form3> up = uploadToCopyList(prog, root, pc.path());
    ASSERT_TRUE(up);
    auto* label3 = childOf<QLabel>(up, "Label3");
    ASSERT_TRUE(label3);
    EXPECT_EQ(label3->text(), QStringLiteral("Drive Selected: <h1>BIG</h1> (") + root + QLatin1Char(')'));
    // Plain text format means the label's markup is shown, not rendered.
    EXPECT_EQ(label3->textFormat(), Qt::PlainText) << "the label is text, not markup";

    prog.dialogs.expectBrowseFolder(mp);
    // The bad name is refused, with U+FFFD shown in place of the unreadable byte.
    prog.dialogs.expectMessage(QStringLiteral("These files cannot be added because their names are not valid text "
                                              "(the unreadable part shows as \uFFFD):\n")
                                   + root + QStringLiteral("bad\uFFFD.mp3"),
                               QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    press(up, "Command19");
    QStringList shown;
    for (const Name& n : names)
        shown << root + n.listed;
    EXPECT_EQ(rowsOf(childOf<QListView>(up, "List1")), shown) << "one row each, every control visible";
    // 3000 + 3001 + 3002 + 3003 = 12006 bytes, shown as 12 KB.
    EXPECT_EQ(textOf(up, "Label20"), QStringLiteral("4 files - 12 KB"));

    press(up, "Command13");
    ASSERT_EQ(pageOf(up.data()), QStringLiteral("Frame4"));
    press(up, "Command23");
    ASSERT_TRUE(up);
    EXPECT_EQ(textOf(up, "Label23"), texts::copyComplete);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE(readWhole(pc.filePath(QString::fromUtf8(names[i].onDisk))) == data[i])
            << "copied under its real name: " << names[i].onDisk.toStdString();
    // Four entries, so the refused file is not among them.
    EXPECT_EQ(treeOf(pc.path()).size(), names.size());
    prog.dialogs.verifyAllUsed();
}

TEST(HostileSticks, FilesFromDrivesWithoutModesArriveAsPlainFiles)
{
    KV_REQUIRE_LOOP_DEVICES();
    // A fixed umask of 022 makes the arriving modes the same whatever umask the test runs under.
    // The guard puts the old one back on the way out.
    const mode_t oldMask = ::umask(022);
    const auto restoreMask = qScopeGuard([&] { ::umask(oldMask); });
    struct Case {
        const char* what;
        LoopImage::Kind kind;
        // Zero means no chmod, as in the exFAT case.
        mode_t onStick;  // set where the file system keeps modes
        // The mode expected on the computer, compared after masking with 07777.
        mode_t arrives;
    } cases[] = {
        {"exFAT says 0755 for everything", LoopImage::Kind::Exfat, 0, 0644},
        {"ext4 keeps an executable", LoopImage::Kind::Ext4, 0750, 0750},
        {"ext4 keeps a private file", LoopImage::Kind::Ext4, 0600, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh image per case, so no file or mode from the last case carries over.
        LoopImage img(c.kind, QStringLiteral("KVMODES"), 32);
        ASSERT_TRUE(img.attached());
        ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-modes")));
        const QString onStick = img.mountPoint() + QStringLiteral("/track.mp3");
        const QByteArray data = randomBytes(50000);
        ASSERT_TRUE(writeWhole(onStick, data));
        if (c.onStick)
            ASSERT_EQ(::chmod(QFile::encodeName(onStick).constData(), c.onStick), 0);
        QTemporaryDir pc(QStringLiteral("/var/tmp/korvane-e2e-modes-XXXXXX"));

        RealProgram prog;
        const QString root = prog.letterOf(img.mountPoint());
        ASSERT_EQ(root.size(), 3);
        QPointer<Form3> up = uploadToCopyList(prog, root, pc.path());
        ASSERT_TRUE(up);
        prog.dialogs.expectOpenFiles({onStick});
        press(up, "Command16");
        press(up, "Command13");
        press(up, "Command23");
        ASSERT_TRUE(up);
        EXPECT_EQ(textOf(up, "Label23"), texts::copyComplete);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(pc.filePath(QStringLiteral("track.mp3"))).constData(), &st), 0);
        // The 07777 mask keeps the permission and special bits and drops the file type.
        EXPECT_EQ(st.st_mode & 07777, c.arrives);
        prog.dialogs.verifyAllUsed();
    }
}

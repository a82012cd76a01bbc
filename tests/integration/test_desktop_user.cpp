// An ordinary desktop user's sticks, through the machine's own disk service with polkit
// deciding, and without any disk service. The test program runs as root to make the
// images and start the services; each user's part is a test of its own (DISABLED_, so
// that only runAs() runs it) in a process of that user.
#include "support/desktopuser.h"

#include "download/form1_ui.h"
#include "e2e/e2efixture.h"
#include "upload/form3_ui.h"

#include "configure/formatdialog_ui.h"
#include "devices/driveeject_ui.h"
#include "devices/module2.h"
#include "platform/linux/copier/filecopier_linux.h"
#include "platform/linux/volumes/blockprobe.h"
#include "platform/linux/volumes/linuxformatter.h"
#include "platform/linux/volumes/linuxvolumes.h"
#include "platform/linux/volumes/mounttool.h"
#include "platform/qt/qtdialogs.h"
#include "support/fakeplatform.h"

#include <QApplication>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QScopeGuard>
#include <iostream>
#include <sys/stat.h>

namespace {

using desktopuser::kDesktop;
using desktopuser::kRefused;

// Exact sentence that the refused user's parts expect from plainReason, setVolumeLabel, the
// formatter and eject whenever polkit says no; the format and eject box texts below embed the same
// words, so a change to the wording must be made in both places.
const QString kRefusedText = QStringLiteral("The system did not allow this.");

// One file system under test: the image kind to build, its type name as probeBlockDevice reports
// it, and the label the image is made with.
struct Kind {
    LoopImage::Kind kind;
    const char* type;
    const char* label;
    const char* other;  // what it is formatted to
};
// The two entries format to each other's type. After the desktop user's run, an ext4 image must
// therefore probe as exfat and an exFAT one as ext4, both labelled FORMATTED.
const Kind kKinds[] = {{LoopImage::Kind::Ext4, "ext4", "KV EXT4", "exfat"},
                       {LoopImage::Kind::Exfat, "exfat", "KV EXFAT", "ext4"}};

// An image the service knows, not mounted. An ext4 one belongs to the desktop user, as
// a stick the user formatted on the desktop does; exFAT has no owner of its own.
struct Stick {
    // For ext4, mke2fs's -E root_owner option gives the root directory to the desktop user for
    // both owner and group. For example, uid 1001 yields root_owner=1001:1001. exFAT gets no extra
    // options.
    explicit Stick(const Kind& k)
        : img(k.kind, QString::fromLatin1(k.label), 64, false,
              k.kind == LoopImage::Kind::Ext4
                  ? QStringList{QStringLiteral("-E"), QStringLiteral("root_owner=%1:%1").arg(kDesktop.uid)}
                  : QStringList{})
    {
        // block stays empty when the image did not attach or the service did not take it, and the
        // root tests assert it is non-empty before running any user part. Only the file name is
        // kept, so /dev/loop3 becomes loop3; the user parts prepend /dev/ or hand the bare name to
        // UDisksClient.
        if (img.attached() && realdisk::Service::announce(img.device()))
            block = QFileInfo(img.device()).fileName();
    }
    // The only way facts reach the user's process: block, label, type and target type travel as
    // environment variables, which stickEnv reads on the other side. The environment starts empty
    // rather than as a copy of root's.
    QProcessEnvironment env(const Kind& k) const
    {
        QProcessEnvironment e;
        e.insert(QStringLiteral("KV_STICK_BLOCK"), block);
        e.insert(QStringLiteral("KV_STICK_LABEL"), QString::fromLatin1(k.label));
        e.insert(QStringLiteral("KV_STICK_TYPE"), QString::fromLatin1(k.type));
        e.insert(QStringLiteral("KV_STICK_OTHER"), QString::fromLatin1(k.other));
        return e;
    }
    LoopImage img;
    QString block;
};

QString stickEnv(const char* key)
{
    // Empty when the variable is unset, so the user parts only make sense when started by runAs
    // with an environment from Stick::env or the root test.
    return qEnvironmentVariable(key);
}

QString letterOf(LinuxVolumes& v, const QString& mountPoint)
{
    // Refreshing first lets a mount the service made a moment ago be seen. Only the first three
    // characters, the drive root, are kept; the wizard test asserts that its own root is exactly
    // that long.
    v.refresh();
    return v.toLetter(mountPoint).left(3);
}

uid_t ownerOf(const QString& path)
{
    struct stat st {};
    // A failed stat gives uid_t(-1), which no real user has, so a missing file fails the owner
    // checks instead of matching.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

// The user parts are DISABLED_ and reached through runAs. In the root process this macro skips
// them, so they never run with root's rights, which would bypass polkit.
#define KV_REQUIRE_ORDINARY_USER()                                                                                     \
    do {                                                                                                               \
        if (::geteuid() == 0)                                                                                          \
            GTEST_SKIP() << "runs only in the ordinary user's process";                                                \
    } while (0)

// ---- the ordinary users' parts ------------------------------------------------------------

TEST(DISABLED_DesktopUser, MountsAndReadsTheLabelThroughTheService)
{
    KV_REQUIRE_ORDINARY_USER();
    const QString block = stickEnv("KV_STICK_BLOCK"), label = stickEnv("KV_STICK_LABEL");
    UDisksClient ud;
    QString mountPoint;
    UDisksClient::Error e;
    ASSERT_TRUE(ud.mount(block, &mountPoint, &e)) << e.name.toStdString() << " " << e.message.toStdString();
    // The service names the mount point after the file system label, so the label chosen when the
    // image was made appears in the path.
    EXPECT_EQ(mountPoint, QStringLiteral("/media/kvdesk/") + label);
    // The device itself is closed to this user: the name has to come from the service.
    ProbedFs p;
    // The device node cannot be read by this user, so a direct probe must fail. That means the
    // label checked below can only have come from the service through LinuxVolumes.
    EXPECT_FALSE(probeBlockDevice(QStringLiteral("/dev/") + block, &p));
    LinuxVolumes v;
    ASSERT_NE(v.udisks(), nullptr);
    FakeDialogs dialogs;
    const QString root = letterOf(v, mountPoint);
    ASSERT_EQ(v.driveType(root), Volumes::Removable) << root.toStdString();
    EXPECT_EQ(Module2(v, dialogs).GetDriveName(root), label);
}

TEST(DISABLED_DesktopUser, DownloadsAndUploadsThroughTheWizards)
{
    KV_REQUIRE_ORDINARY_USER();
    const QString label = stickEnv("KV_STICK_LABEL");
    const QString mountPoint = QStringLiteral("/media/kvdesk/") + label;
    const QString home = QDir::homePath();
    // One large file (3 << 20 = 3,145,728 bytes), a middle one of 200000 bytes, and a five-byte
    // text file. Each is compared byte for byte after the trip to the stick and back.
    const QList<QPair<QString, QByteArray>> songs = {{QStringLiteral("one.mp3"), randomBytes(3 << 20)},
                                                     {QStringLiteral("two.ogg"), randomBytes(200000)},
                                                     {QStringLiteral("notes.txt"), QByteArray("hello")}};
    QDir().mkpath(home + QStringLiteral("/music"));
    QStringList sources;
    for (const auto& [name, data] : songs) {
        ASSERT_TRUE(writeWhole(home + QStringLiteral("/music/") + name, data));
        sources << home + QStringLiteral("/music/") + name;
    }

    RealProgram prog;
    const QString root = prog.letterOf(mountPoint);
    ASSERT_EQ(root.size(), 3);
    // downloadToReview drives the download wizard up to its review page, with destination folder
    // "My Music" on the chosen drive.
    QPointer<Form1> down = downloadToReview<Form1>(prog, root, mountPoint, QStringLiteral("My Music"), sources);
    ASSERT_TRUE(down);
    EXPECT_EQ(textOf(down, "Label3"), QStringLiteral("Drive Selected: %1 (%2)").arg(label, root));
    EXPECT_EQ(textOf(down, "Label16"), QStringLiteral("Name: ") + label);
    // Command23 starts the copy. The QPointer is checked again because it becomes null if pressing
    // deleted the form.
    press(down, "Command23");
    ASSERT_TRUE(down);
    EXPECT_EQ(textOf(down, "Label23"), QStringLiteral("File copy complete!"));
    const QString onStick = mountPoint + QStringLiteral("/My Music/");
    for (const auto& [name, data] : songs) {
        EXPECT_TRUE(readWhole(onStick + name) == data) << name.toStdString();
        // Each file must belong to this user, not root, because the service mounted the file
        // system on this user's behalf.
        EXPECT_EQ(ownerOf(onStick + name), getuid()) << name.toStdString();
    }
    EXPECT_EQ(ownerOf(onStick), getuid());
    press(down, "Command9");
    flushDeletes();

    const QString back = home + QStringLiteral("/uploaded");
    QDir().mkpath(back);
    // The upload wizard is opened from the program's menu on the same drive root that the download
    // used.
    QPointer<Form3> up = prog.openFromMenu<Form3>("TransPicBox2", QStringLiteral("Form3"));
    ASSERT_TRUE(up);
    ASSERT_TRUE(RealProgram::chooseDrive(up, root));
    press(up, "Command3");
    // Each scripted answer is queued before the press that asks for it: the folder before
    // Command5, the file list before Command16.
    prog.dialogs.expectBrowseFolder(back);
    press(up, "Command5");
    press(up, "Command7");
    // Command7 must have moved the wizard to Frame3, the page where the files are chosen;
    // Command13 then leads to Frame4.
    ASSERT_EQ(pageOf(up.data()), QStringLiteral("Frame3"));
    QStringList fromStick;
    for (const auto& song : songs)
        fromStick << onStick + song.first;
    prog.dialogs.expectOpenFiles(fromStick);
    press(up, "Command16");
    press(up, "Command13");
    ASSERT_EQ(pageOf(up.data()), QStringLiteral("Frame4"));
    press(up, "Command23");
    ASSERT_TRUE(up);
    EXPECT_EQ(textOf(up, "Label23"), QStringLiteral("File copy complete!"));
    for (const auto& [name, data] : songs) {
        EXPECT_TRUE(readWhole(back + QLatin1Char('/') + name) == data) << name.toStdString();
        EXPECT_EQ(ownerOf(back + QLatin1Char('/') + name), getuid()) << name.toStdString();
    }
    press(up, "Command10");
    flushDeletes();
    prog.dialogs.verifyAllUsed();
}

TEST(DISABLED_DesktopUser, RenamesFormatsAndEjects)
{
    KV_REQUIRE_ORDINARY_USER();
    const QString other = stickEnv("KV_STICK_OTHER");
    LinuxVolumes v;
    FakeDialogs dialogs;  // any box fails the test: none is scripted
    Module2 m(v, dialogs);
    const QString root = letterOf(v, QStringLiteral("/media/kvdesk/") + stickEnv("KV_STICK_LABEL"));
    ASSERT_EQ(v.driveType(root), Volumes::Removable) << root.toStdString();

    m.SetDriveName(root, QStringLiteral("RENAMED"));
    EXPECT_EQ(m.GetDriveName(root), QStringLiteral("RENAMED"));
    EXPECT_EQ(v.driveType(root), Volumes::Removable);

    LinuxFormatter f(v);
    QString why;
    // The formatter must succeed through the service and leave the drive known by the same root
    // with the new label. why carries the reason for printing if it does not.
    ASSERT_TRUE(f.format(root, {other, QStringLiteral("FORMATTED"), true}, &why)) << why.toStdString();
    EXPECT_EQ(m.GetDriveName(root), QStringLiteral("FORMATTED"));
    ASSERT_EQ(v.driveType(root), Volumes::Removable);
    // The new file system is the user's: the service hands it over.
    const QString fresh = v.toNative(root + QStringLiteral("fresh.txt"));
    ASSERT_TRUE(writeWhole(fresh, "x")) << fresh.toStdString();
    EXPECT_EQ(ownerOf(fresh), getuid());

    // ejectWork returns a callable. Calling it at once runs the eject here and yields its outcome,
    // the label it reports, and any reason.
    const Volumes::EjectResult r = v.ejectWork(root)();
    EXPECT_EQ(r.outcome, Volumes::EjectResult::Ejected) << r.why.toStdString();
    EXPECT_EQ(r.label, QStringLiteral("FORMATTED"));
    // waitFor polls until the root no longer resolves to a mounted drive, since the volume list
    // can lag behind the eject.
    EXPECT_TRUE(waitFor([&] { return v.driveType(root) == Volumes::NoRootDir; }));
}

// Each refusal comes at once: nobody is there to answer a password prompt.
template <typename Step>
void within(int ms, Step step)
{
    // Measures wall time around the step only. EXPECT_LT is strict, so a step taking exactly ms
    // milliseconds (5000 for the plain calls) already fails.
    QElapsedTimer t;
    t.start();
    step();
    EXPECT_LT(t.elapsed(), ms);
}

TEST(DISABLED_RefusedUser, CannotMount)
{
    KV_REQUIRE_ORDINARY_USER();
    UDisksClient ud;
    UDisksClient::Error e;
    // A null mount-point pointer is passed since nothing is expected back. The call must return
    // false within five seconds.
    within(5000, [&] { EXPECT_FALSE(ud.mount(stickEnv("KV_STICK_BLOCK"), nullptr, &e)); });
    EXPECT_TRUE(UDisksClient::refused(e)) << e.name.toStdString();
    // A refusal must turn into kRefusedText no matter what the second argument supplies.
    EXPECT_EQ(plainReason(e, QStringLiteral("other")), kRefusedText);
}

TEST(DISABLED_RefusedUser, IsToldPlainlyThatTheSystemDidNotAllowIt)
{
    KV_REQUIRE_ORDINARY_USER();
    const QString label = stickEnv("KV_STICK_LABEL");
    LinuxVolumes v;
    ASSERT_NE(v.udisks(), nullptr);
    FakeDialogs dialogs;
    Module2 m(v, dialogs);
    // This part runs after the desktop user's part has mounted the stick, so the refused user
    // finds it mounted in the desktop user's media folder.
    const QString root = letterOf(v, QStringLiteral("/media/kvdesk/") + label);
    ASSERT_EQ(v.driveType(root), Volumes::Removable) << root.toStdString();
    EXPECT_EQ(m.GetDriveName(root), label);

    // Renaming must end in exactly this error box. allUsed below confirms it was shown.
    dialogs.expectMessage(QStringLiteral("Name not set!"), QStringLiteral("Error!"), Icon::Critical, Buttons::Ok,
                          Answer::Ok);
    within(10000, [&] { m.SetDriveName(root, QStringLiteral("NOPE")); });
    EXPECT_TRUE(dialogs.allUsed());
    QString why;
    // The same refusal through the lower-level call, where the reason must be the plain sentence
    // rather than the service's error name.
    within(10000, [&] { EXPECT_FALSE(v.setVolumeLabel(root, QStringLiteral("NOPE"), &why)); });
    EXPECT_EQ(why, kRefusedText);

    LinuxFormatter f(v);
    why.clear();
    within(10000, [&] { EXPECT_FALSE(f.format(root, {QStringLiteral("exfat"), QStringLiteral("NOPE"), true}, &why)); });
    EXPECT_EQ(why, kRefusedText);

    // The service's own calls, each refused by polkit at once.
    UDisksClient ud;
    const QString block = stickEnv("KV_STICK_BLOCK");
    // Raw service calls, each paired with the name printed when its check fails.
    const std::pair<const char*, std::function<bool(UDisksClient::Error*)>> calls[] = {
        {"Filesystem.SetLabel", [&](UDisksClient::Error* e) { return ud.setLabel(block, QStringLiteral("NOPE"), e); }},
        {"Filesystem.Unmount", [&](UDisksClient::Error* e) { return ud.unmount(block, e); }},
        {"Block.Format", [&](UDisksClient::Error* e) { return ud.format(block, QStringLiteral("ext4"), {}, e); }},
    };
    for (const auto& [name, call] : calls) {
        // A mounted exFAT drive is not relabelled by the service at all, before anyone is asked.
        if (name == std::string("Filesystem.SetLabel") && stickEnv("KV_STICK_TYPE") == QLatin1String("exfat"))
            continue;
        UDisksClient::Error e;
        // Each call must fail quickly, and its error must be recognised as a polkit refusal rather
        // than some other failure.
        within(5000, [&] { EXPECT_FALSE(call(&e)) << name; });
        EXPECT_TRUE(UDisksClient::refused(e)) << name << ": " << e.name.toStdString();
    }

    Volumes::EjectResult r;
    // The eject must fail with the plain reason and change nothing: label and removable drive stay
    // as the desktop user left them.
    within(10000, [&] { r = v.ejectWork(root)(); });
    EXPECT_EQ(r.outcome, Volumes::EjectResult::Failed);
    EXPECT_EQ(r.why, kRefusedText);
    EXPECT_EQ(m.GetDriveName(root), label);
    EXPECT_EQ(v.driveType(root), Volumes::Removable);
}

// Scripted boxes, each also shown as the program shows it and photographed into
// KORVANE_SHOTS (when set) before it is closed.
class PhotographedDialogs : public FakeDialogs {
public:
    Answer message(QWidget* owner, const QString& text, const QString& title, Icon icon, Buttons buttons) override
    {
        // The scripted answer is taken first, so expected texts are still checked and the test's
        // outcome never depends on the real box.
        const Answer a = FakeDialogs::message(owner, text, title, icon, buttons);
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (folder.isEmpty())
            return a;
        // Named by the order and the box's title: "2-format.png".
        const QString word =
            title.section(QLatin1Char(' '), 0, 0).toLower().remove(QRegularExpression(QStringLiteral("[^a-z]")));
        const QString file = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(++shots_).arg(word));
        // Armed before the real box is shown, so it fires while that box is up. If no modal dialog
        // is active by then, nothing is grabbed or closed.
        QTimer::singleShot(300, [file] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                EXPECT_TRUE(box->grab().save(file)) << file.toStdString();
                box->done(0);
            }
        });
        // The real Qt box is shown only for the picture; its own answer is ignored in favour of
        // the scripted one.
        QtDialogs().message(owner, text, title, icon, buttons);
        return a;
    }

private:
    // Numbers the pictures in the order the boxes appear within one instance.
    int shots_ = 0;
};

TEST(DISABLED_RefusedUser, TheWindowsSayItInTheirBoxes)
{
    KV_REQUIRE_ORDINARY_USER();
    const QString label = stickEnv("KV_STICK_LABEL");
    FakePlatform fakes;
    PhotographedDialogs dialogs;
    LinuxVolumes v;
    LinuxFormatter formatter(v);
    LinuxFileCopier copier;
    // Real Linux parts are plugged into the fake platform, so the windows reach the disk service
    // while dialogs stay scripted.
    fakes.platform.volumes = &v;
    fakes.platform.formatter = &formatter;
    fakes.platform.dialogs = &dialogs;
    fakes.platform.fileCopier = &copier;
    const AppContext ctx{&fakes.platform};
    const QString root = letterOf(v, QStringLiteral("/media/kvdesk/") + label);
    ASSERT_EQ(v.driveType(root), Volumes::Removable) << root.toStdString();

    dialogs.expectMessage(QStringLiteral("Name not set!"), QStringLiteral("Error!"), Icon::Critical, Buttons::Ok,
                          Answer::Ok);
    // The rename box comes first and takes shot number one.
    Module2(v, dialogs).SetDriveName(root, QStringLiteral("NOPE"));

    {
        // Scoped, so the format window is gone before the eject starts.
        FormatDialog format(ctx, root, nullptr);
        format.show();
        const QString title = QStringLiteral("Format ") + root;
        // The confirmation is answered Yes and only then does the failure box appear, so the two
        // messages must be queued in this order.
        dialogs.expectMessage(QStringLiteral("Every file on drive ") + root
                                  + QStringLiteral(" will be erased. Format the drive now?"),
                              title, Icon::Question, Buttons::YesNo, Answer::Yes);
        dialogs.expectMessage(QStringLiteral("Drive ") + root
                                  + QStringLiteral(" could not be formatted: The system did not allow this."),
                              title, Icon::Critical, Buttons::Ok, Answer::Ok);
        format.start();
        // After the refusal the dialog must report that nothing was formatted.
        EXPECT_FALSE(format.formatted());
    }

    DriveEjector eject(ctx, nullptr);
    // The eject runs asynchronously. Its outcome arrives as the first argument of finished, which
    // is waited on for up to twenty seconds.
    QSignalSpy finished(&eject, &DriveEjector::finished);
    dialogs.expectMessage(
        QStringLiteral("Drive %1 (%2) could not be ejected. The system did not allow this.").arg(root, label),
        QStringLiteral("Eject Drive"), Icon::Critical, Buttons::Ok, Answer::Ok);
    eject.eject(root);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(finished.first().first().toBool(), false);
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(v.driveType(root), Volumes::Removable);
}

// Sticks mounted by root where the desktop shows them; no disk service is asked.
TEST(DISABLED_UserWithoutService, SeesTheLabelWhereTheFileSystemTellsItAndCannotEjectOthersMounts)
{
    KV_REQUIRE_ORDINARY_USER();
    LinuxVolumes::Config c;
    // With the service switched off, labels and ejects depend only on what this process can see
    // and do itself.
    c.useUDisks = false;
    LinuxVolumes v(c);
    FakeDialogs dialogs;
    Module2 m(v, dialogs);
    struct Row {
        const char* mountPointKey;
        const char* label;  // what the user sees
        const char* why;  // what eject says
    } rows[] = {
        {"KV_EXT4_MOUNT", "KV EXT4", "The system did not allow this."},
        // exFAT runs in a FUSE driver, which tells no label: blank, as for a failed query.
        {"KV_EXFAT_MOUNT", "",
         "The drive was not mounted by you, and no disk service is running that could unmount it for you."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mountPointKey);
        // Root mounted these images for the test, so each must still appear as a removable drive
        // to this user.
        const QString root = letterOf(v, stickEnv(r.mountPointKey));
        ASSERT_EQ(v.driveType(root), Volumes::Removable) << root.toStdString();
        EXPECT_EQ(m.GetDriveName(root), QString::fromLatin1(r.label));
        // Neither eject may succeed. The reason differs by file system, and both mounts must
        // remain.
        const Volumes::EjectResult e = v.ejectWork(root)();
        EXPECT_EQ(e.outcome, Volumes::EjectResult::Failed);
        EXPECT_EQ(e.why, QString::fromLatin1(r.why));
        EXPECT_EQ(v.driveType(root), Volumes::Removable);
    }
}

// ---- as root: the sticks, the services, and what the users' parts left ---------------------

// Pictures of the refusals for a person to look at, when KORVANE_SHOTS names a folder:
// taken by the user into a folder of the user's, then moved there.
QProcessEnvironment withShots(QProcessEnvironment env, const Kind& k)
{
    // Without a folder the environment is returned unchanged, and collectShots then finds nothing
    // to collect.
    const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
    if (folder.isEmpty())
        return env;
    // Static, so it outlives each call until the pictures are copied out, and both kinds share one
    // parent. Parent and subfolder are given to the refused user because that user's process
    // writes the pictures.
    static QTemporaryDir userShots;
    const QString sub = userShots.filePath(QString::fromLatin1(k.type));
    QDir().mkpath(sub);
    ::chown(QFile::encodeName(userShots.path()).constData(), kRefused.uid, kRefused.uid);
    ::chown(QFile::encodeName(sub).constData(), kRefused.uid, kRefused.uid);
    // The child writes into the per-kind subfolder, while KV_SHOTS_OUT carries the folder the
    // pictures finally go to.
    env.insert(QStringLiteral("KORVANE_SHOTS"), sub);
    env.insert(QStringLiteral("KV_SHOTS_OUT"), folder);
    return env;
}

void collectShots(const QProcessEnvironment& env, const Kind& k)
{
    const QString from = env.value(QStringLiteral("KORVANE_SHOTS"));
    if (from.isEmpty())
        return;
    // Each picture is copied with the kind as a prefix, for example ext4-1-error.png. The old copy
    // is removed first because QFile::copy does not overwrite.
    for (const QString& f : QDir(from).entryList(QDir::Files)) {
        const QString to =
            QDir(env.value(QStringLiteral("KV_SHOTS_OUT"))).filePath(QStringLiteral("%1-%2").arg(QLatin1String(k.type), f));
        QFile::remove(to);
        QFile::copy(QDir(from).filePath(f), to);
    }
}

// Runs the named part as the given user, prints that process's output under a header, and expects
// it to pass. EXPECT keeps the remaining parts running after a failure.
#define EXPECT_USER_PART(user, test, env)                                                                              \
    do {                                                                                                               \
        const desktopuser::UserRun run_ = desktopuser::runAs(user, QStringLiteral(test), env);                         \
        std::cout << "---- as " << user.name << ":\n" << run_.output.toStdString() << std::endl;                       \
        EXPECT_TRUE(run_.passed);                                                                                      \
    } while (0)

TEST(OrdinaryUser, MountsCopiesRenamesFormatsAndEjectsThroughTheDiskServiceAsTheUser)
{
    KV_REQUIRE_REAL_DISK_SERVICE();
    // A fresh stick per kind. The three parts depend on order: the first leaves the stick mounted,
    // the wizards copy through that mount, and the last formats and ejects it.
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.type);
        Stick s(k);
        ASSERT_FALSE(s.block.isEmpty());
        EXPECT_USER_PART(kDesktop, "DISABLED_DesktopUser.MountsAndReadsTheLabelThroughTheService", s.env(k));
        EXPECT_USER_PART(kDesktop, "DISABLED_DesktopUser.DownloadsAndUploadsThroughTheWizards", s.env(k));
        EXPECT_USER_PART(kDesktop, "DISABLED_DesktopUser.RenamesFormatsAndEjects", s.env(k));
        // Mounted for the user by the service, as the user: not for root.
        EXPECT_TRUE(
            realdisk::Service::log().contains(QStringLiteral("Mounted %1 at /media/kvdesk/%2 on behalf of uid %3")
                                                  .arg(s.img.device(), QString::fromLatin1(k.label))
                                                  .arg(kDesktop.uid)))
            << realdisk::Service::log().toStdString();
        // And polkit decided: mounting, renaming and formatting a loop device (a system device).
        const QString asked = desktopuser::Polkit::instance->log();
        for (const char* action : {"filesystem-mount-system", "modify-device-system"})
            EXPECT_TRUE(asked.contains(QStringLiteral("asked: org.freedesktop.udisks2.%1 for kvdesk").arg(action)))
                << action << "\n"
                << asked.toStdString();
        // The last part ejected the stick. It must now be unmounted, hold the other file system
        // type, and carry the label FORMATTED.
        EXPECT_TRUE(s.img.mountsOfDevice().isEmpty());
        ProbedFs p;
        ASSERT_TRUE(probeBlockDevice(s.img.device(), &p));
        EXPECT_EQ(p.type, QString::fromLatin1(k.other));
        EXPECT_EQ(p.label, QStringLiteral("FORMATTED"));
    }
}

TEST(OrdinaryUser, WithoutTheRightsEachStepSaysPlainlyThatTheSystemDidNotAllowIt)
{
    KV_REQUIRE_REAL_DISK_SERVICE();
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.type);
        Stick s(k);
        ASSERT_FALSE(s.block.isEmpty());
        // The refused user tries first, while the stick is unmounted; the desktop user then mounts
        // it for the refused parts that follow.
        EXPECT_USER_PART(kRefused, "DISABLED_RefusedUser.CannotMount", s.env(k));
        EXPECT_TRUE(s.img.mountsOfDevice().isEmpty());
        EXPECT_USER_PART(kDesktop, "DISABLED_DesktopUser.MountsAndReadsTheLabelThroughTheService", s.env(k));
        EXPECT_USER_PART(kRefused, "DISABLED_RefusedUser.IsToldPlainlyThatTheSystemDidNotAllowIt", s.env(k));
        // The same environment, with the picture folders added only when pictures are wanted.
        const QProcessEnvironment shots = withShots(s.env(k), k);
        EXPECT_USER_PART(kRefused, "DISABLED_RefusedUser.TheWindowsSayItInTheirBoxes", shots);
        collectShots(shots, k);
        // Every refusal must have left the stick mounted at the desktop user's mount point, with
        // its original type and label.
        EXPECT_EQ(s.img.mountsOfDevice(), QStringList{QStringLiteral("/media/kvdesk/") + QLatin1String(k.label)});
        ProbedFs p;
        ASSERT_TRUE(probeBlockDevice(s.img.device(), &p));
        EXPECT_EQ(p.type, QString::fromLatin1(k.type));
        EXPECT_EQ(p.label, QString::fromLatin1(k.label));
    }
}

TEST(OrdinaryUser, WithoutADiskServiceTheLabelComesFromTheFileSystemWhereItCan)
{
    // The service is not asked; its start makes the users.
    KV_REQUIRE_REAL_DISK_SERVICE();
    // Both images are mounted by root directly, so no service ever owns these mounts.
    LoopImage ext4(LoopImage::Kind::Ext4, QStringLiteral("KV EXT4"));
    LoopImage exfat(LoopImage::Kind::Exfat, QStringLiteral("KV EXFAT"));
    ASSERT_TRUE(ext4.mount(QStringLiteral("kvext4")));
    ASSERT_TRUE(exfat.mount(QStringLiteral("kvexfat")));
    // udev's by-label links would tell every label; a machine without the service may
    // have no udev either. Hidden in this program's mount namespace only.
    QTemporaryDir noLinks;
    // hidden stays false when there is no /dev/disk or the bind mount fails. The test then still
    // runs, just without the links hidden.
    const bool hidden =
        QFileInfo(QStringLiteral("/dev/disk")).isDir()
        && ::mount(QFile::encodeName(noLinks.path()).constData(), "/dev/disk", nullptr, MS_BIND, nullptr) == 0;
    // The guard unmounts only what was bind-mounted, however the test leaves this scope.
    const auto unhide = qScopeGuard([&] {
        if (hidden)
            ::umount2("/dev/disk", 0);
    });
    QProcessEnvironment env;
    env.insert(QStringLiteral("KV_EXT4_MOUNT"), ext4.mountPoint());
    env.insert(QStringLiteral("KV_EXFAT_MOUNT"), exfat.mountPoint());
    EXPECT_USER_PART(kDesktop,
                     "DISABLED_UserWithoutService.SeesTheLabelWhereTheFileSystemTellsItAndCannotEjectOthersMounts", env);
    // The user's failed ejects must have left both of root's mounts in place.
    EXPECT_TRUE(isMounted(ext4.mountPoint()));
    EXPECT_TRUE(isMounted(exfat.mountPoint()));
}

}  // namespace

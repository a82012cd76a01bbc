// The upload wizard end to end on a real exFAT stick that this test makes and removes.
#include "support/pagefixture.h"
#include "support/loopimage.h"
#include "platform/linux/copier/filecopier_linux.h"
#include "platform/linux/volumes/linuxvolumes.h"
#include "upload/form3_ui.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

// Random content makes a copy that cuts, reorders or zeroes data show up as a mismatch; 3 << 20 is
// 3145728 bytes.
QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

}  // namespace

TEST(RealUpload, ThreeFilesFromTheStickLandWholeInARememberedFolder)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVUPLOAD"));
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-upload")));

    // Covers a nested folder, a name with a comma and spaces two levels down, and a four-byte text
    // file; each must land flat in the destination under its base name.
    const struct {
        QString name;
        QByteArray data;
    } files[] = {
        {QStringLiteral("Music/one.mp3"), randomBytes(3 << 20)},
        {QStringLiteral("Music/Live/two, live.mp3"), randomBytes(300000)},
        {QStringLiteral("three.txt"), QByteArray("5 b\n")},
    };
    QStringList sources;
    for (const auto& f : files) {
        const QString p = img.mountPoint() + QLatin1Char('/') + f.name;
        // QFile makes no parent folders, so Music and Music/Live are created first.
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile out(p);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.data);
        out.close();
        sources << p;
    }

    LinuxVolumes::Config config;
    config.useUDisks = false;
    LinuxVolumes volumes(config);
    // The mount may show up late; wait until its mount point maps to a bare three-character root
    // such as "E:\", which the drive-type check then uses.
    ASSERT_TRUE(waitFor([&] { return volumes.toLetter(img.mountPoint()).size() == 3; }));
    const QString stickRoot = volumes.toLetter(img.mountPoint());
    ASSERT_EQ(volumes.driveType(stickRoot), Volumes::Removable);

    QTemporaryDir destination(QStringLiteral("/var/tmp/korvane-upload-XXXXXX"));
    QTemporaryDir program;
    QDir().mkpath(program.path() + QStringLiteral("/Data"));
    // The destination must map to a letter path, since that form is what Path.ini records.
    const QString destLetter = volumes.toLetter(destination.path());
    ASSERT_FALSE(destLetter.isEmpty());

    LinuxFileCopier copier;
    FakePlatform fp(program.path());
    fp.platform.volumes = &volumes;
    fp.platform.fileCopier = &copier;
    FakeMainLink main;
    FakeWaitLink wait;
    const AppContext ctx{&fp.platform, &main, &wait};

    // Each opening builds a fresh Form3, selects the stick's root in combo IM and presses
    // Command3, which must lead to page Frame2; the QPointer becomes null if the form deletes
    // itself.
    auto openOnStick = [&] {
        QPointer<Form3> form = new Form3(ctx);
        form->show();
        form->showcontrol();
        // Other removable drives may be plugged in: pick ours.
        auto* im = form->findChild<QComboBox*>(QStringLiteral("IM"));
        const int at = im->findText(stickRoot);
        EXPECT_GE(at, 0) << stickRoot.toStdString();
        im->setCurrentIndex(at);
        form->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
        EXPECT_EQ(form->currentPage()->objectName(), QStringLiteral("Frame2"));
        return form;
    };
    auto text = [](QWidget* form, const char* name) { return form->findChild<QLabel*>(QLatin1String(name))->text(); };
    auto click = [](QWidget* form, const char* name) { form->findChild<QPushButton*>(QLatin1String(name))->click(); };

    QPointer<Form3> form = openOnStick();
    ASSERT_TRUE(form);
    EXPECT_EQ(text(form, "Label6"), QStringLiteral("Destination: "));
    // The folder browse is scripted before Command5 opens it; Command7 then confirms and moves to
    // Frame3.
    fp.dialogs.expectBrowseFolder(destination.path());
    click(form, "Command5");
    click(form, "Command7");
    ASSERT_EQ(form->currentPage()->objectName(), QStringLiteral("Frame3"));
    // The confirmed folder is saved as its letter path plus a backslash, followed by CRLF.
    const QString remembered = destLetter + QLatin1Char('\\');
    EXPECT_EQ(readWhole(program.path() + QStringLiteral("/Data/Path.ini")), remembered.toUtf8() + "\r\n");

    fp.dialogs.expectOpenFiles(sources);
    click(form, "Command16");
    // The open-files dialog must start in the stick's native path, which is its mount point.
    EXPECT_EQ(fp.dialogs.fileRequests.first().initialPath, volumes.toNative(stickRoot));
    click(form, "Command13");
    ASSERT_EQ(form->currentPage()->objectName(), QStringLiteral("Frame4"));
    // The copy runs to its end within the click; the form must still exist to show the result.
    click(form, "Command23");
    ASSERT_TRUE(form);
    EXPECT_EQ(text(form, "Label23"), QStringLiteral("File copy complete!"));

    for (const auto& f : files) {
        const QString copied = destination.path() + QLatin1Char('/') + QFileInfo(f.name).fileName();
        EXPECT_EQ(readWhole(copied), f.data) << copied.toStdString();
    }
    // Exactly three entries, so any extra file written during the copy fails this.
    EXPECT_EQ(filesIn(destination.path()).size(), 3) << "no probe or temporary file left behind";

    click(form, "Command10");
    // Lets the form's deferred deletion run, after which the QPointer reads null.
    flushDeletes();
    EXPECT_TRUE(form.isNull());

    // The next upload starts from the folder confirmed last time.
    form = openOnStick();
    ASSERT_TRUE(form);
    EXPECT_EQ(text(form, "Label6"), QStringLiteral("Destination: ") + remembered);
    // No way out is scripted for this second opening, so the form is deleted directly;
    // verifyAllUsed then checks every scripted dialog was consumed.
    delete form.data();
    fp.dialogs.verifyAllUsed();
}

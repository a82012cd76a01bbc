// Awkward file names through the whole download onto exFAT and ext4 sticks.
#include "app/showntext.h"
#include "download/form1_ui.h"
#include "e2efixture.h"
#include "support/texts.h"

namespace {

// One case of the run: a label for failure messages, the name written on the computer, and the
// name expected on an exFAT stick.
struct Name {
    const char* what;
    QString name;
    QString onExfat;  // the name exFAT stores it under; ext4 takes every one as it is
};

// The long name is 83 copies of U+266B, three bytes each in UTF-8, plus "xx.mp3": 249 + 6 = 255
// bytes. "a:b.mp3" comes before "a_b.mp3", and the clash between their names is settled by
// numbering. Ten of the fifteen names differ on exFAT.
QList<Name> awkwardNames()
{
    // 255 bytes in UTF-8, the longest name ext4 takes.
    const QString longName = QString(83, QChar(0x266B)) + QStringLiteral("xx.mp3");
    auto same = [](const char* what, const QString& n) { return Name{what, n, n}; };
    return {
        same("spaces", QStringLiteral("  my song  .mp3")),
        same("unicode", QStringLiteral("Björk – Jóga 日本語 🎵.mp3")),
        same("leading dot", QStringLiteral(".hidden.mp3")),
        same("255 bytes", longName),
        // Its safe name is the next file's own: it is numbered instead.
        {"colon", QStringLiteral("a:b.mp3"), QStringLiteral("a_b (2).mp3")},
        same("the colon's safe name", QStringLiteral("a_b.mp3")),
        {"question mark", QStringLiteral("what?.mp3"), QStringLiteral("what_.mp3")},
        {"star", QStringLiteral("star*.mp3"), QStringLiteral("star_.mp3")},
        {"quotes", QStringLiteral("\"q\".mp3"), QStringLiteral("_q_.mp3")},
        {"pipe", QStringLiteral("p|q.mp3"), QStringLiteral("p_q.mp3")},
        {"angles", QStringLiteral("lt<gt>.mp3"), QStringLiteral("lt_gt_.mp3")},
        {"star and pipe", QStringLiteral("x*y|z.mp3"), QStringLiteral("x_y_z.mp3")},
        {"quotes and angles", QStringLiteral("\"<q>\".mp3"), QStringLiteral("__q__.mp3")},
        {"trailing dot and blank", QStringLiteral("trail. "), QStringLiteral("trail")},
        {"control character", QStringLiteral("bell\a.mp3"), QStringLiteral("bell_.mp3")},
    };
}

// Copies every awkward name onto a fresh stick of the given kind. The exfat flag decides whether
// the onExfat names and the rename box are expected.
void copyAwkwardNames(LoopImage::Kind kind, const char* label, bool exfat)
{
    LoopImage img(kind, QLatin1String(label), 32);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-names")));
    QTemporaryDir pc(QStringLiteral("/var/tmp/korvane-e2e-names-XXXXXX"));
    const QList<Name> names = awkwardNames();
    // Index 3 must be the long name, which guards the list's order as well as the name's length.
    ASSERT_EQ(names[3].name.toUtf8().size(), 255);
    QStringList sources, expectedOnStick, renamedLines;
    QList<QByteArray> data;
    RealProgram prog;
    for (const Name& n : names) {
        const QString path = pc.filePath(n.name);
        // Sizes grow by 333 bytes per file, from 1000 for the first to 5662 for the fifteenth. Two
        // files copied under each other's names would then not compare equal.
        data << randomBytes(1000 + int(data.size()) * 333);
        ASSERT_TRUE(writeWhole(path, data.last())) << n.what;
        sources << path;
        const QString stored = exfat ? n.onExfat : n.name;
        expectedOnStick << QStringLiteral("Music/") + stored;
        // Only names stored differently get a line: the source path as the program shows it, then
        // " as ", then the stored name.
        if (stored != n.name)
            renamedLines << shownText(prog.volumes->toLetter(path)) + QStringLiteral(" as ") + stored;
    }
    const QStringList computerBefore = treeOf(pc.path());
    const QString root = prog.letterOf(img.mountPoint());
    ASSERT_EQ(root.size(), 3);
    QPointer<Form1> form = downloadToReview<Form1>(prog, root, img.mountPoint(), QStringLiteral("Music"), sources);
    ASSERT_TRUE(form);
    EXPECT_EQ(textOf(form, "Label17"), QStringLiteral("Number of files to copy: ") + QString::number(names.size()));

    if (exfat) {
        // The ten renamed on exFAT are: colon, question mark, star, quotes, pipe, angles, star and
        // pipe, quotes and angles, trailing dot and blank, and control character.
        ASSERT_EQ(renamedLines.size(), 10);
        const QString head =
            QStringLiteral("10 files were copied under other names, as the drive does not allow their own:");
        // The box shows the head, the first five lines and "(and 5 more)", and its details give
        // all ten. The title is left empty.
        prog.dialogs.expectDetailedMessage(
            head + QLatin1Char('\n') + renamedLines.mid(0, 5).join('\n') + QStringLiteral("\n(and 5 more)"), QString(),
            Icon::Information, Buttons::Ok, head + QLatin1Char('\n') + renamedLines.join('\n'), Answer::Ok);
    }
    press(form, "Command23");
    ASSERT_TRUE(form);
    EXPECT_EQ(textOf(form, "Label23"), texts::copyComplete);

    // The Music folder is itself an entry in treeOf's list, and the expected list is sorted to
    // compare with it.
    expectedOnStick << QStringLiteral("Music");
    expectedOnStick.sort();
    EXPECT_EQ(treeOf(img.mountPoint()), expectedOnStick)
        << "every file under its own name or its safe one, nothing else";
    for (int i = 0; i < names.size(); ++i) {
        const QString onStick = img.mountPoint() + QStringLiteral("/Music/") + (exfat ? names[i].onExfat : names[i].name);
        EXPECT_TRUE(readWhole(onStick) == data[i]) << names[i].what;
    }
    // The sources keep their names, checked against the listing taken before the run.
    EXPECT_EQ(treeOf(pc.path()), computerBefore);
    prog.dialogs.verifyAllUsed();
}

}  // namespace

TEST(FileNames, OntoExfatNamesItRefusesAreCopiedUnderSafeNamesAndTold)
{
    KV_REQUIRE_LOOP_DEVICES();
    copyAwkwardNames(LoopImage::Kind::Exfat, "KVNAMES", true);
}

TEST(FileNames, OntoExt4EveryNameIsCopiedAsItIs)
{
    KV_REQUIRE_LOOP_DEVICES();
    copyAwkwardNames(LoopImage::Kind::Ext4, "KVNAMES", false);
}

/*
 * Exercises fsRules, which maps a file-system type name to a read-only FsRules entry, or nullptr
 * when the name is unknown. Each entry checks volume labels and gives a reason on refusal, builds
 * argument lists for relabelling and formatting, turns file names into ones the file system
 * stores, and records a largest-file size. Aliases resolve to the same pointer, so equality shows
 * they share one entry.
 */
#include "platform/fsrules.h"

#include <gtest/gtest.h>

namespace {

TEST(FsRules, LabelsEachFileSystemTakes)
{
    // Limits traced in the rows: vfat takes up to 11 ASCII characters and an empty label but not
    // one made only of spaces; exfat takes 15 characters including non-ASCII; ext4 counts UTF-8
    // bytes, so 8 'ä' at 2 bytes each make 16 and fit while 9 make 18 and do not; ntfs takes 32.
    struct Row {
        const char* type;
        QString label;
        bool ok;
    } rows[] = {
        {"vfat", QStringLiteral("MUSIC"), true},
        {"vfat", QStringLiteral("ELEVENCHARS"), true},
        {"vfat", QStringLiteral("TWELVECHARSX"), false},
        {"vfat", QStringLiteral("my stick"), true},
        {"vfat", QStringLiteral(""), true},  // removes the name
        {"vfat", QStringLiteral("   "), false},
        {"vfat", QStringLiteral("Ünïcode"), false},
        {"exfat", QStringLiteral("Ünïcode ok"), true},
        {"exfat", QStringLiteral("FIFTEEN_CHARSXX"), true},
        {"exfat", QStringLiteral("SIXTEEN_CHARSXXX"), false},
        {"exfat", QStringLiteral("a.b,c;d"), true},
        {"ext4", QStringLiteral("sixteen-bytes-ok"), true},
        {"ext4", QStringLiteral("seventeen-bytes-x"), false},
        {"ext4", QStringLiteral("ääääääää"), true},  // 16 bytes of UTF-8
        {"ext4", QStringLiteral("äääääääää"), false},  // 18 bytes, though 9 characters
        {"ntfs", QString(32, QLatin1Char('n')), true},
        {"ntfs", QString(33, QLatin1Char('n')), false},
        {"exfat", QStringLiteral("tab\there"), false},
    };
    for (const Row& r : rows) {
        const FsRules* rules = fsRules(QString::fromLatin1(r.type));
        ASSERT_NE(rules, nullptr) << r.type;
        QString why;
        EXPECT_EQ(rules->checkLabel(r.label, &why), r.ok) << r.type << " \"" << r.label.toStdString() << "\"";
        // Accepted labels must leave why empty and every refusal must fill it.
        EXPECT_EQ(why.isEmpty(), r.ok) << "a refusal says why";
    }
}

TEST(FsRules, EveryCharacterFatForbids)
{
    const FsRules* fat = fsRules(QStringLiteral("vfat"));
    // Each forbidden character sits between two letters, so the three-character label is within
    // the vfat length and only that character can cause the refusal.
    for (const QChar c : QStringLiteral("*?.,;:/\\|+=<>[]\"")) {
        QString why;
        EXPECT_FALSE(fat->checkLabel(QStringLiteral("A") + c + QStringLiteral("B"), &why)) << QString(c).toStdString();
    }
    // Allowed punctuation passes, and a null reason pointer is accepted.
    EXPECT_TRUE(fat->checkLabel(QStringLiteral("A-B_C D!#$%"), nullptr));
}

// Lookup ignores case, as "exFAT" gives type "exfat". An empty label means removal: fatlabel gets
// -r with no name, whereas exfatlabel receives the empty string as its label argument. The last
// mkfs argument, when given, reaches mkfs.ext4 as root_owner.
TEST(FsRules, NamesAndCommands)
{
    EXPECT_EQ(fsRules(QStringLiteral("FAT32")), fsRules(QStringLiteral("vfat")));
    EXPECT_EQ(fsRules(QStringLiteral("msdos")), fsRules(QStringLiteral("vfat")));
    EXPECT_EQ(fsRules(QStringLiteral("ntfs3")), fsRules(QStringLiteral("ntfs")));
    EXPECT_EQ(fsRules(QStringLiteral("exFAT"))->type, QStringLiteral("exfat"));
    EXPECT_EQ(fsRules(QStringLiteral("btrfs")), nullptr);
    EXPECT_EQ(fsRules(QStringLiteral("vfat"))->labelCommand("/dev/sdb1", ""),
              (QStringList{"fatlabel", "-r", "/dev/sdb1"}));
    EXPECT_EQ(fsRules(QStringLiteral("exfat"))->labelCommand("/dev/sdb1", ""),
              (QStringList{"exfatlabel", "/dev/sdb1", ""}));
    EXPECT_EQ(fsRules(QStringLiteral("vfat"))->mkfsCommand("/dev/sdb1", "MUSIC", true, ""),
              (QStringList{"mkfs.vfat", "-F", "32", "-I", "-n", "MUSIC", "/dev/sdb1"}));
    EXPECT_EQ(fsRules(QStringLiteral("ext4"))->mkfsCommand("/dev/sdb1", "", true, "1000:1000"),
              (QStringList{"mkfs.ext4", "-F", "-q", "-E", "root_owner=1000:1000", "/dev/sdb1"}));
}

// Windows' file systems, whichever driver serves them, take these names only as safe names;
// ext takes every name as it is.
TEST(FsRules, StorableNames)
{
    // Reserved and control characters become '_', then trailing dots and spaces are dropped, so
    // "odd?. . " becomes "odd_", and " . ", all dots and spaces, comes out as "_" rather than
    // empty. Leading spaces, a leading dot, non-ASCII text and the ;,+[]= characters that vfat
    // labels refuse all survive in names.
    const struct {
        const char* name;
        QString safe;
    } cases[] = {
        {"a:b.mp3", QStringLiteral("a_b.mp3")},
        {"what?.mp3", QStringLiteral("what_.mp3")},
        {"star*.mp3", QStringLiteral("star_.mp3")},
        {"\"q\".mp3", QStringLiteral("_q_.mp3")},
        {"p|q.mp3", QStringLiteral("p_q.mp3")},
        {"lt<gt>.mp3", QStringLiteral("lt_gt_.mp3")},
        {"back\\slash.mp3", QStringLiteral("back_slash.mp3")},
        {"tab\tbell\a.mp3", QStringLiteral("tab_bell_.mp3")},
        {"AC/DC - Live?", QStringLiteral("AC_DC - Live_")},
        {"trail. ", QStringLiteral("trail")},
        {"dots...", QStringLiteral("dots")},
        {"odd?. . ", QStringLiteral("odd_")},
        {" . ", QStringLiteral("_")},
        {"  my song  .mp3", QStringLiteral("  my song  .mp3")},
        {".hidden.mp3", QStringLiteral(".hidden.mp3")},
        {"Björk – Jóga 日本語 🎵.mp3", QStringLiteral("Björk – Jóga 日本語 🎵.mp3")},
        {"semi;comma,plus+[x]=.mp3", QStringLiteral("semi;comma,plus+[x]=.mp3")},
    };
    // The same cases must hold under every Windows-family name, aliases included.
    for (const char* type : {"vfat", "exfat", "ntfs", "ntfs3", "msdos"}) {
        const FsRules* rules = fsRules(QLatin1String(type));
        ASSERT_NE(rules, nullptr) << type;
        for (const auto& c : cases)
            EXPECT_EQ(rules->storableName(QString::fromUtf8(c.name)), c.safe) << type << ": " << c.name;
    }
    // ext4 returns every name unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(fsRules(QStringLiteral("ext4"))->storableName(QString::fromUtf8(c.name)), QString::fromUtf8(c.name));
    EXPECT_EQ(fsRules(QStringLiteral("vfat"))->largestFile, 0xFFFFFFFFull);
    EXPECT_EQ(fsRules(QStringLiteral("exfat"))->largestFile, 0u);
    EXPECT_EQ(fsRules(QStringLiteral("ntfs"))->largestFile, 0u);
}

}  // namespace

/*
 * Tests LetterPath, a value holding a drive-letter path in one normal form: uppercase letter,
 * single backslashes, no trailing separator except on a root. Text that is not a letter path
 * yields an invalid value whose texts are all empty. The tests then cover building roots, joining,
 * taking the last name, comparing, and translating to and from native paths through a FakeVolumes
 * drive map.
 */
#include "platform/letterpath.h"
#include "support/fakevolumes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LetterPath, ReadsEveryFormOfADriveAndItsNames)
{
    // A case is valid exactly when its expected text is non-empty. "F:" and "F:Music" count as
    // rooted at F:\, while a bare letter, a POSIX or UNC path, a digit before the colon and a path
    // without a drive are all invalid.
    struct Case {
        const char* given;
        const char* text;  // "" when it is no letter path
        const char* root;
        const char* names;  // joined with '|'
    } cases[] = {
        {"F:\\Music\\a.mp3", "F:\\Music\\a.mp3", "F:\\", "Music|a.mp3"},
        {"f:/Music/a.mp3", "F:\\Music\\a.mp3", "F:\\", "Music|a.mp3"},
        {"F:\\Music/sub\\", "F:\\Music\\sub", "F:\\", "Music|sub"},
        {"F:\\\\Music\\\\\\a", "F:\\Music\\a", "F:\\", "Music|a"},
        {"F:\\", "F:\\", "F:\\", ""},
        {"F:/", "F:\\", "F:\\", ""},
        {"F:", "F:\\", "F:\\", ""},
        {"c:\\", "C:\\", "C:\\", ""},
        {"F:Music", "F:\\Music", "F:\\", "Music"},
        {"F:\\a b\\.hidden", "F:\\a b\\.hidden", "F:\\", "a b|.hidden"},
        {"", "", "", ""},
        {"F", "", "", ""},
        {"/media/alice/STICK", "", "", ""},
        {"\\\\server\\share", "", "", ""},
        {"1:\\x", "", "", ""},
        {"Music\\a.mp3", "", "", ""},
    };
    for (const Case& c : cases) {
        const LetterPath p(QString::fromUtf8(c.given));
        const bool valid = *c.text != '\0';
        EXPECT_EQ(p.isValid(), valid) << c.given;
        EXPECT_EQ(p.text().toStdString(), c.text) << c.given;
        EXPECT_EQ(p.rootText().toStdString(), c.root) << c.given;
        EXPECT_EQ(p.names().join(QLatin1Char('|')).toStdString(), c.names) << c.given;
        // isRoot is true only for a valid path with no names.
        EXPECT_EQ(p.isRoot(), valid && *c.names == '\0') << c.given;
        EXPECT_EQ(p.root().text().toStdString(), c.root) << c.given;
    }
}

TEST(LetterPath, RootsComeInTheFormTheCallerNames)
{
    // rootOf uppercases the letter, Separator::Slash changes only the root's separator, a
    // non-letter gives an invalid value, and an invalid value has an empty root in either form.
    EXPECT_EQ(LetterPath::rootOf(QLatin1Char('z')).rootText(), QStringLiteral("Z:\\"));
    EXPECT_EQ(LetterPath::rootOf(QLatin1Char('Z')).rootText(LetterPath::Separator::Slash), QStringLiteral("Z:/"));
    EXPECT_EQ(LetterPath(QStringLiteral("c:\\Music\\")).rootText(LetterPath::Separator::Slash), QStringLiteral("C:/"));
    EXPECT_FALSE(LetterPath::rootOf(QLatin1Char('?')).isValid());
    EXPECT_EQ(LetterPath().rootText(LetterPath::Separator::Slash), QString());
}

TEST(LetterPath, JoinsANameWithOneBackslashAndKeepsTheFolderAsGiven)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"F:\\", "a.mp3", "F:\\a.mp3"},
        {"F:\\Music", "a.mp3", "F:\\Music\\a.mp3"},
        {"C:\\Music\\", "a.mp3", "C:\\Music\\a.mp3"},  // a remembered destination ends in '\'
        {"F:/Music", "a.mp3", "F:/Music\\a.mp3"},  // the text rule looks at the last character only
        {"F:", "a.mp3", "F:\\a.mp3"},
    };
    // The static join works on raw text: it adds one backslash unless the folder already ends in
    // one, and turns a bare "F:" into "F:\".
    for (const Case& c : cases)
        EXPECT_EQ(LetterPath::join(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)).toStdString(), c.joined)
            << c.folder;

    // As a value the folder is in its normal form first.
    EXPECT_EQ(LetterPath(QStringLiteral("f:/Music/")).joined(QStringLiteral("a.mp3")).text(),
              QStringLiteral("F:\\Music\\a.mp3"));
    EXPECT_EQ(LetterPath(QStringLiteral("F:")).joined(QStringLiteral("a.mp3")).text(), QStringLiteral("F:\\a.mp3"));
    // Joining onto an invalid value stays invalid.
    EXPECT_FALSE(LetterPath().joined(QStringLiteral("a.mp3")).isValid());
}

TEST(LetterPath, FileNameIsWhatFollowsTheLastBackslash)
{
    struct Case {
        const char* text;
        const char* fileName;
    } cases[] = {
        {"C:\\Music\\Live\\a.mp3", "a.mp3"},
        {"F:\\a.mp3", "a.mp3"},
        {"a_b.mp3", "a_b.mp3"},  // a name already cut out stays whole
        {"F:\\Music\\", ""},
    };
    // fileNameOf returns the text after the last backslash, the whole text when there is none, and
    // nothing when the text ends in one.
    for (const Case& c : cases)
        EXPECT_EQ(LetterPath::fileNameOf(QString::fromUtf8(c.text)).toStdString(), c.fileName) << c.text;
    EXPECT_EQ(LetterPath(QStringLiteral("F:/Music/a.mp3")).name(), QStringLiteral("a.mp3"));
    // A root has no name.
    EXPECT_EQ(LetterPath(QStringLiteral("F:\\")).name(), QString());
}

TEST(LetterPath, ComparesDrivesAndPathsWhateverTheirForm)
{
    // Equality compares normal forms, so letter case and separators do not matter; two invalid
    // values are equal, yet an invalid value is never on the same drive as anything, itself
    // included.
    const LetterPath music(QStringLiteral("F:\\Music"));
    EXPECT_EQ(music, LetterPath(QStringLiteral("f:/Music/")));
    EXPECT_NE(music, LetterPath(QStringLiteral("F:\\music")));  // names keep their case
    EXPECT_TRUE(music.onSameDrive(LetterPath(QStringLiteral("f:\\"))));
    EXPECT_TRUE(music.onSameDrive(LetterPath(QStringLiteral("F:"))));
    EXPECT_FALSE(music.onSameDrive(LetterPath(QStringLiteral("G:\\Music"))));
    EXPECT_FALSE(music.onSameDrive(LetterPath()));
    EXPECT_FALSE(LetterPath().onSameDrive(LetterPath()));
    EXPECT_EQ(LetterPath(), LetterPath(QStringLiteral("/media/alice")));
}

TEST(LetterPath, TranslatesThroughTheDriveMap)
{
    QTemporaryDir stick;
    FakeVolumes volumes;
    volumes.add(QLatin1Char('F'), Volumes::Removable, stick.path(), QStringLiteral("STICK"));
    // The expected native root comes from the map itself, so the test fixes no native form for it.
    const std::string root = volumes.toNative(QStringLiteral("F:\\")).toStdString();
    const QString native = stick.path() + QStringLiteral("/Music/a.mp3");
    auto str = [](const QString& s) { return s.toStdString(); };

    EXPECT_EQ(str(LetterPath(QStringLiteral("f:/Music/a.mp3")).toNative(volumes)), str(native));
    EXPECT_EQ(str(LetterPath(QStringLiteral("F:")).toNative(volumes)), root);
    // A letter the map does not hold gives an empty native path.
    EXPECT_EQ(str(LetterPath(QStringLiteral("G:\\Music")).toNative(volumes)), "");
    EXPECT_EQ(str(LetterPath().toNative(volumes)), "");

    EXPECT_EQ(str(LetterPath::fromNative(volumes, native).text()), "F:\\Music\\a.mp3");
    // A native name holding a backslash cannot be written as a letter path, so the result is
    // invalid.
    EXPECT_FALSE(LetterPath::fromNative(volumes, stick.path() + QStringLiteral("/a\\b.mp3")).isValid());

    // Only a removable drive's root is one whose links must not be followed.
    EXPECT_EQ(str(volumes.removableRootOf(QStringLiteral("f:/Music/a.mp3"))), root);
    EXPECT_EQ(str(volumes.removableRootOf(QStringLiteral("F:Music"))), root);
    // C is not in this map and a native path is not a letter path, so both give an empty root.
    EXPECT_EQ(str(volumes.removableRootOf(QStringLiteral("C:\\Music"))), "");
    EXPECT_EQ(str(volumes.removableRootOf(native)), "");
}

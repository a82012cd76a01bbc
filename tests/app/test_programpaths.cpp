/*
 * Checks how program-relative file names become real paths. programFile joins a folder with a name
 * written with either kind of slash. writtenFile puts a file beside the program when the user
 * folder is empty, and otherwise puts it into the user folder by its file name alone.
 * userFolderFor decides whether a user folder is needed at all; when one is, it creates the folder
 * and seeds it once from the program folder's Config.ini.
 */
#include "app/programpaths.h"
#include "support/files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProgramFile, BothSeparatorsMeanTheNativeOne)
{
    struct Case {
        const char* folder;
        const char* literal;
        const char* expected;
    };
    // A folder that already ends in '/' does not get a second slash, and the root folder "/" plus
    // "\Data\Help1.pdf" gives "/Data/Help1.pdf".
    const Case cases[] = {
        {"/opt/korvane", "\\Data\\intro.mp3", "/opt/korvane/Data/intro.mp3"},
        {"/opt/korvane", "/Config.ini", "/opt/korvane/Config.ini"},
        {"/opt/korvane/", "/Data/Path.ini", "/opt/korvane/Data/Path.ini"},
        {"/", "\\Data\\Help1.pdf", "/Data/Help1.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(programFile(QString::fromUtf8(c.folder), QString::fromUtf8(c.literal)).toStdString(), c.expected)
            << c.folder << " + " << c.literal;
}

TEST(WrittenFile, GoesBesideTheProgramOrByItsNameAloneIntoTheUserFolder)
{
    struct Case {
        const char* user;
        const char* literal;
        const char* expected;
    };
    // With a user folder the subfolder is dropped, so "/Data/Path.ini" lands as Path.ini directly
    // in it; an empty user folder keeps the subfolder beside the program.
    const Case cases[] = {
        {"", "/Config.ini", "/opt/korvane/Config.ini"},
        {"", "/Data/Path.ini", "/opt/korvane/Data/Path.ini"},
        {"", "\\Update.ini", "/opt/korvane/Update.ini"},
        {"/home/ann/.config/korvane", "/Config.ini", "/home/ann/.config/korvane/Config.ini"},
        {"/home/ann/.config/korvane", "/Data/Path.ini", "/home/ann/.config/korvane/Path.ini"},
        {"/home/ann/.config/korvane", "\\Update.ini", "/home/ann/.config/korvane/Update.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writtenFile(QStringLiteral("/opt/korvane"), QString::fromUtf8(c.user), QString::fromUtf8(c.literal))
                      .toStdString(),
                  c.expected)
            << "[" << c.user << "] " << c.literal;
}

// A program folder nobody may write (a package's): each person gets a folder of their own,
// first seeded from the shipped Config.ini and then theirs to keep.
TEST(UserFolder, OnlyWhereTheProgramFolderCannotBeWrittenSeededOnceFromItsConfig)
{
    QTemporaryDir program, home;
    ASSERT_TRUE(program.isValid() && home.isValid());
    {
        QFile shipped(program.filePath(QStringLiteral("Config.ini")));
        ASSERT_TRUE(shipped.open(QIODevice::WriteOnly));
        shipped.write("0\r\n");
    }
    // A writable program folder needs no user folder: the result is empty and nothing is created
    // under the configuration folder.
    EXPECT_EQ(userFolderFor(program.path(), true, home.path()), QString())
        << "a writable program folder keeps its files";
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("korvane"))));
    // A relative configuration base is refused with an empty result, even though the program
    // folder here is treated as read-only.
    EXPECT_EQ(userFolderFor(program.path(), false, QStringLiteral("relative/config")), QString())
        << "a relative configuration folder is no place";

    const QString mine = home.filePath(QStringLiteral("korvane"));
    // The user folder is a fixed subfolder of the configuration base. Its Config.ini must be a
    // byte-for-byte, writable copy of the shipped file.
    EXPECT_EQ(userFolderFor(program.path(), false, home.path()), mine);
    const QString config = mine + QStringLiteral("/Config.ini");
    EXPECT_EQ(readWhole(config), QByteArray("0\r\n"));
    EXPECT_TRUE(QFileInfo(config).isWritable());

    // The first run marks the person's own copy; a later start keeps it.
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("1\r\n");
    }
    // Seeding happens only while the user folder has no Config.ini: the changed copy survives a
    // second call and the shipped file keeps its bytes.
    EXPECT_EQ(userFolderFor(program.path(), false, home.path()), mine);
    EXPECT_EQ(readWhole(config), QByteArray("1\r\n"));
    EXPECT_EQ(readWhole(program.filePath(QStringLiteral("Config.ini"))), QByteArray("0\r\n"));
}

/*
 * Checks how PathIni stores one folder path in Data/Path.ini below a program folder. write()
 * stores the path as one UTF-8 line ended by CRLF, and read() gives back the first line without
 * its ending. write() refuses, returning false and leaving the old file as it was, any value
 * read() could not return unchanged: one with a line break, one UTF-8 cannot encode, or one longer
 * than the line read() takes whole. A missing file reads as a null string, and so does one that
 * could not be written.
 */
#include "support/files.h"
#include "upload/pathini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {}  // namespace

TEST(PathIni, WritesOneLineWithCrLfAndReadsItBackWhole)
{
    QTemporaryDir program;
    const QString ini = program.path() + QStringLiteral("/Data/Path.ini");
    // The file sits in a Data folder directly below the folder passed in.
    EXPECT_EQ(PathIni::filePath(program.path()), ini);
    // Before any write, read() gives a null string rather than failing.
    EXPECT_EQ(PathIni::read(program.path()), QString()) << "no file yet";

    // A comma inside the folder name must not cut the path short.
    const QString paths[] = {QStringLiteral("C:\\Music\\"), QStringLiteral("C:\\"), QStringLiteral("C:\\Music, Live\\"),
                             QStringLiteral("Z:\\Mü sic\\ä,b\\")};
    for (const QString& p : paths) {
        ASSERT_TRUE(PathIni::write(program.path(), p)) << p.toStdString();
        // The file holds exactly the path's UTF-8 bytes and one CRLF, with no quoting, so the
        // comma in the third and fourth paths is stored as it is.
        EXPECT_EQ(readWhole(ini), p.toUtf8() + "\r\n");
        EXPECT_EQ(PathIni::read(program.path()), p);
    }
}

TEST(PathIni, ReadsOnlyTheFirstLineWhateverItsEnding)
{
    QTemporaryDir program;
    const QString ini = program.path() + QStringLiteral("/Data/Path.ini");
    const struct {
        QByteArray file;
        QString expected;
    } cases[] = {
        {"C:\\A\\\r\nC:\\B\\\r\n", QStringLiteral("C:\\A\\")},
        {"C:\\A\\\nC:\\B\\\n", QStringLiteral("C:\\A\\")},
        {"C:\\A, B\\", QStringLiteral("C:\\A, B\\")},
        {"", QString()},
        {"\r\nC:\\B\\\r\n", QString()},
        {"\xEF\xBB\xBF"
         "C:\\A\\\r\n",
         QStringLiteral("C:\\A\\")},
    };
    for (const auto& c : cases) {
        // Each case replaces the whole file, so nothing from an earlier case is left behind.
        writeWhole(ini, c.file);
        // CRLF and a bare LF both end the first line, and a file with no line ending is read
        // whole. An empty file gives a null string. An empty first line gives an empty string, and
        // the path on the line after it is not taken. A leading UTF-8 byte order mark is not part
        // of the result.
        EXPECT_EQ(PathIni::read(program.path()), c.expected) << c.file.toStdString();
    }
}

TEST(PathIni, RefusesWhatCouldNotBeReadBackAndKeepsTheOldLine)
{
    QTemporaryDir program;
    ASSERT_TRUE(PathIni::write(program.path(), QStringLiteral("C:\\Old\\")));
    EXPECT_FALSE(PathIni::write(program.path(), QStringLiteral("C:\\Two\nLines\\")));
    EXPECT_EQ(PathIni::read(program.path()), QStringLiteral("C:\\Old\\"));
}

TEST(PathIni, RefusesWhatUtf8OrTheLineLimitCannotCarry)
{
    QTemporaryDir program;
    ASSERT_TRUE(PathIni::write(program.path(), QStringLiteral("C:\\Old\\")));
    const QChar lone[] = {QLatin1Char('C'), QLatin1Char(':'), QChar(char16_t(0xDC3A))};
    // 0xDC3A is a low surrogate with no high surrogate before it, which has no UTF-8 encoding.
    EXPECT_FALSE(PathIni::write(program.path(), QString(lone, 3))) << "a lone surrogate";
    // Three plus 70000 characters is far past the line limit tested below.
    EXPECT_FALSE(PathIni::write(program.path(), QStringLiteral("C:\\") + QString(70000, QLatin1Char('a'))));
    EXPECT_EQ(PathIni::read(program.path()), QStringLiteral("C:\\Old\\"));

    // The longest line read() takes whole still comes back as it was.
    const QString longest = QStringLiteral("C:\\") + QString(64 * 1024 - 1 - 2 - 3, QLatin1Char('a'));
    // Three plus 65530 characters, with CRLF, make 65535 bytes, one below 64 KiB, and that still
    // comes back unchanged.
    ASSERT_TRUE(PathIni::write(program.path(), longest));
    EXPECT_EQ(PathIni::read(program.path()), longest);
    // One more character makes 65536 bytes with the line ending, and write() refuses it.
    EXPECT_FALSE(PathIni::write(program.path(), longest + QLatin1Char('a')));
    const QString pair = QStringLiteral("C:\\") + QString::fromUtf8("\xF0\x9F\x8E\xB5");
    // These four UTF-8 bytes form one character beyond the 16-bit range, held in QString as a
    // surrogate pair; unlike the lone surrogate above, it converts to UTF-8 and back.
    ASSERT_TRUE(PathIni::write(program.path(), pair)) << "a surrogate pair is fine";
    EXPECT_EQ(PathIni::read(program.path()), pair);
}

TEST(PathIni, AFolderNameBeginningWithAByteOrderMarkComesBackWhole)
{
    // The mark an editor may put first is dropped on reading; one that is part of the
    // name must survive that.
    QTemporaryDir program;
    for (const QString& p :
         {QString(QChar(0xFEFF)) + QStringLiteral("\\srv\\x\\"), QString(2, QChar(0xFEFF)) + QStringLiteral("C:\\")}) {
        // A name with one mark and a name with two marks before the rest must both come back
        // whole, so the mark dropped on reading cannot simply be any mark at the start of the
        // value.
        ASSERT_TRUE(PathIni::write(program.path(), p));
        EXPECT_EQ(PathIni::read(program.path()), p);
    }
}

TEST(PathIni, ReportsAFileThatCannotBeWritten)
{
    // A file where the Data folder should be blocks the write even for root.
    QTemporaryDir program;
    // A regular file named Data means no Data folder can be made, so the write fails.
    writeWhole(program.path() + QStringLiteral("/Data"), "not a folder");
    EXPECT_FALSE(PathIni::write(program.path(), QStringLiteral("C:\\New\\")));
    // The failed write leaves no Path.ini behind to read.
    EXPECT_EQ(PathIni::read(program.path()), QString());
}

/*
 * Checks the music players against what the intro's Timer6 watch relies on. Status either reads,
 * giving "Stopped" once playback has ended, or reports unreadable, which the intro also treats as
 * an end. pollToEnd repeats the watch's check every 100 ms until one of those happens or the time
 * limit passes.
 */
#include "platform/linux/modules/loadedmodules.h"
#include "platform/qt/qtmusicplayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Polls the status as the intro's watch does, until it ends or reads "Stopped".
// Returns the last status text, or "<unreadable>".
QString pollToEnd(QtMusicPlayer& player, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    QString text;
    // On timeout the result is "<still …>" with the last text read, so a failed expectation shows
    // which state the player was stuck in.
    while (clock.elapsed() < limitMs) {
        if (!player.status(&text))
            return QStringLiteral("<unreadable>");
        if (text == QLatin1String("Stopped"))
            return text;
        QTest::qWait(100);
    }
    return QStringLiteral("<still %1>").arg(text);
}
}

TEST(MusicPlayer, MissingFileMakesTheStatusUnreadable)
{
    QtMusicPlayer player;
    player.setUrl(QStringLiteral("/nonexistent/intro.mp3"));
    player.play();
    QString text;
    // A file that does not exist makes status return false straight after play.
    EXPECT_FALSE(player.status(&text));
}

TEST(MusicPlayer, BrokenFileEndsWithoutHanging)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("intro.mp3"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of one repeated value are not decodable audio. Within 15 s the player must either
    // end as "Stopped" or become unreadable.
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    QtMusicPlayer player;
    player.setStallLimitMs(2000);
    player.setUrl(path);
    player.play();
    const QString end = pollToEnd(player, 15000);
    EXPECT_TRUE(end == QLatin1String("<unreadable>") || end == QLatin1String("Stopped")) << end.toStdString();
}

TEST(MusicPlayer, IntroMusicEndsOnThisMachineWithOrWithoutSound)
{
    // The path is built at compile time from KORVANE_PROGRAM_DIR. The test is skipped when the
    // build produced no intro music.
    const QString path = QStringLiteral(KORVANE_PROGRAM_DIR "/Data/intro.mp3");
    if (!QFile::exists(path))
        GTEST_SKIP() << "no intro music built";
    QtMusicPlayer player;
    player.setUrl(path);
    player.play();
    const QString end = pollToEnd(player, 40000);
    EXPECT_TRUE(end == QLatin1String("<unreadable>") || end == QLatin1String("Stopped")) << end.toStdString();
}

TEST(MusicPlayer, StopReadsStoppedWhenThereIsSound)
{
    const QString path = QStringLiteral(KORVANE_PROGRAM_DIR "/Data/intro.mp3");
    QtMusicPlayer player;
    player.setUrl(path);
    player.play();
    player.stop();
    QString text;
    // Without an audio device, status may be unreadable. Either outcome is accepted.
    if (player.status(&text))
        EXPECT_EQ(text, QStringLiteral("Stopped"));
    else
        SUCCEED() << "no audio device: the status cannot be read, which ends the intro";
    player.stop();  // stopping twice is harmless
}

// The program's player comes from the module in its folder; without it the status
// is unreadable, so the intro ends as with no audio device.
TEST(LoadedMusicPlayer, PlaysThroughTheModuleOrReportsAnUnreadableStatus)
{
    QTemporaryDir emptyProgramFolder;
    struct Case {
        QString folder;
        bool readable;
        const char* text;
    };
    for (const Case& c :
         {Case{QStringLiteral(KORVANE_PROGRAM_DIR), true, "Ready"}, Case{emptyProgramFolder.path(), false, ""}}) {
        LoadedMusicPlayer player(c.folder);
        player.stop();  // before anything plays, as leaving for a wizard does
        QString text = QStringLiteral("unset");
        EXPECT_EQ(player.status(&text), c.readable) << c.folder.toStdString();
        EXPECT_EQ(text, QLatin1String(c.text)) << c.folder.toStdString();
        // With either folder, a file that does not exist makes the status unreadable after play.
        player.setUrl(QStringLiteral("/nonexistent/intro.mp3"));
        player.play();
        EXPECT_FALSE(player.status(&text)) << c.folder.toStdString();
    }
}

/*
 * Checks MovieBox, a control that plays an animated GIF. FrameLoaded(n), counted from 1, turns
 * true once frame n has been decoded; it stays false for frame 0, past the last frame, and for a
 * missing or broken file. The picture drawn at the control's centre follows the frames and stays
 * on the last one after play ends.
 */
#include "controls/moviebox_ui.h"
#include "support/gifmaker.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(MovieBox, FrameOneIsLoadedOnceDecoded)
{
    QTemporaryDir dir;
    const QString gif = dir.filePath(QStringLiteral("intro.gif"));
    ASSERT_TRUE(writeAnimatedGif(gif, 8, 6, {Qt::red, Qt::green, Qt::blue}, 50));
    MovieBox box;
    EXPECT_FALSE(box.FrameLoaded(1));
    box.setMovie(gif);
    EXPECT_EQ(box.Movie(), gif);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.FrameLoaded(1); }, 3000));
    EXPECT_FALSE(box.FrameLoaded(0));
    // The GIF has three frames, so frame 4 never loads.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.FrameLoaded(3); }, 3000));
    EXPECT_FALSE(box.FrameLoaded(4));
}

TEST(MovieBox, MissingOrBrokenFileNeverReportsAFrame)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.gif"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("GIF89a not really");
    f.close();
    for (const QString& path : {dir.filePath(QStringLiteral("missing.gif")), broken}) {
        MovieBox box;
        box.setMovie(path);
        // There is no frame to wait for, so a fixed wait gives the load attempt time before
        // FrameLoaded(1) is checked.
        QTest::qWait(150);
        EXPECT_FALSE(box.FrameLoaded(1)) << path.toStdString();
    }
}

// Each frame shows in its turn, fitted into the control, and the movie rests on its
// last frame once it has played.
TEST(MovieBox, ShowsEveryFrameInTurnAndRestsOnTheLast)
{
    QTemporaryDir dir;
    const QString gif = dir.filePath(QStringLiteral("intro.gif"));
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    // A longer delay than the first test's 50 gives time to sample each frame's colour before the
    // next one replaces it.
    ASSERT_TRUE(writeAnimatedGif(gif, 8, 6, colours, 250));
    MovieBox box;
    box.resize(80, 60);
    // Samples the centre of the 80 x 60 control, ten times the 8 x 6 picture, so a fitted frame
    // covers that pixel.
    auto shown = [&] { return QColor(box.grab().toImage().pixel(40, 30)); };
    EXPECT_EQ(shown(), QColor(Qt::black));  // nothing to play yet
    box.setMovie(gif);
    for (int frame = 1; frame <= colours.size(); ++frame) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.FrameLoaded(frame); }, 3000)) << frame;
        EXPECT_EQ(shown(), colours[frame - 1]) << "frame " << frame;
    }
    // Waits past the end of play; no frame beyond the last ever loads, and the last colour stays
    // on screen.
    QTest::qWait(600);
    EXPECT_FALSE(box.FrameLoaded(colours.size() + 1));
    EXPECT_EQ(shown(), colours.last());
}

// Pictures of the main window for a person to look at: as it first paints (intro
// on top) and once the intro has ended (the menu drawn after the first paint).
// Runs only when KORVANE_SHOTS names a folder: xvfb-run -a <binary> with
// QT_QPA_PLATFORM=xcb KORVANE_SHOTS=/some/folder.
#include "shellfixture.h"

#include <QTest>

TEST(Shots, MainWindowBeforeAndAfterTheIntro)
{
    const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVANE_SHOTS not set";
    const QByteArray one("1\r\n");
    ShellFixture f(&one, true);
    ASSERT_TRUE(f.start());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    EXPECT_TRUE(f.window->grab().save(QDir(folder).filePath(QStringLiteral("main-1-intro.png"))));
    f.window->EndIntro();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.window->grab().save(QDir(folder).filePath(QStringLiteral("main-2-menu.png"))));
}

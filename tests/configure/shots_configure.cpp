// Pictures of the configure window's pages for a person to look at.
// Runs only when KORVANE_SHOTS names a folder: xvfb-run -a <binary> with
// QT_QPA_PLATFORM=xcb KORVANE_SHOTS=/some/folder.
#include "configure/form4fixture.h"

namespace {

TEST_F(Form4Test, Shots)
{
    const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVANE_SHOTS not set";
    stick('E', "STICK", 2000000000ull, 1000000000ull);
    open();
    button("Command3")->click();
    ASSERT_TRUE(configShown());
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QDir(folder).filePath(QStringLiteral("configure-page.png"))));
}

}  // namespace

// View Files with the real desktop backend on a desktop that has neither a file
// manager on its session bus nor a program for folders: the person is told.
#include "form4fixture.h"
#include "platform/linux/desktop/desktop_gio.h"
#include "support/privatebus.h"

namespace {

// GIO reads the XDG folders once per process: they are set before main() runs,
// with the shared MIME database and no applications at all.
struct NoFolderHandler {
    QTemporaryDir root;
    NoFolderHandler()
    {
        const QString r = root.path();
        for (const char* sub : {"data/applications", "config", "dirs"})
            QDir(r).mkpath(QLatin1String(sub));
        QFile::link(QStringLiteral("/usr/share/mime"), r + QStringLiteral("/dirs/mime"));
        qputenv("XDG_DATA_HOME", (r + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (r + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", (r + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_DIRS", (r + QStringLiteral("/dirs")).toUtf8());
    }
};
const NoFolderHandler kDesktop;
PrivateBus* const sessionBus = PrivateBus::add(PrivateBus::Kind::Session);

TEST_F(Form4Test, ViewFilesWithNothingToShowTheFolderSaysSo)
{
    ASSERT_TRUE(sessionBus->start());
    ASSERT_EQ(GioDesktop::defaultProgramFor(QStringLiteral("inode/directory")), QString());
    GioDesktop desktop;
    fp.platform.desktop = &desktop;
    stick('E', "STICK");
    open();
    button("Command3")->click();
    fp.dialogs.expectMessage(
        QStringLiteral("The folder E:\\ could not be opened. No file manager could be started to show it."), QString(),
        Icon::Exclamation, Buttons::Ok, Answer::Ok);
    button("Command20")->click();
    fp.dialogs.verifyAllUsed();
}

}  // namespace

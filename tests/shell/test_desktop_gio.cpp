/*
 * Tests GioDesktop directly, and LoadedDesktop through its module, against a private desktop in a
 * temporary folder. In that desktop, one fake viewer script is the default program for PDF, http
 * and https addresses and folders, and it appends its arguments to a log file. A typical test
 * clears the log, makes one request, checks the returned result, and then polls the log for up to
 * five seconds, because a launched program writes to it after the call returns. All tests share
 * the one desktop and log, set up during static initialization, and the one private session bus.
 */
#include "platform/linux/desktop/desktop_gio.h"
#include "platform/linux/modules/loadedmodules.h"
#include "support/privatebus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// GIO reads the XDG folders once per process, so the private desktop is set up
// before main() runs: a fake viewer for PDF, web addresses and folders, nothing
// for anything else.
struct PrivateDesktop {
    // Holds the whole private desktop, and lives as long as the process because it sits in the
    // function static below.
    QTemporaryDir root;
    QString log;

    PrivateDesktop()
    {
        const QString r = root.path();
        QDir d(r);
        for (const char* sub : {"data/applications", "config", "dirs", "bin"})
            d.mkpath(QLatin1String(sub));
        // Links the system MIME database into the data folders, so types such as application/pdf
        // are still detected although XDG_DATA_DIRS points only here.
        QFile::link(QStringLiteral("/usr/share/mime"), r + QStringLiteral("/dirs/mime"));
        log = r + QStringLiteral("/opened.txt");
        // The viewer appends all its arguments as one line to the log, and that log is what the
        // tests read.
        write(r + QStringLiteral("/bin/viewer"), "#!/bin/sh\necho \"$@\" >> '" + log.toUtf8() + "'\n", true);
        write(r + QStringLiteral("/data/applications/kvviewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + r.toUtf8()
                  + "/bin/viewer %U\nMimeType=application/pdf;x-scheme-handler/http;x-scheme-handler/https;"
                    "inode/directory;\n");
        // Makes kvviewer.desktop the default for exactly four types; any other type has no default
        // program here.
        write(r + QStringLiteral("/config/mimeapps.list"),
              "[Default Applications]\napplication/pdf=kvviewer.desktop\n"
              "x-scheme-handler/http=kvviewer.desktop\nx-scheme-handler/https=kvviewer.desktop\n"
              "inode/directory=kvviewer.desktop\n");
        // Every XDG variable points inside root, so the user's and the system's own handlers are
        // not seen.
        qputenv("XDG_DATA_HOME", (r + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (r + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", (r + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_DIRS", (r + QStringLiteral("/dirs")).toUtf8());
    }

    // If the file cannot be opened, nothing is written and nothing is reported. The executable
    // bits are added after closing.
    static void write(const QString& path, const QByteArray& content, bool executable = false)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        f.close();
        // Only the viewer is made executable, which its launch needs.
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
    }

    QString opened() const
    {
        QFile f(log);
        // A missing log, meaning nothing was launched since the last clear, reads as an empty
        // string.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Removes the file instead of emptying it, so opened() returns an empty string until the next
    // launch.
    void clearLog() const { QFile::remove(log); }
};

// Built once, on the first call, and removed with its folder when the process exits.
PrivateDesktop& desktopEnv()
{
    static PrivateDesktop env;
    return env;
}
// This namespace-scope initializer calls desktopEnv() during static initialization, before main,
// and so before GIO first reads the XDG variables.
const bool kSetUp = (desktopEnv(), true);
// A session bus with no file manager on it: folders go to the default folder handler.
PrivateBus* const sessionBus = PrivateBus::add(PrivateBus::Kind::Session);

// Writes content to root/name and returns the full path; the content decides which type GIO
// detects.
QString document(const char* name, const QByteArray& content)
{
    const QString path = desktopEnv().root.path() + QLatin1Char('/') + QLatin1String(name);
    PrivateDesktop::write(path, content);
    return path;
}

}  // namespace

TEST(GioDesktop, DocumentWithARegisteredViewerIsOpenedInIt)
{
    ASSERT_TRUE(kSetUp);
    // The bytes start with a PDF header, so content detection gives application/pdf.
    const QString pdf = document("Help1.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
    EXPECT_EQ(GioDesktop::contentType(pdf), QStringLiteral("application/pdf"));
    // Confirms the private mimeapps.list is in effect before anything is launched.
    EXPECT_EQ(GioDesktop::defaultProgramFor(QStringLiteral("application/pdf")), QStringLiteral("kvviewer.desktop"));
    desktopEnv().clearLog();
    GioDesktop desktop;
    EXPECT_EQ(desktop.openDocument(pdf), Desktop::OpenResult::Opened);
    QTRY_VERIFY_WITH_TIMEOUT(desktopEnv().opened().contains(QStringLiteral("Help1.pdf")), 5000);
}

TEST(GioDesktop, NoViewerAndMissingDocumentAreTold)
{
    GioDesktop desktop;
    const QString text = document("notes.txt", "just words\n");
    // Plain text has no default program in the private desktop, so the answer is NoHandler.
    EXPECT_EQ(desktop.openDocument(text), Desktop::OpenResult::NoHandler);
    const QString ps = document("print.ps", "%!PS-Adobe-3.0\n%%EOF\n");
    // PostScript is detected correctly but has no program, which keeps detection apart from
    // NoHandler.
    EXPECT_EQ(GioDesktop::contentType(ps), QStringLiteral("application/postscript"));
    EXPECT_EQ(desktop.openDocument(ps), Desktop::OpenResult::NoHandler);
    // A missing file and a folder both give Failed, not NoHandler.
    EXPECT_EQ(desktop.openDocument(desktopEnv().root.path() + QStringLiteral("/missing.pdf")),
              Desktop::OpenResult::Failed);
    EXPECT_EQ(desktop.openDocument(desktopEnv().root.path()), Desktop::OpenResult::Failed);  // a folder
}

TEST(GioDesktop, WebAddressGoesToTheSchemeHandler)
{
    GioDesktop desktop;
    desktopEnv().clearLog();
    EXPECT_EQ(desktop.openUrl(QStringLiteral("https://get.adobe.com/reader/")), Desktop::OpenResult::Opened);
    QTRY_VERIFY_WITH_TIMEOUT(desktopEnv().opened().contains(QStringLiteral("https://get.adobe.com/reader/")), 5000);
    // A scheme with no handler gives NoHandler, while text that is not an address gives Failed.
    EXPECT_EQ(desktop.openUrl(QStringLiteral("gopher://example.org/")), Desktop::OpenResult::NoHandler);
    EXPECT_EQ(desktop.openUrl(QStringLiteral("not an address")), Desktop::OpenResult::Failed);
}

TEST(GioDesktop, FolderFallsBackToTheFolderHandlerWithoutAFileManagerService)
{
    // The session bus has no file-manager service, so openFolder falls back to the inode/directory
    // default, which is the viewer.
    ASSERT_TRUE(sessionBus->start());
    GioDesktop desktop;
    desktopEnv().clearLog();
    QDir(desktopEnv().root.path()).mkpath(QStringLiteral("Stick"));
    EXPECT_TRUE(desktop.openFolder(desktopEnv().root.path() + QStringLiteral("/Stick")));
    QTRY_VERIFY_WITH_TIMEOUT(desktopEnv().opened().contains(QStringLiteral("/Stick")), 5000);
    EXPECT_FALSE(desktop.openFolder(desktopEnv().root.path() + QStringLiteral("/NoSuchFolder")));
}

TEST(GioDesktop, StartProgramSplitsTheCommandLineAndDoesNotWait)
{
    GioDesktop desktop;
    desktopEnv().clearLog();
    const QString viewer = desktopEnv().root.path() + QStringLiteral("/bin/viewer");
    // The quoted pair must reach the viewer as one argument. The exact comparison also shows the
    // log holds a single launch, and startProgram returns without waiting for it.
    EXPECT_TRUE(desktop.startProgram(viewer + QStringLiteral(" first \"two words\""), Desktop::Normal));
    QTRY_COMPARE_WITH_TIMEOUT(desktopEnv().opened(), QStringLiteral("first two words\n"), 5000);
    // A missing program and an empty command line both give false, whatever the window mode.
    EXPECT_FALSE(desktop.startProgram(QStringLiteral("/nonexistent/tool --x"), Desktop::Maximized));
    EXPECT_FALSE(desktop.startProgram(QString(), Desktop::Normal));
}

// The program reaches the desktop through its module in the program folder: each
// request arrives there and its answer comes back. Without the module nothing opens.
TEST(LoadedDesktop, EveryRequestGoesThroughTheModuleInTheProgramFolder)
{
    ASSERT_TRUE(sessionBus->start());
    QTemporaryDir emptyProgramFolder;
    // loaded looks in the folder named by KORVANE_PROGRAM_DIR, while missing looks in an empty
    // temporary folder without the module.
    LoadedDesktop loaded(QStringLiteral(KORVANE_PROGRAM_DIR));
    LoadedDesktop missing(emptyProgramFolder.path());
    const QString pdf = document("Help2.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
    const QString text = document("readme.txt", "just words\n");
    const QString viewer = desktopEnv().root.path() + QStringLiteral("/bin/viewer");
    QDir(desktopEnv().root.path()).mkpath(QStringLiteral("Folder"));
    const QString folder = desktopEnv().root.path() + QStringLiteral("/Folder");
    using R = Desktop::OpenResult;
    // Each case puts the same request to both desktops. The answers are wrapped in QVariant so
    // that OpenResult and bool results fit one table.
    const struct {
        const char* what;
        std::function<QVariant(Desktop&)> ask;
        QVariant loadedAnswer;
        const char* logged;  // what the fake viewer is then started with; null: nothing
        QVariant missingAnswer;
    } cases[] = {
        {"document", [&](Desktop& d) { return QVariant::fromValue(d.openDocument(pdf)); },
         QVariant::fromValue(R::Opened), "Help2.pdf", QVariant::fromValue(R::Failed)},
        {"document of no viewer", [&](Desktop& d) { return QVariant::fromValue(d.openDocument(text)); },
         QVariant::fromValue(R::NoHandler), nullptr, QVariant::fromValue(R::Failed)},
        {"address", [&](Desktop& d) { return QVariant::fromValue(d.openUrl(QStringLiteral("https://example.org/k"))); },
         QVariant::fromValue(R::Opened), "https://example.org/k", QVariant::fromValue(R::Failed)},
        {"program",
         [&](Desktop& d) { return QVariant(d.startProgram(viewer + QStringLiteral(" started"), Desktop::Normal)); },
         QVariant(true), "started", QVariant(false)},
        {"folder", [&](Desktop& d) { return QVariant(d.openFolder(folder)); }, QVariant(true), "/Folder", QVariant(false)},
    };
    for (const auto& c : cases) {
        desktopEnv().clearLog();
        EXPECT_EQ(c.ask(loaded), c.loadedAnswer) << c.what;
        // Waits for a launch only when the case expects one.
        if (c.logged)
            QTRY_VERIFY_WITH_TIMEOUT(desktopEnv().opened().contains(QLatin1String(c.logged)), 5000);
        // Cleared again, so anything logged after this comes from the desktop without the module.
        desktopEnv().clearLog();
        EXPECT_EQ(c.ask(missing), c.missingAnswer) << c.what << " without the module";
        // Where a launch was possible, waiting 200 ms gives a late launch time to reach the log
        // before the log is checked to be empty.
        QTest::qWait(c.logged ? 200 : 0);
        EXPECT_EQ(desktopEnv().opened(), QString()) << c.what << " without the module";
    }
}

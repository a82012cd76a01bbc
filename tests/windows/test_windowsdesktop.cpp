/*
 * Tests the Windows desktop pieces under Wine: registry reads through GetKeyValue and through the
 * open, query and close calls, the mutex-based single-instance guard, opening documents, folders
 * and programs, the MCI music player's status, and eject. Tests that need the mapped drive start
 * with KV_REQUIRE_WINE_DRIVE, which fails rather than skips when the drive variable is unset. The
 * intro-music test instead skips when its MP3 variable is missing.
 */
#include "configure/registryread.h"
#include "platform/windows/desktop/desktop_windows.h"
#include "platform/windows/desktop/instanceguard_mutex.h"
#include "platform/windows/desktop/systemregistry_windows.h"
#include "platform/windows/media/mcimusicplayer.h"
#include "platform/windows/volumes/windowsvolumes.h"
#include "winetest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {
constexpr uint32_t kRead = 0x20019;  // KEY_READ
// These are the codes queryValue is expected to return for a missing value and for a buffer that
// is too small.
constexpr long kNotFound = 2, kMoreData = 234;
}  // namespace

// The runner marks the drive removable through Wine's own key: a real key to read back.
TEST(WindowsRegistry, ReadsRealKeysAsTheSystemInformationToolDoes)
{
    KV_REQUIRE_WINE_DRIVE();
    WindowsSystemRegistry reg;
    // wineDrive() has the form "E:/", so left(2).toLower() gives "e:", the value name under Wine's
    // Drives key.
    const QString drive = wineDrive().left(2).toLower();
    QString value;
    EXPECT_TRUE(
        GetKeyValue(reg, SystemRegistry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Wine\\Drives"), drive, value));
    EXPECT_EQ(value, QStringLiteral("floppy"));
    EXPECT_FALSE(GetKeyValue(reg, SystemRegistry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Wine\\Drives"),
                             QStringLiteral("no such value"), value));
    // A failed lookup clears value instead of leaving the earlier "floppy" in it.
    EXPECT_EQ(value, QString());
    EXPECT_FALSE(GetKeyValue(reg, SystemRegistry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\No\\Such\\Key"),
                             QStringLiteral("PATH"), value));

    uintptr_t key = 0;
    ASSERT_EQ(reg.openKey(SystemRegistry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Wine\\Drives"), kRead, &key), 0);
    // The three-byte buffer is too small: queryValue answers kMoreData and sets size to the bytes
    // needed. The buffer is then resized to that size and the second query succeeds.
    QByteArray buffer(3, '\0');
    uint32_t size = 3, type = 0;
    EXPECT_EQ(reg.queryValue(key, drive, &type, &buffer, &size), kMoreData);
    EXPECT_EQ(size, 7u) << "\"floppy\" and its zero";
    buffer.resize(size);
    EXPECT_EQ(reg.queryValue(key, drive, &type, &buffer, &size), 0);
    EXPECT_EQ(type, SystemRegistry::REG_SZ);
    EXPECT_EQ(buffer, QByteArray("floppy", 7));
    EXPECT_EQ(reg.queryValue(key, QStringLiteral("no such value"), &type, &buffer, &size), kNotFound);
    EXPECT_EQ(reg.closeKey(key), 0);
}

TEST(WindowsInstanceGuard, ASecondCopyFindsTheFirstUntilItEnds)
{
    // The process id keeps the guard name of this test run apart from any other process.
    const QString name = QStringLiteral("Local\\korvane-test-%1").arg(QCoreApplication::applicationPid());
    auto first = std::make_unique<MutexInstanceGuard>(name);
    EXPECT_FALSE(first->previousInstance());
    EXPECT_FALSE(first->previousInstance()) << "asking again does not find itself";
    MutexInstanceGuard second(name);
    EXPECT_TRUE(second.previousInstance());
    // Destroying the first guard releases the name, so the third guard finds no earlier instance
    // even though the second still exists.
    first.reset();
    MutexInstanceGuard third(name);
    EXPECT_FALSE(third.previousInstance()) << "the guard goes with the copy that held it";
}

// A file whose extension has no program must give NoHandler, while a missing file gives Failed.
TEST(WindowsDesktop, TellsADocumentWithNoProgramFromAMissingOne)
{
    QTemporaryDir dir;
    const QString orphan = dir.filePath(QStringLiteral("notes.kvnoprogram"));
    QFile f(orphan);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    WindowsDesktop desktop;
    EXPECT_EQ(desktop.openDocument(orphan), Desktop::OpenResult::NoHandler);
    EXPECT_EQ(desktop.openDocument(dir.filePath(QStringLiteral("missing.pdf"))), Desktop::OpenResult::Failed);
    EXPECT_FALSE(desktop.openFolder(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(desktop.startProgram(QStringLiteral("C:\\no\\such\\program.exe"), Desktop::Normal));
    // startProgram takes a whole command line, and this one starts and exits at once.
    EXPECT_TRUE(desktop.startProgram(QStringLiteral("cmd.exe /c exit"), Desktop::Normal));
}

TEST(MciMusicPlayer, AFileMciCannotOpenMakesTheStatusUnreadable)
{
    QTemporaryDir dir;
    MciMusicPlayer player;
    QString text;
    // Before any URL is set, the status is readable and reads "Ready".
    EXPECT_TRUE(player.status(&text));
    EXPECT_EQ(text, QStringLiteral("Ready"));
    player.setUrl(dir.filePath(QStringLiteral("missing.mp3")));
    player.play();
    // After a failed open, the status call returns false and clears text.
    EXPECT_FALSE(player.status(&text));
    EXPECT_EQ(text, QString());
}

// Wine plays MP3 through MCI's mpegvideo device when its GStreamer backend is there;
// with no sound card the device still opens. The intro needs only that playback ends,
// or is reported as unreadable, within its length plus the stall limit.
TEST(MciMusicPlayer, TheIntroMusicComesToAnEnd)
{
    const QString mp3 = qEnvironmentVariable("KORVANE_INTRO_MP3");
    if (mp3.isEmpty())
        GTEST_SKIP() << "KORVANE_INTRO_MP3 is not set";
    MciMusicPlayer player;
    player.setStallLimitMs(3000);
    player.setUrl(mp3);
    player.play();
    QString text;
    bool readable = true;
    QElapsedTimer t;
    t.start();
    // readable keeps the result of the last status call. Polling every 100 ms stops after 30 s, at
    // an unreadable status, or at any text other than "Playing".
    while (t.elapsed() < 30000 && (readable = player.status(&text)) && text == QLatin1String("Playing"))
        QThread::msleep(100);
    std::cout << "MCI mpegvideo under this Wine: " << (readable ? text.toStdString() : "status unreadable") << " after "
              << t.elapsed() << " ms\n";
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_TRUE(!readable || text == QLatin1String("Stopped"));
}

// Wine has no device tree behind a folder-mapped drive: the volume cannot be opened for
// removal, and the eject says so instead of claiming success.
TEST(WindowsEject, ADriveWineCannotRemoveFailsWithAReason)
{
    KV_REQUIRE_WINE_DRIVE();
    WindowsVolumes v;
    const Volumes::EjectResult fixed = v.ejectWork(QStringLiteral("C:\\"))();
    EXPECT_EQ(fixed.outcome, Volumes::EjectResult::Failed);
    EXPECT_EQ(fixed.why, QStringLiteral("Only a removable drive can be ejected."));
    const Volumes::EjectResult r = v.ejectWork(wineDrive())();
    std::cout << "eject under this Wine: outcome " << int(r.outcome) << ", " << r.why.toStdString() << "\n";
    EXPECT_NE(r.outcome, Volumes::EjectResult::Ejected);
    EXPECT_FALSE(r.why.isEmpty());
    // logicalDrives() sets one bit per letter counted from A, so for E: it checks bit 4 (mask 16).
    EXPECT_TRUE(v.logicalDrives() & (1u << (wineDrive().at(0).unicode() - 'A'))) << "the drive is still there";
}

/*
 * Checks that LinuxSystemRegistry, built over a set of folder places, answers two machine-root
 * keys. The info key's PATH value gives the best-ranked executable system-information program
 * found in the program folders or named by a desktop entry. The location key's MSINFO value gives
 * the shared tools folder, but only while that folder exists. read() builds a fresh registry for
 * each call, so files made between reads are seen.
 */
#include "configure/registryread.h"
#include "support/pagefixture.h"
#include "platform/linux/desktop/systemregistry_linux.h"

namespace {
const QString kInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
constexpr uint32_t HKLM = SystemRegistry::HKEY_LOCAL_MACHINE;

// Writes a one-line shell script and makes it owner-executable; the execute bit is what lets a
// file count as a program, as the hardinfo2 case shows.
void program(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Writes a minimal application entry whose Exec line may carry a field code such as %U, which the
// registry must drop to leave a bare program path.
void desktopEntry(const QString& path, const QString& exec)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nName=Monitor, system\nExec=" + exec.toUtf8() + "\n");
}
}

class SysInfoRegistryTest : public ::testing::Test {
protected:
    DriveFolders dirs;
    LinuxSystemRegistry::Places places;
    void SetUp() override
    {
        // Two program folders let the tests tell which folder a found program came from.
        places.programDirs = {dirs.make(QStringLiteral("bin")), dirs.make(QStringLiteral("sbin"))};
        places.applicationDirs = {dirs.make(QStringLiteral("applications"))};
        // filePath only names the folder without creating it, so the location key fails until a
        // test makes it.
        places.sharedToolsFolder = dirs.tmp.filePath(QStringLiteral("tools"));
    }
    QString read(const QString& key, const QString& value, bool* ok)
    {
        LinuxSystemRegistry r(places);
        QString v;
        *ok = GetKeyValue(r, HKLM, key, value, v);
        return v;
    }
};

TEST_F(SysInfoRegistryTest, FirstLocationAnswersTheInstalledToolInPreferenceOrder)
{
    bool ok = true;
    EXPECT_TRUE(read(kInfoKey, "PATH", &ok).isEmpty());
    EXPECT_FALSE(ok) << "nothing installed";

    program(places.programDirs[1] + "/gnome-system-monitor");
    EXPECT_EQ(read(kInfoKey, "PATH", &ok), places.programDirs[1] + "/gnome-system-monitor");
    EXPECT_TRUE(ok);

    // gnome-system-monitor alone was the answer; once hardinfo is in the same folder it wins, so
    // hardinfo ranks ahead.
    program(places.programDirs[1] + "/hardinfo");
    EXPECT_EQ(read(kInfoKey, "PATH", &ok), places.programDirs[1] + "/hardinfo");

    // Not executable: not a program.
    QFile(places.programDirs[0] + "/hardinfo2").open(QIODevice::WriteOnly);
    // hardinfo2 lacks the execute bit, so the answer stays hardinfo even though its folder comes
    // first.
    EXPECT_EQ(read(kInfoKey, "PATH", &ok), places.programDirs[1] + "/hardinfo");
}

TEST_F(SysInfoRegistryTest, DesktopEntryNamesAProgramOffThePath)
{
    const QString opt = dirs.make(QStringLiteral("opt"));
    program(opt + "/kinfo");
    desktopEntry(places.applicationDirs[0] + "/org.kde.kinfocenter.desktop", opt + "/kinfo %U");
    bool ok = false;
    // The " %U" field code is gone from the answer.
    EXPECT_EQ(read(kInfoKey, "PATH", &ok), opt + "/kinfo");
    EXPECT_TRUE(ok);

    // An entry whose program is gone answers nothing.
    QFile::remove(opt + "/kinfo");
    EXPECT_TRUE(read(kInfoKey, "PATH", &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST_F(SysInfoRegistryTest, SecondLocationAnswersTheToolsFolderWhileItExists)
{
    bool ok = true;
    read(kLocationKey, "MSINFO", &ok);
    EXPECT_FALSE(ok);
    QDir().mkpath(places.sharedToolsFolder);
    EXPECT_EQ(read(kLocationKey, "MSINFO", &ok), places.sharedToolsFolder);
    EXPECT_TRUE(ok);

    LinuxSystemRegistry r(places);
    uintptr_t h = 0;
    // A key other than the two known ones fails and leaves the handle at zero.
    EXPECT_NE(r.openKey(HKLM, QStringLiteral("SOFTWARE\\Other"), 0x2003F, &h), 0);
    EXPECT_EQ(h, 0u);
    EXPECT_NE(r.openKey(0x80000001u, kInfoKey, 0x2003F, &h), 0) << "only the machine root holds the keys";
    ASSERT_EQ(r.openKey(HKLM, kLocationKey, 0x2003F, &h), 0);
    QByteArray small(4, '\0');
    uint32_t size = 4, type = 0;
    // Four bytes cannot hold the folder path; the test expects 234 for a buffer that is too small.
    EXPECT_EQ(r.queryValue(h, QStringLiteral("MSINFO"), &type, &small, &size), 234) << "buffer too small";
    EXPECT_EQ(r.closeKey(h), 0);
}

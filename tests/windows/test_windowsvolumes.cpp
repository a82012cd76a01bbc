#include "platform/windows/volumes/windowsformatter.h"
#include "platform/windows/volumes/windowsvolumes.h"
#include "winetest.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
uint32_t bit(char letter)
{
    return 1u << (letter - 'A');
}
}  // namespace

TEST(WindowsVolumes, SeesWinesDrivesWithTheirTypes)
{
    KV_REQUIRE_WINE_DRIVE();
    WindowsVolumes v;
    const char r = wineDrive().at(0).toLatin1();
    const uint32_t mask = v.logicalDrives();
    EXPECT_TRUE(mask & bit('C'));
    EXPECT_TRUE(mask & bit(r));
    EXPECT_FALSE(mask & bit('Q'));
    const struct {
        QString root;
        Volumes::DriveType type;
    } cases[] = {
        {wineDrive(), Volumes::Removable},
        {QStringLiteral("C:\\"), Volumes::Fixed},
        {QStringLiteral("c:/"), Volumes::Fixed},
        {QStringLiteral("Q:\\"), Volumes::NoRootDir},
        {QStringLiteral("not a drive"), Volumes::NoRootDir},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.driveType(c.root), c.type) << c.root.toStdString();
}

TEST(WindowsVolumes, CountsSpaceOfTheRemovableDrive)
{
    KV_REQUIRE_WINE_DRIVE();
    WindowsVolumes v;
    Volumes::SpaceCounts space;
    ASSERT_TRUE(v.spaceCounts(wineDrive(), &space));
    EXPECT_GT(space.total, 0u);
    EXPECT_LE(space.available, space.totalFree);
    EXPECT_LE(space.totalFree, space.total);
    Volumes::ClusterFigures clusters;
    ASSERT_TRUE(v.clusterFigures(wineDrive(), &clusters));
    EXPECT_GT(clusters.bytesPerSector, 0u);
    EXPECT_GT(clusters.sectorsPerCluster, 0u);
    EXPECT_LE(clusters.freeClusters, clusters.totalClusters);

    EXPECT_FALSE(v.spaceCounts(QStringLiteral("Q:\\"), &space));
    EXPECT_EQ(space.total, 0u);
    EXPECT_FALSE(v.clusterFigures(QStringLiteral("Q:\\"), &clusters));
}

TEST(WindowsVolumes, LetterPathsAreNativePaths)
{
    KV_REQUIRE_WINE_DRIVE();
    WindowsVolumes v;
    const QString r = wineDrive().left(1);
    EXPECT_EQ(v.toNative(r + QStringLiteral(":\\Music\\a.mp3")), r + QStringLiteral(":/Music/a.mp3"));
    EXPECT_EQ(v.toNative(r + QStringLiteral(":\\")), r + QStringLiteral(":/"));
    EXPECT_EQ(v.toNative(QStringLiteral("Q:\\Music")), QString()) << "no drive Q";
    EXPECT_EQ(v.toLetter(r + QStringLiteral(":/Music/a.mp3")), r + QStringLiteral(":\\Music\\a.mp3"));
    EXPECT_EQ(v.toLetter(QStringLiteral("c:\\windows\\")), QStringLiteral("C:\\windows"));
    EXPECT_EQ(v.toLetter(QStringLiteral("//server/share/a")), QString()) << "a network path has no letter";
}

// Wine reports a drive on a Linux folder as NTFS, so the NTFS rules apply to it. It takes
// a new label without complaint but never reads it back (it reads a removable drive's
// label from a boot sector that a folder does not have): on Windows the label read back
// is the new one. What Wine can show is the refusal by the file system's rules, before
// the system is asked.
TEST(WindowsVolumes, RenamesTheDriveUnderItsFileSystemsRules)
{
    KV_REQUIRE_WINE_DRIVE();
    WindowsVolumes v;
    WindowsFormatter f(v);
    EXPECT_EQ(v.fileSystemName(wineDrive()), QStringLiteral("NTFS"));
    EXPECT_EQ(f.currentFileSystem(wineDrive()), QStringLiteral("ntfs"));

    QString why;
    EXPECT_TRUE(v.setVolumeLabel(wineDrive(), QStringLiteral("KVWINE"), &why)) << why.toStdString();
    EXPECT_FALSE(v.setVolumeLabel(wineDrive(), QString(33, QLatin1Char('K')), &why));
    EXPECT_EQ(why, QStringLiteral("A NTFS drive name can be at most 32 characters long."));
    EXPECT_FALSE(v.setVolumeLabel(QStringLiteral("Q:\\"), QStringLiteral("X"), &why));
    EXPECT_EQ(why, QStringLiteral("The drive is not there."));
}

TEST(WindowsVolumes, SafeNamesAndLimitsComeFromTheDrivesFileSystem)
{
    KV_REQUIRE_WINE_DRIVE();
    WindowsVolumes v;
    EXPECT_EQ(v.storableName(wineDrive(), QStringLiteral("a:b?.mp3")), QStringLiteral("a_b_.mp3"));
    EXPECT_EQ(v.storableName(wineDrive(), QStringLiteral("plain.mp3")), QStringLiteral("plain.mp3"));
    QString fs;
    EXPECT_EQ(v.largestFile(wineDrive(), &fs), 0u) << "NTFS sets no limit worth telling";
    EXPECT_EQ(fs, QStringLiteral("NTFS"));
    EXPECT_EQ(v.largestFile(QStringLiteral("Q:\\"), &fs), 0u);
    EXPECT_EQ(fs, QString());
}

TEST(WindowsVolumes, OnlyPathsOffTheRemovableDriveLeadOff)
{
    KV_REQUIRE_WINE_DRIVE();
    WindowsVolumes v;
    DriveFolder folder(QStringLiteral("kv-leads"));
    QFile f(folder.filePath(QStringLiteral("a.mp3")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString root = v.toNative(wineDrive());
    EXPECT_FALSE(v.leadsOffDrive(wineDrive(), folder.filePath(QStringLiteral("a.mp3"))));
    EXPECT_FALSE(v.leadsOffDrive(wineDrive(), folder.filePath(QStringLiteral("missing.mp3"))));
    EXPECT_TRUE(v.leadsOffDrive(wineDrive(), QStringLiteral("C:/windows/win.ini"))) << "another drive";
    EXPECT_TRUE(v.leadsOffDrive(wineDrive(), root + QStringLiteral("kv-leads/../../x"))) << "climbs out";
    EXPECT_FALSE(v.leadsOffDrive(QStringLiteral("C:\\"), QStringLiteral("Z:/etc"))) << "C: is no removable drive";
}

// Wine's shell has no Format window: SHFormatDrive answers at once that the drive cannot
// be formatted (on Windows it opens the shell's Format window). What Wine can show is
// that the refusal comes back as a reason, with the drive and its data left alone.
TEST(WindowsFormatter, TheShellsRefusalComesBackAsAReason)
{
    KV_REQUIRE_WINE_DRIVE();
    WindowsVolumes v;
    WindowsFormatter f(v);
    DriveFolder folder(QStringLiteral("kv-format"));
    QFile kept(folder.filePath(QStringLiteral("kept.txt")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept");
    kept.close();

    QString why;
    for (const char* fs : {"vfat", "exfat", "ntfs"})
        EXPECT_TRUE(f.canFormat(QLatin1String(fs), &why)) << fs;
    EXPECT_FALSE(f.canFormat(QStringLiteral("ext4"), &why));
    EXPECT_EQ(why, QStringLiteral("Windows cannot make ext4 file systems."));

    EXPECT_FALSE(f.format(QStringLiteral("C:\\"), {}, &why));
    EXPECT_EQ(why, QStringLiteral("Only a removable drive can be formatted."));
    EXPECT_FALSE(f.format(wineDrive(), {QStringLiteral("vfat"), QStringLiteral("NEW"), true}, &why));
    EXPECT_EQ(why, QStringLiteral("This drive cannot be formatted."));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("kept.txt"))));
}

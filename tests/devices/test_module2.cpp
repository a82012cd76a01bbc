/*
 * Checks Module2's drive queries against scripted fakes: how many drive letters a logical-drive
 * mask holds, byte, megabyte and gigabyte figures with their text labels, and reading and setting
 * volume names. Each test builds Module2 over a FakeVolumes and a FakeDialogs. It then changes the
 * fake drive's capacity, readability, label or refusal and compares Module2's numbers or strings
 * with expected ones. DriveFigures adds a removable drive F, backed by /tmp, with chosen
 * capacities.
 */
#include "devices/module2.h"
#include "support/fakedialogs.h"
#include "support/fakevolumes.h"
#include "support/texts.h"

#include <gtest/gtest.h>

namespace {

// Answers a fixed mask, to show which bits are counted.
class MaskVolumes : public FakeVolumes {
public:
    // Bit n is read as drive letter 'A' + n, as the rows below are written; zero means no drives.
    uint32_t mask = 0;
    uint32_t logicalDrives() override { return mask; }
};

TEST(CountDrives, CountsLettersAToZOnly)
{
    FakeDialogs dialogs;
    MaskVolumes volumes;
    Module2 m(volumes, dialogs);
    struct Row {
        uint32_t mask;
        int count;
    } rows[] = {
        {0, 0},
        {(1u << 0) | (1u << 2) | (1u << 5), 3},  // A, C, F
        {(1u << 25), 1},  // Z
        {0xfc000000u, 0},  // bits 26..31 are not drives
        {0xfe000000u, 1},  // Z among them
        {0xffffffffu, 26},
    };
    // The same Module2 serves every row, so these checks pass only if CountDrives asks
    // logicalDrives again on each call.
    for (const Row& r : rows) {
        volumes.mask = r.mask;
        EXPECT_EQ(m.CountDrives(), r.count) << std::hex << r.mask;
    }
}

TEST(CountDrives, ThroughTheFakeDriveSet)
{
    FakeDialogs dialogs;
    FakeVolumes volumes;  // C: is there
    volumes.add(QLatin1Char('A'), Volumes::Removable, QStringLiteral("/tmp"));
    volumes.add(QLatin1Char('F'), Volumes::Removable, QStringLiteral("/tmp"));
    Module2 m(volumes, dialogs);
    // The fake's own C: plus the added A and F make 3; removing F leaves 2.
    EXPECT_EQ(m.CountDrives(), 3);
    volumes.remove(QLatin1Char('F'));
    EXPECT_EQ(m.CountDrives(), 2);
}

class DriveFigures : public ::testing::Test {
protected:
    FakeDialogs dialogs;
    FakeVolumes volumes;
    // Declared after volumes and dialogs, so both exist when Module2 is built from them.
    Module2 m{volumes, dialogs};
    const QString F = QStringLiteral("F:\\");

    // totalFree defaults to 0. The drive is returned so a test can go on to change its
    // readability, label or clusters.
    FakeVolumes::Drive& addF(uint64_t total, uint64_t available, uint64_t totalFree = 0)
    {
        FakeVolumes::Drive& d = volumes.add(QLatin1Char('F'), Volumes::Removable, QStringLiteral("/tmp"));
        FakeVolumes::setCapacity(d, total, available, totalFree);
        return d;
    }
};

TEST_F(DriveFigures, SizeInMegabytesAndLabel)
{
    struct Row {
        uint64_t total;
        const char* mb;
        const char* label;
    } rows[] = {
        {2000000000, "1907", "1907 MB (2 GB) "},
        {300 * 1024, "0", "0 MB (0 GB) "},  // no unit thresholds here
        {524288, "1", "1 MB (0 GB) "},  // half away
        {1610612736, "1536", "1536 MB (2 GB) "},
    };
    // MB is total / 2^20 and GB is total / 2^30, each rounded with halves going up. 2000000000
    // gives 1907.35 MB and 1.86 GB, shown as 1907 and 2. 524288 is exactly 0.5 MB, shown as 1.
    // 1610612736 is 1.5 GB, shown as 2. Labels keep a trailing space.
    for (const Row& r : rows) {
        addF(r.total, r.total / 2);
        EXPECT_EQ(m.DriveSizeinMB(F).toStdString(), r.mb);
        EXPECT_EQ(m.DriveSizeLabel(F).toStdString(), r.label);
    }
}

TEST_F(DriveFigures, UsedIsTotalMinusTotalFreeNotMinusAvailable)
{
    // A quota: the user may write 100 MB although 300 MB are free.
    addF(1000ull << 20, 100ull << 20, 300ull << 20);
    EXPECT_EQ(m.DriveUsedinMB(F), QStringLiteral("700"));
    EXPECT_EQ(m.DriveUsedLabel(F), QStringLiteral("700 MB (1 GB) "));
    EXPECT_EQ(m.spaceLeftOn(F), QStringLiteral("100 MB"));
    // Used is 1000 - 300 = 700 MB, while the space left follows available. 700 MB is 0.68 GB,
    // shown as 1. The caption's double spaces match the labels' trailing spaces.
    const Module2::Usage u = m.usage(F, F);
    EXPECT_EQ(u.maximum, 1000);
    EXPECT_EQ(u.value, 700);
    EXPECT_EQ(u.caption, QStringLiteral("Drive F:\\ has 700 MB (1 GB)  of 1000 MB (1 GB)  Max used"));
}

TEST_F(DriveFigures, UnreadableDriveGivesZeros)
{
    addF(2000000000, 1000000000).readable = false;
    EXPECT_EQ(m.DriveTotalBytes(F), 0);
    EXPECT_EQ(m.DriveFreeBytes(F), 0);
    // Preset to nonzero so the check shows that a failing call writes 0 into it.
    FixedBytes free = 123;
    EXPECT_FALSE(m.DriveFreeBytes(F, &free));
    EXPECT_EQ(free, 0);
    EXPECT_EQ(m.sizeOfDrive(F), QStringLiteral("0 Bytes"));
    EXPECT_EQ(m.sizeOfDriveB(F), QStringLiteral("0 KB"));
    EXPECT_EQ(m.DriveSizeinMB(F), QStringLiteral("0"));
    EXPECT_EQ(m.DriveUsedinMB(F), QStringLiteral("0"));
    EXPECT_EQ(m.DriveSizeLabel(F), QStringLiteral("0 MB (0 GB) "));
    EXPECT_EQ(m.DriveUsedLabel(F), QStringLiteral("0 MB (0 GB) "));
    // A letter not in use reads the same way.
    EXPECT_EQ(m.sizeOfDrive(QStringLiteral("Q:\\")), QStringLiteral("0 Bytes"));
}

TEST_F(DriveFigures, LargeDriveKeepsItsRealSize)
{
    // 2 TB in 4096-byte clusters of 8 sectors: more than 2^31 sectors.
    addF(2000000000000ull, 1000000000000ull);
    EXPECT_EQ(m.DriveTotalBytes(F), toFixed(2000000000000ll));
    EXPECT_EQ(m.DriveFreeBytes(F), toFixed(1000000000000ll));
    // 2000000000000 / 2^20 = 1907348.6 and / 2^30 = 1862.6, shown as 1907349 and 1863;
    // sizeOfDriveB has no trailing space, sizeOfDrive has one.
    EXPECT_EQ(m.sizeOfDriveB(F), QStringLiteral("1907349 MB (1863 GB)"));
    EXPECT_EQ(m.sizeOfDrive(F), QStringLiteral("1907349 MB (1863 GB) "));
}

TEST_F(DriveFigures, FreeBytesComeFromClusters)
{
    // Capacity is zero, so nonzero figures can only come from the cluster numbers. Total
    // multiplies the first, second and fourth (10240000 bytes), free the first, second and third
    // (2048000 bytes).
    FakeVolumes::Drive& d = addF(0, 0);
    d.clusters = {4, 512, 1000, 5000};
    EXPECT_EQ(m.DriveTotalBytes(F), toFixed(4ll * 512 * 5000));
    EXPECT_EQ(m.DriveFreeBytes(F), toFixed(4ll * 512 * 1000));
}

TEST_F(DriveFigures, UploadRootWithForwardSlashIsQueriedAsGiven)
{
    // Cleared so only this test's queries are counted.
    volumes.spaceQueries.clear();
    m.spaceLeftOn(QStringLiteral("C:/"));
    ASSERT_EQ(volumes.spaceQueries.size(), 1);
    EXPECT_EQ(volumes.spaceQueries.first(), QStringLiteral("C:/"));
    // Expected to equal sizeTextA of 50 GiB, the free space the fake reports for C:.
    EXPECT_EQ(m.spaceLeftOn(QStringLiteral("C:/")), sizeTextA(double(50ull << 30)));
}

TEST_F(DriveFigures, DriveNameIsCutAtNulAndEmptyWhenUnreadable)
{
    FakeVolumes::Drive& d = addF(1 << 20, 1 << 20);
    d.label = QStringLiteral("STICK");
    EXPECT_EQ(m.GetDriveName(F), QStringLiteral("STICK"));
    d.label = QStringLiteral("AB") + QChar(0) + QStringLiteral("CD");
    // The name ends at the first NUL, so "AB\0CD" reads as "AB".
    EXPECT_EQ(m.GetDriveName(F), QStringLiteral("AB"));
    d.label.clear();
    EXPECT_EQ(m.GetDriveName(F), QString());
    d.label = QStringLiteral("X");
    d.labelReadable = false;
    // An unreadable label, like a letter with no drive, gives an empty string rather than the
    // stored text.
    EXPECT_EQ(m.GetDriveName(F), QString());
    EXPECT_EQ(m.GetDriveName(QStringLiteral("Q:\\")), QString());
}

TEST_F(DriveFigures, RefusedNameShowsNameNotSet)
{
    FakeVolumes::Drive& d = addF(1 << 20, 1 << 20);
    d.label = QStringLiteral("OLD");
    m.SetDriveName(F, QStringLiteral("NEW"));
    EXPECT_TRUE(dialogs.shownMessages.isEmpty());
    EXPECT_EQ(volumes.drive(QLatin1Char('F'))->label, QStringLiteral("NEW"));

    // From here the fake refuses the label, which Module2 must report with a critical box. The
    // label keeps NEW, yet both attempts reached the volume's label call.
    volumes.drive(QLatin1Char('F'))->refuseLabelWhy = QStringLiteral("too long");
    dialogs.expectMessage(texts::nameNotSet, QStringLiteral("Error!"), Dialogs::Icon::Critical, Dialogs::Buttons::Ok,
                          Dialogs::Answer::Ok);
    m.SetDriveName(F, QStringLiteral("A NAME FAR TOO LONG"));
    dialogs.verifyAllUsed();
    EXPECT_EQ(volumes.drive(QLatin1Char('F'))->label, QStringLiteral("NEW"));
    ASSERT_EQ(volumes.setLabelCalls.size(), 2);
    EXPECT_EQ(volumes.setLabelCalls.last().first, F);
}

}  // namespace

#include "transfer/spaceneeded.h"

#include <gtest/gtest.h>

TEST(SpaceNeeded, FolderEntriesOfOneNameOnEachFileSystem)
{
    const QString long20 = QStringLiteral("twenty characters!!!");
    ASSERT_EQ(long20.size(), 20);
    struct Case {
        const char* fs;
        QString name;
        uint64_t bytes;
    } cases[] = {
        // exFAT: a file entry, a stream entry, and a name entry per 15 characters.
        {"exfat", QStringLiteral("a.mp3"), 3 * 32},
        {"exfat", QStringLiteral("fifteen chars!!"), 3 * 32},
        {"exfat", QStringLiteral("sixteen chars!!!"), 4 * 32},
        {"exfat", QString(255, QLatin1Char('x')), (2 + 17) * 32},
        // FAT: the 8.3 entry alone where the name fits it, else a long-name entry per 13 characters.
        {"vfat", QStringLiteral("SONG.MP3"), 32},
        {"vfat", QStringLiteral("song.mp3"), 2 * 32},  // Linux keeps lower case in a long name
        {"vfat", QStringLiteral("README"), 32},
        {"vfat", QStringLiteral("Song.mp3"), 2 * 32},
        {"vfat", QStringLiteral("song9.mpeg"), 2 * 32},
        {"vfat", QStringLiteral("a.b.c"), 2 * 32},
        {"vfat", QStringLiteral("my song.mp3"), 2 * 32},
        {"vfat", QStringLiteral("björk.mp3"), 2 * 32},
        {"vfat", long20, 3 * 32},
        // ext: 8 bytes and the name's UTF-8 bytes, to a multiple of 4.
        {"ext4", QStringLiteral("a.mp3"), 16},
        {"ext4", QStringLiteral("björk.mp3"), 20},
        {"ext3", QStringLiteral("abcd"), 12},
        // Unknown layouts count nothing for the name.
        {"ntfs", long20, 0},
        {"", long20, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folderBytesOfName(c.name, QLatin1String(c.fs)), c.bytes) << c.fs << " " << c.name.toStdString();
}

TEST(SpaceNeeded, EveryFileTakesWholeClustersAndTheFolderGrowsByClusters)
{
    const uint64_t k128 = 128 * 1024;
    QList<FileToPlace> small;
    for (int i = 0; i < 700; ++i)
        small.append({QStringLiteral("f%1.bin").arg(i, 3, 10, QLatin1Char('0')), 1024});
    // 700 clusters of data; 700 names of 3 entries are 67,200 bytes: one more cluster.
    EXPECT_EQ(spaceNeeded(small, k128, QStringLiteral("exfat")), toFixed(701 * k128));
    EXPECT_EQ(spaceNeeded(small, k128, QStringLiteral("ntfs")), toFixed(700 * k128));

    struct Case {
        const char* what;
        QList<FileToPlace> files;
        uint64_t cluster;
        const char* fs;
        int64_t bytes;
    } cases[] = {
        {"an empty file takes no cluster", {{QStringLiteral("E"), 0}}, 4096, "", 0},
        {"exactly one cluster", {{QStringLiteral("A"), 4096}}, 4096, "", 4096},
        {"one byte more takes another", {{QStringLiteral("A"), 4097}}, 4096, "", 8192},
        {"the folder's entries take a cluster", {{QStringLiteral("A"), 4096}}, 4096, "vfat", 8192},
        {"no cluster figure: bytes as they are", {{QStringLiteral("A"), 10}, {QStringLiteral("B"), 5}}, 0, "", 15},
        {"a size that cannot be read counts nothing", {{QStringLiteral("A"), -1}}, 4096, "", 0},
        {"large files stay exact", {{QStringLiteral("A"), 5'000'000'000LL}}, 32768, "", 5'000'003'584LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spaceNeeded(c.files, c.cluster, QLatin1String(c.fs)), toFixed(c.bytes)) << c.what;
}

/*
 * Tests the copy step's helpers and one run against a missing destination. Percents are checked
 * past 32-bit sizes, and destinations keep only the file name. Error reports name five files and
 * count the rest. Listing returns only ordinary files with their sizes and sets unreadable names
 * apart. The last test runs startcopys through fake volumes, a fake copier and a view that records
 * each event, with a destination letter that has no drive.
 */
#include "transfer/filelisting.h"
#include "transfer/copyrun.h"
#include "transfer/modcopy.h"

#include "support/fakefilecopier.h"
#include "support/fakevolumes.h"
#include "support/recordingview.h"
#include "support/texts.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(CopyPercent, CountsEverySizeExactly)
{
    const uint64_t GiB = 1ull << 30;
    struct Case {
        uint64_t total, done;
        int percent;
    };
    const Case cases[] = {
        {0, 0, 100},  // an empty file is complete
        {4, 2, 50},
        {3, 1, 33},
        {3 * GiB, 3 * GiB / 2, 50},  // past 2 GiB: no sign trouble
        {3 * GiB, 3 * GiB - 1, 99},
        {5 * GiB, GiB, 20},  // past 4 GiB: still reported
        {~0ull, ~0ull / 2, 49},  // no overflow of done * 100
        {10, 10, 100},
        {10, 11, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopyPercent(c.total, c.done), c.percent) << c.total << " " << c.done;
}

TEST(OverallPercent, CutsTowardZero)
{
    // 1/3 and 2/3 give 33 and 66: the fraction is cut, not rounded.
    EXPECT_EQ(OverallPercent(1, 3), 33);
    EXPECT_EQ(OverallPercent(2, 3), 66);
    EXPECT_EQ(OverallPercent(3, 3), 100);
    // No files at all gives 0 overall, while CopyPercent calls an empty file complete.
    EXPECT_EQ(OverallPercent(0, 0), 0);
}

TEST(DestinationFor, JoinsWithoutDoublingAndDropsSourceFolders)
{
    // Only the file name is kept; Music and Live are dropped.
    EXPECT_EQ(destinationFor(QStringLiteral("F:\\Dest"), QStringLiteral("C:\\Music\\Live\\a.mp3")),
              QStringLiteral("F:\\Dest\\a.mp3"));
    // A root destination that already ends in a backslash gets no second one.
    EXPECT_EQ(destinationFor(QStringLiteral("F:\\"), QStringLiteral("C:\\Music\\Live\\a.mp3")),
              QStringLiteral("F:\\a.mp3"));
}

TEST(CopyErrorText, NamesTheFirstFiveAndCountsTheRest)
{
    QList<CopyFailure> failures;
    for (int i = 1; i <= 7; ++i)
        failures.append({QStringLiteral("C:\\f%1.mp3").arg(i), 5, QStringLiteral("Reason %1.").arg(i)});
    EXPECT_EQ(copyErrorText(failures),
              QStringLiteral("Copy Error - 7 files could not be copied:\nC:\\f1.mp3: Reason 1.\nC:\\f2.mp3: Reason 2.\n"
                             "C:\\f3.mp3: Reason 3.\nC:\\f4.mp3: Reason 4.\nC:\\f5.mp3: Reason 5.\n(and 2 more)"));
    // One failure says file, not files, and a stop reason adds a closing line.
    EXPECT_EQ(copyErrorText(failures.mid(0, 1), QStringLiteral("The destination drive cannot be found.")),
              QStringLiteral("Copy Error - 1 file could not be copied:\nC:\\f1.mp3: Reason 1.\nThe copy stopped: The "
                             "destination drive cannot be found."));
}

TEST(FileListing, OrdinaryFilesByNameOnly)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    // The dot-named file does not come back in the list below.
    for (const char* n : {"b.mp3", "A.mp3", "c10.mp3", "c9.mp3", ".hidden"}) {
        QFile f(d.filePath(QLatin1String(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    d.mkdir(QStringLiteral("sub"));
    // A dangling link is left out, like the sub folder.
    QFile::link(d.filePath(QStringLiteral("gone")), d.filePath(QStringLiteral("dangling.mp3")));
    QStringList names;
    ASSERT_TRUE(listOrdinaryFiles(tmp.path(), &names));
    // Order ignores case, A before b, and compares digits as text, so c10 comes before c9.
    EXPECT_EQ(names, (QStringList{QStringLiteral("A.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c10.mp3"),
                                  QStringLiteral("c9.mp3")}));
    // A missing folder returns false and empties the list, which held four names.
    EXPECT_FALSE(listOrdinaryFiles(d.filePath(QStringLiteral("missing")), &names));
    EXPECT_TRUE(names.isEmpty());
}

// Sizes come with the listing: a link counts as the file it leads to; a name that is not
// text is told apart, never dropped in silence.
TEST(FileListing, SizesComeWithTheFilesAndNamesThatAreNotTextAreTold)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    for (const auto& [name, bytes] : {std::pair{"b.mp3", 3}, std::pair{"a.mp3", 1234}}) {
        QFile f(d.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(bytes));
    }
    // c.mp3 is a link to a.mp3 and is listed with a.mp3's 1234 bytes.
    ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("a.mp3")), d.filePath(QStringLiteral("c.mp3"))));
    // Written as raw bytes because the name holds a byte that is not valid text and cannot come
    // from a QString.
    const QByteArray bad = QFile::encodeName(tmp.path()) + "/bad\xFF.mp3";
    const int fd = ::open(bad.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Qt cannot name it to remove it with the rest of the folder.
    const auto removeBad = qScopeGuard([&] { ::unlink(bad.constData()); });
    QList<ListedFile> files;
    QStringList unreadable;
    int passes = 0;
    ASSERT_TRUE(listOrdinaryFiles(
        tmp.path(), &files, [&] { ++passes; }, &unreadable));
    ASSERT_EQ(files.size(), 3);
    const std::pair<QString, qint64> want[] = {
        {QStringLiteral("a.mp3"), 1234}, {QStringLiteral("b.mp3"), 3}, {QStringLiteral("c.mp3"), 1234}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(files[i].name, want[i].first);
        EXPECT_EQ(files[i].size, want[i].second) << want[i].first.toStdString();
    }
    // The unreadable name is reported with the replacement character where the bad byte was, and
    // it is not among the listed files.
    EXPECT_EQ(unreadable, QStringList{d.filePath(QStringLiteral("bad\uFFFD.mp3"))});
    // The callback ran four times here, for a folder of four entries.
    EXPECT_EQ(passes, 4);
}

TEST(StartCopys, AGoneDestinationIsReportedAndOnlyTheUploadStopsAtIt)
{
    // Both settings meet the same missing drive; only the report and the end differ.
    for (bool stopOnStepFailure : {false, true}) {
        SCOPED_TRACE(stopOnStepFailure);
        FakeVolumes volumes;
        FakeFileCopier copier;
        WizardFlags flags;
        QObject window;
        RecordingView view;
        view.sources = {QStringLiteral("F:\\a.mp3"), QStringLiteral("F:\\b.mp3")};
        view.natives = {QStringLiteral("/nowhere/a.mp3"), QStringLiteral("/nowhere/b.mp3")};
        view.destination = QStringLiteral("Q:\\");  // no such drive
        CopyRunSetup s = runSetup(view, window, flags, copier, volumes);
        s.stopOnStepFailure = stopOnStepFailure;
        startcopys(s);
        // No copy is ever begun: each file fails before it reaches the copier.
        EXPECT_TRUE(copier.calls.isEmpty());
        // The first field is the same value the report title shows.
        EXPECT_EQ(view.events.last(), QStringLiteral("completed 19 2 of 2"));
        EXPECT_EQ(view.reportTitle, QStringLiteral("19"));
        EXPECT_EQ(view.notCopied, 2) << "a file never tried after a stop is not copied either";
        // Stopping names only the first file and closes with the stop reason; going on fails each
        // file alone and still reaches overall completion.
        if (stopOnStepFailure) {
            EXPECT_EQ(view.report,
                      QStringLiteral("Copy Error - 1 file could not be copied:\nF:\\a.mp3: The destination "
                                     "drive cannot be found.\nThe copy stopped: The destination drive "
                                     "cannot be found."));
        } else {
            EXPECT_EQ(view.report,
                      QStringLiteral("Copy Error - 2 files could not be copied:\nF:\\a.mp3: The destination "
                                     "drive cannot be found.\nF:\\b.mp3: The destination drive cannot be "
                                     "found."));
            EXPECT_TRUE(view.events.contains(texts::overallComplete));
        }
    }
}

}  // namespace

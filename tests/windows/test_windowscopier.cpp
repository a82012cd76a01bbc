/*
 * Tests WindowsFileCopier against the removable drive that Wine maps onto a folder, covering whole
 * copies with progress, replacing an existing file only with a finished copy, named failures,
 * ordered answers to queued copies, and cancel. Blocking copies go through copyFile. Queued copies
 * go through copy() and are answered through callbacks, and each test calls finishPending() before
 * it checks those answers and expects it to return an empty result. Most tests then list the drive
 * folder to show that no temporary file was left beside the copies.
 */
#include "platform/windows/copier/filecopier_windows.h"
#include "winetest.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
// Every name in the folder, hidden ones included: a leftover temporary file shows here.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
}  // namespace

// Each file is copied with the blocking copyFile, and the last progress report must show total and
// done equal to the file's size.
TEST(WindowsFileCopier, CopiesFilesOntoTheDriveWholeWithProgress)
{
    KV_REQUIRE_WINE_DRIVE();
    QTemporaryDir pc;
    DriveFolder stick(QStringLiteral("kv-copy"));
    // The empty file shows that a report still arrives when there are zero bytes to move (reports
    // > 0, total 0, done 0), while 3 << 20 gives a 3,145,728-byte copy that spans many reports.
    const struct {
        QString name;
        QByteArray data;
    } files[] = {
        {QStringLiteral("one.mp3"), randomBytes(3 << 20)},
        {QStringLiteral("two.ogg"), randomBytes(200000)},
        {QStringLiteral("empty.txt"), QByteArray()},
    };
    WindowsFileCopier copier;
    for (const auto& f : files) {
        ASSERT_TRUE(writeWhole(pc.filePath(f.name), f.data));
        // These are reset for each file, so every file's final report is checked on its own.
        uint64_t lastTotal = 0, lastDone = 0;
        int reports = 0;
        const FileCopier::Result r =
            copier.copyFile(pc.filePath(f.name), stick.filePath(f.name), [&](uint64_t total, uint64_t done) {
                lastTotal = total;
                lastDone = done;
                ++reports;
                return 0;
            });
        ASSERT_TRUE(r.ok) << f.name.toStdString() << ": " << r.reason.toStdString();
        EXPECT_EQ(r.error, 0);
        // readWhole returns "<unreadable>" when it cannot open the file, so a missing empty.txt
        // fails here instead of matching its empty data.
        EXPECT_TRUE(readWhole(stick.filePath(f.name)) == f.data) << f.name.toStdString();
        EXPECT_GT(reports, 0) << f.name.toStdString();
        EXPECT_EQ(lastTotal, uint64_t(f.data.size()));
        EXPECT_EQ(lastDone, uint64_t(f.data.size()));
    }
    // Nothing is queued here, yet finishPending() must still return an empty result after blocking
    // copies.
    EXPECT_TRUE(copier.finishPending().isEmpty());
    // namesIn sorts by name, which is why the expected list is alphabetical rather than in copy
    // order.
    EXPECT_EQ(namesIn(stick.path()), (QStringList{"empty.txt", "one.mp3", "two.ogg"})) << "no temporary file left";
}

// A queued 32 MiB copy onto a.mp3 is cancelled at once, and the old three-byte file must survive
// untouched with no temporary beside it. A blocking copy then replaces it with the 1 MiB data.
TEST(WindowsFileCopier, ReplacesAnExistingFileOnlyWithTheWholeCopy)
{
    KV_REQUIRE_WINE_DRIVE();
    QTemporaryDir pc;
    DriveFolder stick(QStringLiteral("kv-replace"));
    const QByteArray fresh = randomBytes(1 << 20);
    ASSERT_TRUE(writeWhole(pc.filePath(QStringLiteral("a.mp3")), fresh));
    ASSERT_TRUE(writeWhole(pc.filePath(QStringLiteral("big.mp3")), randomBytes(32 << 20)));
    ASSERT_TRUE(writeWhole(stick.filePath(QStringLiteral("a.mp3")), "old"));
    WindowsFileCopier copier;

    // Stopped as it starts: the old file stays as it was.
    QObject context;
    FileCopier::Result stopped;
    copier.copy(pc.filePath(QStringLiteral("big.mp3")), stick.filePath(QStringLiteral("a.mp3")), {}, &context, {},
                [&](FileCopier::Ticket, const FileCopier::Result& r) { stopped = r; });
    // The cancel comes straight after queuing, before finishPending() runs the queue.
    copier.cancel();
    EXPECT_TRUE(copier.finishPending().isEmpty());
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.error, ECANCELED);
    EXPECT_EQ(stopped.reason, QStringLiteral("The copy was stopped."));
    EXPECT_EQ(readWhole(stick.filePath(QStringLiteral("a.mp3"))), QByteArray("old"));
    EXPECT_EQ(namesIn(stick.path()), QStringList{"a.mp3"});

    const FileCopier::Result r =
        copier.copyFile(pc.filePath(QStringLiteral("a.mp3")), stick.filePath(QStringLiteral("a.mp3")), {});
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_TRUE(readWhole(stick.filePath(QStringLiteral("a.mp3"))) == fresh);
    EXPECT_EQ(namesIn(stick.path()), QStringList{"a.mp3"});
}

// Six bad copies must each fail with their own errno and reason. Afterwards the drive folder holds
// only "taken" and the PC folder only a.mp3, so no failure created a destination or a temporary
// file.
TEST(WindowsFileCopier, NamesEveryFailureAndLeavesNothing)
{
    KV_REQUIRE_WINE_DRIVE();
    QTemporaryDir pc;
    DriveFolder stick(QStringLiteral("kv-fail"));
    ASSERT_TRUE(writeWhole(pc.filePath(QStringLiteral("a.mp3")), "data"));
    // "taken" is a folder, so a copy onto that name must give EISDIR instead of replacing it.
    QDir().mkpath(stick.filePath(QStringLiteral("taken")));
    WindowsFileCopier copier;
    const struct {
        QString source, dest;
        FileCopier::Bounds bounds;
        int error;
        // In the last two cases Bounds is filled by position. A drive folder in the first field
        // with a source on the PC gives the source error, and the Wine drive in the second field
        // with a destination on the PC gives the destination error.
        QString reason;
    } cases[] = {
        {pc.filePath(QStringLiteral("gone.mp3")),
         stick.filePath(QStringLiteral("gone.mp3")),
         {},
         ENOENT,
         QStringLiteral("The source file is gone.")},
        {pc.path(),
         stick.filePath(QStringLiteral("folder")),
         {},
         EISDIR,
         QStringLiteral("The source is a folder, not a file.")},
        {pc.filePath(QStringLiteral("a.mp3")),
         stick.filePath(QStringLiteral("no/such/a.mp3")),
         {},
         ENOENT,
         QStringLiteral("The destination folder does not exist.")},
        {pc.filePath(QStringLiteral("a.mp3")),
         stick.filePath(QStringLiteral("taken")),
         {},
         EISDIR,
         QStringLiteral("A folder of that name is in the way.")},
        {pc.filePath(QStringLiteral("a.mp3")),
         stick.filePath(QStringLiteral("a.mp3")),
         {stick.path(), QString()},
         ELOOP,
         QStringLiteral("The source file lies outside its drive (through a link or another drive).")},
        {pc.filePath(QStringLiteral("a.mp3")),
         pc.filePath(QStringLiteral("b.mp3")),
         {QString(), wineDrive()},
         ELOOP,
         QStringLiteral("The destination folder lies outside the drive (through a link or another drive).")},
    };
    for (const auto& c : cases) {
        // No progress callback is passed; only the bounds vary from case to case.
        const FileCopier::Result r = copier.copyFile(c.source, c.dest, {}, c.bounds);
        EXPECT_FALSE(r.ok) << c.dest.toStdString();
        EXPECT_EQ(r.error, c.error) << c.dest.toStdString();
        EXPECT_EQ(r.reason, c.reason) << c.dest.toStdString();
    }
    EXPECT_EQ(namesIn(stick.path()), QStringList{"taken"});
    EXPECT_EQ(namesIn(pc.path()), QStringList{"a.mp3"});
}

// Five copies are queued, and their callbacks must record the ticket numbers in the order the
// tickets were handed out, all before finishPending() returns.
TEST(WindowsFileCopier, AnswersInOrderAndCommitsAfterTheLastCopy)
{
    KV_REQUIRE_WINE_DRIVE();
    QTemporaryDir pc;
    DriveFolder stick(QStringLiteral("kv-order"));
    WindowsFileCopier copier;
    QObject context;
    QList<uint64_t> answered;
    QList<FileCopier::Ticket> tickets;
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i);
        // The sizes 100000 to 100004 make every file distinct, so the size check below shows that
        // each copy landed under its own name.
        ASSERT_TRUE(writeWhole(pc.filePath(name), randomBytes(100000 + i)));
        tickets << copier.copy(pc.filePath(name), stick.filePath(name), {}, &context, {},
                               [&](FileCopier::Ticket t, const FileCopier::Result& r) {
                                   EXPECT_TRUE(r.ok) << r.reason.toStdString();
                                   answered << t.number;
                               });
    }
    EXPECT_TRUE(copier.finishPending().isEmpty());
    ASSERT_EQ(answered.size(), 5) << "every copy is answered before the commit";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(answered.at(i), tickets.at(i).number);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QFileInfo(stick.filePath(QStringLiteral("f%1.bin").arg(i))).size(), 100000 + i);
}

// Three queued 8 MiB copies are cancelled, and all three must still be answered.
TEST(WindowsFileCopier, CancelAnswersEveryCopyInHand)
{
    KV_REQUIRE_WINE_DRIVE();
    QTemporaryDir pc;
    DriveFolder stick(QStringLiteral("kv-cancel"));
    ASSERT_TRUE(writeWhole(pc.filePath(QStringLiteral("big.bin")), randomBytes(8 << 20)));
    WindowsFileCopier copier;
    QObject context;
    QList<int> errors;
    for (int i = 0; i < 3; ++i)
        copier.copy(pc.filePath(QStringLiteral("big.bin")), stick.filePath(QStringLiteral("c%1.bin").arg(i)), {},
                    &context, {}, [&](FileCopier::Ticket, const FileCopier::Result& r) { errors << r.error; });
    copier.cancel();
    EXPECT_TRUE(copier.finishPending().isEmpty());
    ASSERT_EQ(errors.size(), 3);
    // The first copy may already be done when the cancel comes; none after it starts.
    EXPECT_EQ(errors.at(1), ECANCELED);
    EXPECT_EQ(errors.at(2), ECANCELED);
    // A file on the drive is allowed only if the first copy finished with error 0; an empty folder
    // checks nothing.
    for (const QString& name : namesIn(stick.path()))
        EXPECT_EQ(errors.at(0), 0) << "only a finished copy is there: " << name.toStdString();
}

// By the names used here, a leftover starts with a dot and ends in ".korvane-" plus six
// characters. A name with no leading dot or with a five-character suffix is kept.
TEST(WindowsFileCopier, ClearsOnlyItsOwnLeftovers)
{
    KV_REQUIRE_WINE_DRIVE();
    DriveFolder stick(QStringLiteral("kv-left"));
    QDir().mkpath(stick.filePath(QStringLiteral("Music")));
    const QStringList ours = {QStringLiteral(".a.mp3.korvane-Ab3xY9"), QStringLiteral("Music/.b.ogg.korvane-000000")};
    const QStringList theirs = {QStringLiteral("a.mp3"), QStringLiteral(".a.mp3.korvane-short"),
                                QStringLiteral("a.mp3.korvane-Ab3xY9"), QStringLiteral("Music/.b.korvane-Ab3xY"),
                                QStringLiteral("Music/notes.txt")};
    for (const QString& n : ours + theirs)
        ASSERT_TRUE(writeWhole(stick.filePath(n), "x")) << n.toStdString();
    // The return value counts the removed files. The leftover under Music shows that subfolders
    // are searched too.
    EXPECT_EQ(WindowsFileCopier::clearLeftoversNow(stick.path()), ours.size());
    for (const QString& n : ours)
        EXPECT_FALSE(QFile::exists(stick.filePath(n))) << n.toStdString();
    for (const QString& n : theirs)
        EXPECT_TRUE(QFile::exists(stick.filePath(n))) << n.toStdString();
}

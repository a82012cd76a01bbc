/*
 * Exercises LinuxFileCopier. copyFile copies synchronously with an optional progress routine.
 * copy() queues copies that answer through ticketed callbacks on a context object. finishPending()
 * settles outstanding commits and returns those that failed late. The tests expect each copy to be
 * written first to a hidden temporary file in the destination folder and to take its name only
 * when committed; holdCommits(true) keeps commits waiting so the folder can be inspected in
 * between. Bounds limit which links may be crossed, and clearLeftovers/clearLeftoversNow remove
 * temporary files left by an earlier run.
 */
#include "platform/linux/copier/filecopier_linux.h"
#include "support/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <memory>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Gives deterministic pseudo-random bytes: the same size and seed always give the same data, so
// each test can compare a copy byte for byte against data it rebuilt itself.
QByteArray pattern(qint64 size, unsigned seed)
{
    QByteArray data(size, Qt::Uninitialized);
    std::mt19937 gen(seed);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(gen() & 0xFF);
    return data;
}

// Every name in the folder, hidden ones included: a leftover temporary file shows here.
QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Collects every (total, done) report and notes whether any arrived on a thread other than the
// application's main thread.
struct Recorder {
    QList<QPair<uint64_t, uint64_t>> reports;
    bool offThread = false;
    FileCopier::ProgressRoutine routine()
    {
        return [this](uint64_t total, uint64_t done) {
            reports.append({total, done});
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                offThread = true;
            // Returning 0 lets the copy go on; the stop case further down returns 1 to end it with
            // ECANCELED.
            return 0;
        };
    }
};

// Each test gets a fresh temporary folder with an empty "out" subfolder as the destination;
// sources are written beside it.
class FileCopierTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    LinuxFileCopier copier;
    QString src(const QString& n = QStringLiteral("src")) { return dir.filePath(n); }
    QString dst() { return dir.filePath(QStringLiteral("out")); }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out")));
    }
};

TEST_F(FileCopierTest, CopiesAreByteIdenticalAndProgressRisesToTheTotal)
{
    // The sizes cover an empty file, one byte, one byte past 1 MiB and an odd larger size, so both
    // the empty case and partial last chunks are reached; each size seeds its own data.
    const qint64 sizes[] = {0, 1, (1 << 20) + 1, 20 * (1 << 20) + 12345};
    for (qint64 size : sizes) {
        SCOPED_TRACE(size);
        const QByteArray data = pattern(size, unsigned(size));
        writeWhole(src(), data);
        const QString target = dst() + QStringLiteral("/copy.bin");
        // Each size starts with no target, so the copy below creates it.
        QFile::remove(target);
        Recorder rec;
        const FileCopier::Result r = copier.copyFile(src(), target, rec.routine());
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        // With commits not held, nothing is left pending after a successful synchronous copy.
        EXPECT_TRUE(copier.finishPending().isEmpty());
        EXPECT_EQ(r.error, 0);
        EXPECT_TRUE(r.reason.isEmpty());
        EXPECT_TRUE(readWhole(target) == data);
        // Only the final name may be in the folder; a temporary file left behind would show up
        // here.
        EXPECT_EQ(entries(dst()), QStringList{QStringLiteral("copy.bin")});

        ASSERT_FALSE(rec.reports.isEmpty());
        EXPECT_FALSE(rec.offThread);
        uint64_t last = 0;
        // Every report carries the full size as total and a done count that never falls and never
        // passes it; the last report must reach the size, even for 0 bytes.
        for (const auto& [total, done] : rec.reports) {
            EXPECT_EQ(total, uint64_t(size));
            EXPECT_GE(done, last);
            EXPECT_LE(done, total);
            last = done;
        }
        EXPECT_EQ(rec.reports.last().second, uint64_t(size));
        // The copy is expected to take the source's modification time.
        EXPECT_EQ(QFileInfo(target).lastModified(), QFileInfo(src()).lastModified());
    }
}

TEST_F(FileCopierTest, ReplacesAnExistingFileAndCopiesWithoutAProgressRoutine)
{
    // The old contents are longer than the new ones, so the result must hold exactly "new" with no
    // tail of the old bytes.
    writeWhole(dst() + QStringLiteral("/a.mp3"), "old contents that are longer than the new ones");
    writeWhole(src(), "new");
    const FileCopier::Result r = copier.copyFile(src(), dst() + QStringLiteral("/a.mp3"), {});
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_TRUE(copier.finishPending().isEmpty());
    EXPECT_EQ(readWhole(dst() + QStringLiteral("/a.mp3")), QByteArray("new"));
    EXPECT_EQ(entries(dst()), QStringList{QStringLiteral("a.mp3")});
}

TEST_F(FileCopierTest, SourceThatIsTheDestinationIsLeftWhole)
{
    const QByteArray data = pattern(3 << 20, 7);
    const QString file = dst() + QStringLiteral("/song.mp3");
    writeWhole(file, data);
    // Four names for one file: the plain path, one through a symbolic link to the folder, one with
    // ".." in it, and a hard link. Copying any of them onto the file must leave it whole, report
    // full progress and leave no temporary file.
    ASSERT_TRUE(QFile::link(dst(), dir.filePath(QStringLiteral("alias"))));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(dir.filePath(QStringLiteral("hard.mp3"))).constData()),
              0);

    const QString sameFile[] = {file, dir.filePath(QStringLiteral("alias/song.mp3")),
                                dst() + QStringLiteral("/../out/song.mp3"), dir.filePath(QStringLiteral("hard.mp3"))};
    for (const QString& source : sameFile) {
        SCOPED_TRACE(source.toStdString());
        Recorder rec;
        const FileCopier::Result r = copier.copyFile(source, file, rec.routine());
        EXPECT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_TRUE(copier.finishPending().isEmpty());
        EXPECT_TRUE(readWhole(file) == data);
        EXPECT_EQ(entries(dst()), QStringList{QStringLiteral("song.mp3")});
        ASSERT_FALSE(rec.reports.isEmpty());
        EXPECT_EQ(rec.reports.last(), qMakePair(uint64_t(data.size()), uint64_t(data.size())));
    }
}

TEST_F(FileCopierTest, ALinkAtTheDestinationNameIsReplacedNeverLookedThrough)
{
    const QByteArray data = pattern(300000, 21);
    writeWhole(src(), data);
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    writeWhole(victim, "keep me");
    struct Case {
        const char* what;
        QString target;  // where the link at the destination name points
    } cases[] = {
        {"a link to the source itself", src()},
        {"a link to another file", victim},
        {"a dangling link", dir.filePath(QStringLiteral("nowhere"))},
    };
    const QString dest = dst() + QStringLiteral("/song.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh link at the destination name.
        QFile::remove(dest);
        ASSERT_TRUE(QFile::link(c.target, dest));
        const FileCopier::Result r = copier.copyFile(src(), dest, {});
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_TRUE(copier.finishPending().isEmpty());
        // The link itself is replaced by a regular file. Its target is left as it was, and a
        // dangling target is never created.
        EXPECT_FALSE(QFileInfo(dest).isSymLink()) << "the copy took the link's place";
        EXPECT_TRUE(readWhole(dest) == data);
        EXPECT_TRUE(readWhole(src()) == data);
        EXPECT_EQ(readWhole(victim), QByteArray("keep me"));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    }
}

TEST_F(FileCopierTest, WithinBoundsNoLinkIsFollowedOffTheDrive)
{
    // A drive root with a real folder, and links planted to a folder and a file beside it.
    const QString stick = dir.filePath(QStringLiteral("stick"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(stick + QStringLiteral("/Music")));
    ASSERT_TRUE(QDir().mkpath(outside));
    writeWhole(outside + QStringLiteral("/secret.txt"), "private");
    writeWhole(stick + QStringLiteral("/Music/song.mp3"), "tune");
    ASSERT_TRUE(QFile::link(outside, stick + QStringLiteral("/Out")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.txt"), stick + QStringLiteral("/Music/link.mp3")));
    writeWhole(src(), "data");
    const QString folderOff =
        QStringLiteral("The destination folder lies outside the drive (through a link or another drive).");
    const QString sourceOff =
        QStringLiteral("The source file lies outside its drive (through a link or another drive).");

    // Bounds hold the source's drive root first and the destination's second, as the cases use
    // them; an empty root sets no limit on that side. Crossing a link gives ELOOP, and a path
    // ending outside the root gives EXDEV.
    struct Case {
        const char* what;
        QString source, dest;
        FileCopier::Bounds bounds;
        int error;  // 0: copied
        QString reason;
    } cases[] = {
        {"destination folder is a link", src(), stick + QStringLiteral("/Out/a.mp3"), {{}, stick}, ELOOP, folderOff},
        {"destination below a linked folder", src(), stick + QStringLiteral("/Out/sub/a.mp3"), {{}, stick}, ELOOP, folderOff},
        {"destination outside the root", src(), outside + QStringLiteral("/a.mp3"), {{}, stick}, EXDEV, folderOff},
        {"destination with .. in it", src(), stick + QStringLiteral("/Music/../../outside/a.mp3"), {{}, stick}, EXDEV, folderOff},
        {"source is a link",
         stick + QStringLiteral("/Music/link.mp3"),
         dst() + QStringLiteral("/a.mp3"),
         {stick, {}},
         ELOOP,
         sourceOff},
        {"source through a linked folder",
         stick + QStringLiteral("/Out/secret.txt"),
         dst() + QStringLiteral("/a.mp3"),
         {stick, {}},
         ELOOP,
         sourceOff},
        {"within the drive both ways",
         stick + QStringLiteral("/Music/song.mp3"),
         stick + QStringLiteral("/Music/copy.mp3"),
         {stick, stick},
         0,
         {}},
        {"without bounds a linked folder is the person's own", src(), stick + QStringLiteral("/Out/mine.mp3"), {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A snapshot of the outside folder, to show that a refused copy wrote nothing there.
        const QStringList before = entries(outside);
        const FileCopier::Result r = copier.copyFile(c.source, c.dest, {}, c.bounds);
        EXPECT_TRUE(copier.finishPending().isEmpty());
        EXPECT_EQ(r.ok, c.error == 0);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.reason.toStdString(), c.reason.toStdString());
        if (c.error) {
            EXPECT_EQ(entries(outside), before) << "nothing written off the drive";
            // No case copies into dst(), so it must stay empty; a refused source copy left no file
            // or temporary file there.
            EXPECT_EQ(entries(dst()), QStringList{}) << "nothing read from off the drive";
        } else {
            EXPECT_TRUE(QFileInfo(c.dest).isFile());
        }
    }
    // The two allowed cases really copied: within the drive both ways, and through the linked
    // folder when no bounds apply.
    EXPECT_EQ(readWhole(stick + QStringLiteral("/Music/copy.mp3")), QByteArray("tune"));
    EXPECT_EQ(readWhole(outside + QStringLiteral("/mine.mp3")), QByteArray("data"));
}

TEST_F(FileCopierTest, FailuresAreReportedInPlainWordsAndLeaveNothingBehind)
{
    writeWhole(src(), "data");
    ASSERT_TRUE(QDir(dst()).mkdir(QStringLiteral("taken")));
    // A pipe put where a listed file was: a plain open would wait for a writer for good.
    const QString pipe = src(QStringLiteral("pipe.mp3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // Should the open ever block again, a writer ends the test instead of hanging it.
    QTimer unblock;
    unblock.setSingleShot(true);
    QObject::connect(&unblock, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the copy waited on the pipe";
        // Opening the write end without blocking gives the pipe a writer, which lets an open of
        // the read end that is waiting return.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    unblock.start(5000);
    // Each failure maps to an errno and a fixed sentence; a FIFO counts as not a regular file and
    // gives EINVAL.
    struct Case {
        const char* what;
        QString source, dest;
        int error;
        const char* reason;
    } cases[] = {
        {"source missing", src(QStringLiteral("nothing")), dst() + QStringLiteral("/x"), ENOENT,
         "The source file is gone."},
        {"source is a folder", dst(), dir.filePath(QStringLiteral("x")), EISDIR, "The source is a folder, not a file."},
        {"destination folder missing", src(), dir.filePath(QStringLiteral("nowhere/x")), ENOENT,
         "The destination folder does not exist."},
        {"a folder holds the name", src(), dst() + QStringLiteral("/taken"), EISDIR,
         "A folder of that name is in the way."},
        {"source is a pipe", pipe, dst() + QStringLiteral("/x"), EINVAL, "The source is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileCopier::Result r = copier.copyFile(c.source, c.dest, {});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.reason.toStdString(), c.reason);
        // Only the "taken" folder remains after every case: no failure leaves a file or temporary
        // file behind.
        EXPECT_EQ(entries(dst()), QStringList{QStringLiteral("taken")});
    }
}

// Root writes through file modes, so the folder is made immutable instead.
class ReadOnlyFolder {
public:
    // Makes a folder unwritable for the object's lifetime. A non-root user gets mode 0555 and then
    // 0755 back. As root, the immutable attribute is set through FS_IOC_GETFLAGS and
    // FS_IOC_SETFLAGS and cleared again, since mode bits would not stop root. ok() is true only if
    // the lock took, so callers can skip the test otherwise.
    explicit ReadOnlyFolder(const QString& path) : path_(QFile::encodeName(path))
    {
        if (::geteuid() != 0) {
            ok_ = ::chmod(path_.constData(), 0555) == 0;
            return;
        }
        const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The flags are read first and only the immutable bit is added, so other attribute bits
        // keep their values; if either ioctl fails, ok_ stays false.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            ok_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // Undoes the lock the same way it was made, so the temporary folder can be deleted afterwards;
    // the mode restored is 0755 whatever it was before.
    ~ReadOnlyFolder()
    {
        if (::geteuid() != 0) {
            ::chmod(path_.constData(), 0755);
            return;
        }
        const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }
    bool ok() const { return ok_; }

private:
    QByteArray path_;
    bool ok_ = false;
};

TEST_F(FileCopierTest, ReadOnlyDestinationFolderKeepsItsFile)
{
    writeWhole(src(), "new");
    writeWhole(dst() + QStringLiteral("/a.txt"), "old");
    ReadOnlyFolder lock(dst());
    if (!lock.ok())
        GTEST_SKIP() << "cannot make the folder read-only here";
    const FileCopier::Result r = copier.copyFile(src(), dst() + QStringLiteral("/a.txt"), {});
    EXPECT_FALSE(r.ok);
    // Mode bits give EACCES and an immutable folder gives EPERM; both are worded as access denied.
    EXPECT_TRUE(r.error == EACCES || r.error == EPERM) << r.error;
    EXPECT_EQ(r.reason, QStringLiteral("The destination folder cannot be written: access is denied."));
    EXPECT_EQ(readWhole(dst() + QStringLiteral("/a.txt")), QByteArray("old"));
    EXPECT_EQ(entries(dst()), QStringList{QStringLiteral("a.txt")});
}

TEST_F(FileCopierTest, LongestNamesStillGetATemporaryFile)
{
    // The temporary name adds a prefix and suffix; a 255-byte name must not overflow it.
    const QString name = QString(QStringLiteral("é")).repeated(120) + QString(15, QLatin1Char('n'));
    // Each "é" is two bytes in UTF-8, so 120 of them plus 15 'n' make 255 bytes.
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    writeWhole(src(), "tune");
    const FileCopier::Result r = copier.copyFile(src(), dst() + QLatin1Char('/') + name, {});
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_TRUE(copier.finishPending().isEmpty());
    EXPECT_EQ(entries(dst()), QStringList{name});
}

// Matches the copier's temporary file names: a leading dot, any text, the fixed suffix, and
// exactly six ASCII letters or digits at the end.
QStringList hiddenTemps(const QString& folder)
{
    return entries(folder).filter(QRegularExpression(QStringLiteral("^\\..*\\.korvane-[A-Za-z0-9]{6}$")));
}

TEST_F(FileCopierTest, ACopyTakesItsNameOnlyWhenCommitted)
{
    EXPECT_TRUE(copier.finishPending().isEmpty()) << "nothing handed over yet";
    const QByteArray first = pattern(3 << 20, 11), second = pattern(5000, 12);
    writeWhole(src(QStringLiteral("one")), first);
    writeWhole(src(QStringLiteral("two")), second);
    writeWhole(src(QStringLiteral("empty")), {});
    writeWhole(dst() + QStringLiteral("/a.bin"), "old");

    // With commits held, finished copies wait as hidden temporary files, and no name is taken
    // until finishPending.
    copier.holdCommits(true);
    // Four copies: one replacing an existing file, one of an empty file, and two onto the same
    // name c.bin. Each has its own temporary file, so four are expected.
    for (const auto& [from, to] : {std::pair{"one", "a.bin"}, {"empty", "b.bin"}, {"one", "c.bin"}, {"two", "c.bin"}}) {
        const FileCopier::Result r =
            copier.copyFile(src(QLatin1String(from)), dst() + QLatin1Char('/') + QLatin1String(to), {});
        ASSERT_TRUE(r.ok) << from << ": " << r.reason.toStdString();
    }
    // The file being replaced still holds its old contents while its commit waits.
    EXPECT_EQ(readWhole(dst() + QStringLiteral("/a.bin")), QByteArray("old"));
    QStringList visible = entries(dst());
    for (const QString& t : hiddenTemps(dst()))
        visible.removeOne(t);
    EXPECT_EQ(visible, QStringList{QStringLiteral("a.bin")}) << "no copy at its name before its commit";
    EXPECT_EQ(hiddenTemps(dst()).size(), 4);

    EXPECT_TRUE(copier.finishPending().isEmpty());
    EXPECT_TRUE(readWhole(dst() + QStringLiteral("/a.bin")) == first);
    EXPECT_EQ(readWhole(dst() + QStringLiteral("/b.bin")), QByteArray());
    EXPECT_TRUE(readWhole(dst() + QStringLiteral("/c.bin")) == second) << "of two copies to one name the later wins";
    EXPECT_EQ(entries(dst()), (QStringList{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin")}));
}

TEST_F(FileCopierTest, CommitsLandInTheBackgroundWithoutAWaiter)
{
    // Batches gather for a moment; they must still be committed when no one asks.
    writeWhole(src(), pattern(5000, 14));
    for (const char* name : {"x.bin", "y.bin"})
        ASSERT_TRUE(copier.copyFile(src(), dst() + QLatin1Char('/') + QLatin1String(name), {}).ok);
    QElapsedTimer waited;
    waited.start();
    // Polls for up to ten seconds without calling finishPending, so the commits must happen on
    // their own in the background.
    while (entries(dst()) != QStringList{QStringLiteral("x.bin"), QStringLiteral("y.bin")} && waited.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_EQ(entries(dst()), (QStringList{QStringLiteral("x.bin"), QStringLiteral("y.bin")}));
    EXPECT_TRUE(readWhole(dst() + QStringLiteral("/y.bin")) == readWhole(src()));
    EXPECT_TRUE(copier.finishPending().isEmpty());
}

TEST_F(FileCopierTest, ACommitThatFailsIsReportedOnceByFinishPending)
{
    writeWhole(src(), pattern(200000, 13));
    enum class Fault { FolderRemoved, FolderReadOnly };
    struct Case {
        const char* what;
        Fault fault;
        const char* reason;
    } cases[] = {
        {"folder removed", Fault::FolderRemoved, "The destination folder does not exist."},
        {"folder made read-only", Fault::FolderReadOnly, "The destination folder cannot be written: access is denied."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString sub = dst() + QStringLiteral("/sub");
        ASSERT_TRUE(QDir(dst()).mkpath(QStringLiteral("sub")));
        const QString target = sub + QStringLiteral("/a.bin");
        writeWhole(target, "old");
        QFile::remove(dst() + QStringLiteral("/fine.bin"));

        copier.holdCommits(true);
        // Two copies in one held batch; only the one into sub is then spoiled, by removing sub or
        // locking it.
        ASSERT_TRUE(copier.copyFile(src(), target, {}).ok);
        ASSERT_TRUE(copier.copyFile(src(), dst() + QStringLiteral("/fine.bin"), {}).ok);
        std::unique_ptr<ReadOnlyFolder> lock;
        if (c.fault == Fault::FolderRemoved) {
            ASSERT_TRUE(QDir(sub).removeRecursively());
        } else {
            lock = std::make_unique<ReadOnlyFolder>(sub);
            // Pending commits are settled before skipping, so nothing is left in flight when the
            // test ends.
            if (!lock->ok()) {
                copier.finishPending();
                GTEST_SKIP() << "cannot make the folder read-only here";
            }
        }
        const QList<FileCopier::Late> late = copier.finishPending();
        // Only the spoiled copy is reported, with its source, its destination and the reason;
        // fine.bin still lands.
        ASSERT_EQ(late.size(), 1);
        EXPECT_EQ(late[0].sourceNative, src());
        EXPECT_EQ(late[0].destNative, target);
        EXPECT_FALSE(late[0].result.ok);
        EXPECT_EQ(late[0].result.reason.toStdString(), c.reason);
        if (c.fault == Fault::FolderRemoved) {
            EXPECT_EQ(late[0].result.error, ENOENT);
        } else {
            EXPECT_TRUE(late[0].result.error == EACCES || late[0].result.error == EPERM) << late[0].result.error;
            EXPECT_EQ(readWhole(target), QByteArray("old"));
        }
        EXPECT_TRUE(readWhole(dst() + QStringLiteral("/fine.bin")) == readWhole(src()));
        EXPECT_TRUE(copier.finishPending().isEmpty()) << "a failure is told once";
        // The lock is dropped first, since a locked sub could not be removed.
        lock.reset();
        QDir(sub).removeRecursively();
    }
}

// Every answer about a copy names it by the ticket it was handed out with: its progress,
// its end, and a commit that fails after it was told done.
TEST_F(FileCopierTest, EveryAnswerCarriesTheTicketOfItsCopy)
{
    writeWhole(src(), pattern(3 << 20, 31));
    ASSERT_TRUE(QDir(dst()).mkpath(QStringLiteral("sub")));
    const QStringList targets{dst() + QStringLiteral("/sub/a.bin"), dst() + QStringLiteral("/b.bin")};
    QObject context;
    QList<FileCopier::Ticket> handed, progressed, done;
    copier.holdCommits(true);
    for (const QString& target : targets) {
        // copy() returns a ticket at once. The progress callback records a ticket when its reports
        // begin, and the done callback records tickets in the order they are answered.
        handed << copier.copy(
            src(), target, {}, &context,
            [&](FileCopier::Ticket t, uint64_t, uint64_t) {
                if (progressed.isEmpty() || !(progressed.last() == t))
                    progressed << t;
            },
            [&](FileCopier::Ticket t, const FileCopier::Result& r) {
                EXPECT_TRUE(r.ok) << r.reason.toStdString();
                done << t;
            });
    }
    EXPECT_FALSE(handed[0] == handed[1]);
    QElapsedTimer waited;
    waited.start();
    // The callbacks are seen only while events are processed here, so the wait pumps the event
    // loop for up to twenty seconds.
    while (done.size() < handed.size() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done == handed);
    // Equal lists mean all reports of the first copy came before those of the second, each
    // carrying its own ticket.
    EXPECT_TRUE(progressed == handed) << "each copy's reports carry its own ticket";

    // Removing sub after both copies were told done spoils only the first commit; its late failure
    // carries the ticket it was handed out with.
    ASSERT_TRUE(QDir(dst() + QStringLiteral("/sub")).removeRecursively());
    const QList<FileCopier::Late> late = copier.finishPending();
    ASSERT_EQ(late.size(), 1);
    EXPECT_TRUE(late[0].ticket == handed[0]);
    EXPECT_EQ(late[0].destNative, targets[0]);
    EXPECT_EQ(readWhole(targets[1]), readWhole(src()));
}

// From another file system the name is not looked at before each copy: a folder there is
// refused all the same, whether the folder's first copy found it or it came later, and kept.
TEST_F(FileCopierTest, AFolderAtTheNameIsRefusedFromAnotherFileSystemToo)
{
    // A folder in /dev/shm counts as another file system only when its st_dev differs from that of
    // the destination; otherwise the test is skipped.
    QTemporaryDir other(QStringLiteral("/dev/shm/kv-filecopier-XXXXXX"));
    struct stat there {
    }, here{};
    if (!other.isValid() || ::stat(QFile::encodeName(other.path()).constData(), &there) != 0
        || ::stat(QFile::encodeName(dst()).constData(), &here) != 0 || there.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    const QString source = other.filePath(QStringLiteral("song.mp3"));
    writeWhole(source, pattern(5000, 41));
    ASSERT_TRUE(QDir(dst()).mkdir(QStringLiteral("before")));
    const char* inTheWay = "A folder of that name is in the way.";

    copier.holdCommits(true);
    // fine.mp3 opens the batch into dst(); "before" already exists at that point, and "later" is
    // made only afterwards.
    ASSERT_TRUE(copier.copyFile(source, dst() + QStringLiteral("/fine.mp3"), {}).ok);
    ASSERT_TRUE(QDir(dst()).mkdir(QStringLiteral("later")));
    const FileCopier::Result later = copier.copyFile(source, dst() + QStringLiteral("/later"), {});
    const FileCopier::Result before = copier.copyFile(source, dst() + QStringLiteral("/before"), {});
    const QList<FileCopier::Late> late = copier.finishPending();

    // "before" was already there when the folder was first used, so that copy is refused at once.
    EXPECT_FALSE(before.ok);
    EXPECT_EQ(before.error, EISDIR);
    EXPECT_EQ(before.reason.toStdString(), inTheWay);
    // Found only as it takes its name: told once its batch is committed.
    EXPECT_TRUE(later.ok);
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(late[0].destNative, dst() + QStringLiteral("/later"));
    EXPECT_EQ(late[0].result.error, EISDIR);
    EXPECT_EQ(late[0].result.reason.toStdString(), inTheWay);
    EXPECT_EQ(entries(dst()),
              (QStringList{QStringLiteral("before"), QStringLiteral("fine.mp3"), QStringLiteral("later")}));
    // The folder at "later" survives, still empty: the copy neither replaced it nor wrote into it.
    EXPECT_TRUE(QFileInfo(dst() + QStringLiteral("/later")).isDir());
    EXPECT_EQ(entries(dst() + QStringLiteral("/later")), QStringList());
    EXPECT_TRUE(readWhole(dst() + QStringLiteral("/fine.mp3")) == readWhole(source));
}

// A destination folder is opened once for the copies handed over together; a copy handed
// over after those looks it up afresh, so a folder put in its place is where it goes, even
// while the commits wait.
TEST_F(FileCopierTest, TheNextBatchFindsAFolderPutInPlaceOfTheLast)
{
    const QString sub = dst() + QStringLiteral("/sub");
    ASSERT_TRUE(QDir(dst()).mkdir(QStringLiteral("sub")));
    writeWhole(src(), pattern(5000, 42));
    copier.holdCommits(true);
    // a.mp3 is handed over into sub; then sub is renamed to old and a new sub is made while the
    // commit is held.
    ASSERT_TRUE(copier.copyFile(src(), sub + QStringLiteral("/a.mp3"), {}).ok);
    ASSERT_TRUE(QDir(dst()).rename(QStringLiteral("sub"), QStringLiteral("old")));
    ASSERT_TRUE(QDir(dst()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(copier.copyFile(src(), sub + QStringLiteral("/b.mp3"), {}).ok);
    EXPECT_TRUE(copier.finishPending().isEmpty());
    // b.mp3, handed over after the swap, goes to the new sub, and a.mp3 lands in the renamed
    // folder its batch had opened.
    EXPECT_EQ(entries(sub), QStringList{QStringLiteral("b.mp3")});
    EXPECT_EQ(entries(dst() + QStringLiteral("/old")), QStringList{QStringLiteral("a.mp3")});
}

// What a run cut short leaves in a folder, beside what a user keeps there: names that look
// like ours but are not (wrong length, wrong letters, no dot, another case), and ours that
// are no plain file.
struct LeftoverFolder {
    // ours lists the names a sweep must delete, and theirs every name it must keep.
    QStringList ours, theirs;
    std::vector<int> open;  // descriptors the test holds
    ~LeftoverFolder()
    {
        for (int fd : open)
            ::close(fd);
    }

    void make(const QString& folder)
    {
        const QString longStem = QString(200, QLatin1Char('s'));
        // Names counted as leftovers: a dot, any stem (long or non-ASCII too), the fixed suffix
        // and exactly six ASCII letters or digits.
        ours = {QStringLiteral(".a.mp3.korvane-Xy12Ab"), QStringLiteral(".b.korvane-000000"),
                QStringLiteral(".") + longStem + QStringLiteral(".korvane-zZ09aQ"),
                QStringLiteral(".d\u00e9j\u00e0 vu.ogg.korvane-AbCdEf")};
        // Near misses that must be kept: five or seven characters at the end, an underscore or a
        // non-ASCII character among the six, no leading dot, a capitalised suffix, an empty stem,
        // text after the six, and a stem one character longer than the long stem in ours.
        theirs = {QStringLiteral(".a.mp3.korvane-Xy12A"),
                  QStringLiteral(".a.mp3.korvane-Xy12Abc"),
                  QStringLiteral(".a.mp3.korvane-Xy_2Ab"),
                  QStringLiteral(".a.mp3.korvane-Xy12A\u00e9"),
                  QStringLiteral("a.mp3.korvane-Xy12Ab"),
                  QStringLiteral(".a.mp3.Korvane-Xy12Ab"),
                  QStringLiteral("..korvane-Xy12Ab"),
                  QStringLiteral(".a.mp3.korvane-Xy12Ab.bak"),
                  QStringLiteral(".") + longStem + QStringLiteral("s.korvane-zZ09aQ"),
                  QStringLiteral("song.mp3"),
                  QStringLiteral(".hidden")};
        for (const QString& n : ours + theirs)
            writeWhole(folder + QLatin1Char('/') + n, "bytes");
        // Ours by name, but a folder and a link: never a leftover file.
        QDir(folder).mkdir(QStringLiteral(".e.korvane-Folder"));
        QFile::link(folder + QStringLiteral("/song.mp3"), folder + QStringLiteral("/.f.korvane-LinkIt"));
        theirs << QStringLiteral(".e.korvane-Folder") << QStringLiteral(".f.korvane-LinkIt");
        // Ours, but still open in this process: a copy may be writing it.
        const QString held = QStringLiteral(".g.mp3.korvane-HeLd01");
        writeWhole(folder + QLatin1Char('/') + held, "bytes");
        // This descriptor stays open until the object is destroyed; the sweep must skip a
        // temporary file that is still open here.
        open.push_back(::open(QFile::encodeName(folder + QLatin1Char('/') + held).constData(), O_RDONLY | O_CLOEXEC));
        theirs << held;
    }
    // Returns the sorted listing expected after a sweep: every name in theirs plus the extra names
    // the caller passes.
    QStringList kept(QStringList more = {}) const
    {
        more += theirs;
        more.sort();
        return more;
    }
};

// The first copy of a run into a folder clears every temporary file of ours left there,
// whatever its name stands for, and nothing else.
TEST_F(FileCopierTest, TheFirstCopyIntoAFolderClearsItsLeftoversAndNothingElse)
{
    LeftoverFolder folder;
    folder.make(dst());
    // The held file really opened, so the "still open" case is actually tested.
    ASSERT_GE(folder.open.front(), 0);
    writeWhole(src(), pattern(5000, 31));
    ASSERT_TRUE(copier.copyFile(src(), dst() + QStringLiteral("/new.mp3"), {}).ok);
    EXPECT_TRUE(copier.finishPending().isEmpty());
    // The first copy into the folder swept it, so only new.mp3 joins the kept names.
    EXPECT_EQ(entries(dst()), folder.kept({QStringLiteral("new.mp3")}));
    EXPECT_TRUE(readWhole(dst() + QStringLiteral("/song.mp3")) == "bytes");
}

// The sweep of a drive's root reaches the folders right below it, never through a link,
// and leaves the temporary files of copies in hand alone.
TEST_F(FileCopierTest, ASweepOfADriveClearsItsRootAndTheFoldersBelowButNoCopyInHand)
{
    const QString root = dst();
    const QString music = root + QStringLiteral("/Music");
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Music/Deeper")));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());

    // A copy waiting for its commit keeps its temporary file.
    writeWhole(src(), pattern(5000, 32));
    copier.holdCommits(true);
    // inhand.mp3 waits for its commit, so its temporary file in Music is in use and must survive
    // the sweep.
    ASSERT_TRUE(copier.copyFile(src(), music + QStringLiteral("/inhand.mp3"), {}).ok);
    const QStringList inHand = hiddenTemps(music);
    ASSERT_EQ(inHand.size(), 1);

    LeftoverFolder atRoot, below;
    atRoot.make(root);
    below.make(music);
    const QString deeper = music + QStringLiteral("/Deeper/.x.mp3.korvane-DeEp01");
    const QString beyondLink = elsewhere.filePath(QStringLiteral(".y.mp3.korvane-LiNk01"));
    writeWhole(deeper, "bytes");
    writeWhole(beyondLink, "bytes");
    // Linked points outside the root; the sweep must not follow it.
    ASSERT_TRUE(QFile::link(elsewhere.path(), root + QStringLiteral("/Linked")));

    // The return value is the number of files deleted: exactly the leftovers at the root and one
    // level below. The deeper file, the one behind the link and the copy in hand are not counted.
    EXPECT_EQ(LinuxFileCopier::clearLeftoversNow(root), atRoot.ours.size() + below.ours.size());
    EXPECT_EQ(entries(root), atRoot.kept({QStringLiteral("Linked"), QStringLiteral("Music")}));
    EXPECT_EQ(entries(music), below.kept({QStringLiteral("Deeper"), inHand.first()}));
    EXPECT_TRUE(QFile::exists(deeper)) << "only one level below the root";
    EXPECT_TRUE(QFile::exists(beyondLink)) << "never through a link";

    // The held copy still commits after the sweep.
    EXPECT_TRUE(copier.finishPending().isEmpty());
    EXPECT_TRUE(readWhole(music + QStringLiteral("/inhand.mp3")) == readWhole(src()));
}

// The page's sweep runs off the caller's thread and still gets there on its own.
TEST_F(FileCopierTest, ASweepAskedForReturnsAtOnceAndClearsInTheBackground)
{
    LeftoverFolder folder;
    folder.make(dst());
    // The call returns at once; the loop polls for up to ten seconds until the background sweep
    // leaves only the kept names.
    copier.clearLeftovers(dst());
    QElapsedTimer waited;
    waited.start();
    while (entries(dst()) != folder.kept() && waited.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_EQ(entries(dst()), folder.kept());
}

// Big enough that the copy is still running at its first report.
constexpr qint64 kSlowSize = qint64(160) << 20;

TEST_F(FileCopierTest, WindowEventsRunOnTheCallingThreadDuringALongCopy)
{
    writeWhole(src(), pattern(kSlowSize, 3));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A 1 ms timer on this thread can only tick while its events are processed, so ticks after the
    // call show that copyFile kept the event loop running during the 160 MiB copy.
    timer.start(1);
    const FileCopier::Result r = copier.copyFile(src(), dst() + QStringLiteral("/big"), {});
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_GT(ticks, 0);
}

TEST_F(FileCopierTest, StoppedOrShrinkingCopyKeepsTheOldFile)
{
    const QByteArray data = pattern(kSlowSize, 5);
    const QString target = dst() + QStringLiteral("/a.bin");
    struct Case {
        const char* what;
        int error;
        const char* reason;
        bool cutSource;
    } cases[] = {
        {"routine asks to stop", ECANCELED, "The copy was stopped.", false},
        {"source cut short", EIO, "The source file changed while it was being copied.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeWhole(src(), data);
        writeWhole(target, "old");
        bool acted = false;
        // At the first report before the end, the routine either returns 1 to stop or cuts the
        // source to 1000 bytes and goes on. Both must fail and leave "old" in place.
        const FileCopier::Result r = copier.copyFile(src(), target, [&](uint64_t total, uint64_t done) {
            if (done == total || acted)
                return 0;
            acted = true;
            if (!c.cutSource)
                return 1;
            EXPECT_EQ(::truncate(QFile::encodeName(src()).constData(), 1000), 0);
            return 0;
        });
        // A copy that never reported before its end cannot exercise either case, so the test is
        // skipped.
        if (!acted)
            GTEST_SKIP() << "the copy finished before its first report";
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.reason.toStdString(), c.reason);
        EXPECT_EQ(readWhole(target), QByteArray("old"));
        EXPECT_EQ(entries(dst()), QStringList{QStringLiteral("a.bin")});
    }
}

// Copies handed over while one is going wait their turn: they are made and answered in the
// order handed over, and cancel() gives up every one of them, leaving nothing behind.
TEST_F(FileCopierTest, CopiesHandedOverTogetherAreAnsweredInOrderAndCancelledTogether)
{
    const QByteArray big = pattern(kSlowSize, 21), small = pattern(3000, 22);
    writeWhole(src(QStringLiteral("big")), big);
    writeWhole(src(QStringLiteral("small")), small);
    const QStringList names{QStringLiteral("1.bin"), QStringLiteral("2.bin"), QStringLiteral("3.bin")};
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled at the first report" : "all made");
        QObject context;
        QStringList answered;
        QList<int> errors;
        bool reported = false;
        for (const QString& name : names) {
            // The first copy takes the big file, so the two small ones are handed over while it is
            // still running.
            const QString source = name == names.first() ? src(QStringLiteral("big")) : src(QStringLiteral("small"));
            copier.copy(
                source, dst() + QLatin1Char('/') + name, {}, &context,
                [&](FileCopier::Ticket, uint64_t, uint64_t) {
                    // In the cancelled run, the first progress report calls cancel(). It gives up
                    // the running copy and the two waiting behind it, and each still gets its done
                    // callback with ECANCELED.
                    if (cancelled && !reported)
                        copier.cancel();
                    reported = true;
                },
                [&, name](FileCopier::Ticket, const FileCopier::Result& r) {
                    answered << name;
                    errors << r.error;
                });
        }
        QElapsedTimer waited;
        waited.start();
        while (answered.size() < names.size() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Answers come in the order the copies were handed over, in both runs.
        EXPECT_EQ(answered, names);
        EXPECT_TRUE(copier.finishPending().isEmpty());
        if (cancelled) {
            EXPECT_EQ(errors, (QList<int>{ECANCELED, ECANCELED, ECANCELED}));
            EXPECT_EQ(entries(dst()), QStringList{}) << "no file and no temporary file";
        } else {
            EXPECT_EQ(errors, (QList<int>{0, 0, 0}));
            EXPECT_EQ(entries(dst()), names);
            EXPECT_TRUE(readWhole(dst() + QStringLiteral("/1.bin")) == big);
            EXPECT_TRUE(readWhole(dst() + QStringLiteral("/3.bin")) == small);
            // Removing the copies lets the cancelled run start from an empty folder.
            for (const QString& name : names)
                QFile::remove(dst() + QLatin1Char('/') + name);
        }
    }
}

// A small tmpfs fills half-way through the copy: the write itself fails, not a pre-check.
TEST_F(FileCopierTest, FullDriveHalfWayKeepsTheOldFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString mnt = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mnt));
    // A 2 MiB tmpfs receives a 4 MiB copy, so the writes run out of space partway through.
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=2m"), QStringLiteral("korvane-test"), mnt}),
        0);
    // Unmounts on every way out of the test, including failed assertions, so the tmpfs never
    // outlives it.
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {at}); }
    } unmount{mnt};

    writeWhole(mnt + QStringLiteral("/a.bin"), "old");
    writeWhole(src(), pattern(4 << 20, 9));
    Recorder rec;
    const FileCopier::Result r = copier.copyFile(src(), mnt + QStringLiteral("/a.bin"), rec.routine());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ENOSPC);
    EXPECT_EQ(r.reason, QStringLiteral("The drive is full."));
    EXPECT_EQ(readWhole(mnt + QStringLiteral("/a.bin")), QByteArray("old"));
    EXPECT_EQ(entries(mnt), QStringList{QStringLiteral("a.bin")});
}

}  // namespace

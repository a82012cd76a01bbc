/*
 * Drives the download wizard's copy-list page (Frame3) through its buttons, the scripted file and
 * folder dialogs, drags and drops, and the accessibility tree, then checks the entries, the size
 * summary in Label20 and the running byte total. Each question box is answered by queueing an
 * expectMessage or expectBrowseFolder before the click that raises it. Slow adds are made with a
 * delay hook on the name mapping, and zero-interval timers sample the page between passes of
 * events while the add runs. Entries are compared in drive-letter form against letter() of the
 * native path.
 */
#include "support/downloadfixture.h"
#include "support/texts.h"

#include "support/accessibletree.h"
#include "transfer/copylistpage_ui.h"

#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QThread>
#include <QTimer>

namespace {

// Each case starts on Frame3 with an empty list; sized() makes files of an exact byte count
// without writing their bytes.
class CopyListTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        toFrame3();
    }
    // A sparse file of the given size.
    QString sized(const QString& name, qint64 size)
    {
        // Resizing a new file writes no data, so even the 5 GiB case in SummaryThresholds takes
        // almost no disk; a failed EXPECT marks the test failed but the path is still returned.
        const QString p = QDir(pc).filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size));
        return p;
    }
};

TEST_F(CopyListTest, PageTextsAndAddFileDialog)
{
    EXPECT_EQ(child<CopyListPage>("Frame3")->title(), QStringLiteral("Download Wizard - Get Music to Download"));
    EXPECT_EQ(child<QPushButton>("Command16")->text(), QStringLiteral("Add File"));
    // Add File asks once, with no starting folder, and lists the chosen native path in letter
    // form: a C: prefix and only backslashes.
    const QString a = source(QStringLiteral("Music/a.mp3"));
    addFiles({a});
    ASSERT_EQ(fp.dialogs.fileRequests.size(), 1);
    EXPECT_EQ(fp.dialogs.fileRequests[0].title,
              QStringLiteral("Add files - You may select several files from the same folder."));
    EXPECT_EQ(fp.dialogs.fileRequests[0].filter, QStringLiteral("All Files (*.*)|*.*"));
    EXPECT_EQ(fp.dialogs.fileRequests[0].initialPath, QString());
    EXPECT_EQ(entries(), QStringList{letter(a)});
    EXPECT_TRUE(entries()[0].startsWith(QStringLiteral("C:\\")));
    EXPECT_FALSE(entries()[0].contains(QLatin1Char('/')));
}

TEST_F(CopyListTest, SummaryThresholds)
{
    struct Case {
        QList<qint64> sizes;
        QString summary;
        QString sizeText;
    };
    const qint64 GiB = 1ll << 30;
    // Worked thresholds: 511 bytes stays in bytes, 512 and 700 both round to 1 KB, and 614400
    // bytes (600 KB) shows as 1 MB. A GB figure is added at 2048 MB but not at 1024 MB. The five
    // sizes sum to 2147483648, one past the largest 32-bit signed value, so that case also checks
    // that the total is kept in 64 bits.
    const QList<Case> cases = {
        {{300}, QStringLiteral("1 files - 300 Bytes"), QStringLiteral("300 Bytes")},
        {{511}, QStringLiteral("1 files - 511 Bytes"), QStringLiteral("511 Bytes")},
        {{512}, QStringLiteral("1 files - 1 KB"), QStringLiteral("1 KB")},
        {{700}, QStringLiteral("1 files - 1 KB"), QStringLiteral("1 KB")},
        {{200000, 200000, 214400}, QStringLiteral("3 files - 1 MB"), QStringLiteral("1 MB")},
        {{GiB, GiB}, QStringLiteral("2 files - 2048 MB (2 GB)"), QStringLiteral("2048 MB (2 GB)")},
        {{GiB / 2, GiB / 2}, QStringLiteral("2 files - 1024 MB"), QStringLiteral("1024 MB")},
        {{429496730, 429496730, 429496730, 429496730, 429496728},
         QStringLiteral("5 files - 2048 MB (2 GB)"),
         QStringLiteral("2048 MB (2 GB)")},
        {{2 * GiB}, QStringLiteral("1 files - 2048 MB (2 GB)"), QStringLiteral("2048 MB (2 GB)")},
        {{5 * GiB}, QStringLiteral("1 files - 5120 MB (5 GB)"), QStringLiteral("5120 MB (5 GB)")},
    };
    // Numbers the files across all cases so every name is new, since Clear List empties the list
    // but leaves earlier files on disk.
    int n = 0;
    for (const Case& c : cases) {
        // Every case first clears the list, answered Yes, so the summary and total reflect only
        // that case's files.
        fp.dialogs.expectMessage(QStringLiteral("Remove all added files from list?"), QStringLiteral("Question"),
                                 Icon::Question, Buttons::YesNo, Answer::Yes);
        click("Command18");
        QStringList files;
        qint64 sum = 0;
        for (qint64 s : c.sizes) {
            files << sized(QStringLiteral("f%1.bin").arg(n++), s);
            sum += s;
        }
        addFiles(files);
        EXPECT_EQ(text("Label20"), c.summary) << c.summary.toStdString();
        EXPECT_EQ(form->listSizeText(), c.sizeText);
        EXPECT_EQ(form->listTotalBytes(), toFixed(sum)) << "64-bit sizes";
    }
}

TEST_F(CopyListTest, JoinsAtARootSameFileTwiceAndEraseSubtractsWhatWasCounted)
{
    // Two files at the root of a drive: no doubled backslash.
    const QString root = dirs.make(QStringLiteral("usbroot"));
    fp.volumes.add(QLatin1Char('G'), Volumes::Fixed, root);
    writeWhole(root + QStringLiteral("/a.mp3"), QByteArray(100, 'a'));
    writeWhole(root + QStringLiteral("/b.mp3"), QByteArray(200, 'b'));
    // a.mp3 is given twice: a repeat is listed again and counted again, 100 + 200 + 100 = 400.
    addFiles({root + QStringLiteral("/a.mp3"), root + QStringLiteral("/b.mp3"), root + QStringLiteral("/a.mp3")});
    EXPECT_EQ(entries(),
              (QStringList{QStringLiteral("G:\\a.mp3"), QStringLiteral("G:\\b.mp3"), QStringLiteral("G:\\a.mp3")}));
    EXPECT_EQ(form->listTotalBytes(), toFixed(400));

    // The file grows after it was listed, then vanishes: the total never drifts.
    writeWhole(root + QStringLiteral("/a.mp3"), QByteArray(5000, 'a'));
    // Row 0 is erased after a.mp3 grew to 5000 bytes: the total drops by the 100 counted when it
    // was added, from 400 to 300.
    setCurrentRow(list(), 0);
    click("Command17");
    EXPECT_EQ(form->listTotalBytes(), toFixed(300));
    QFile::remove(root + QStringLiteral("/a.mp3"));
    // The list is now b, a; row 1 is a, whose file is gone, and the total still drops by its
    // listed 100, to 200.
    setCurrentRow(list(), 1);
    click("Command17");
    EXPECT_EQ(form->listTotalBytes(), toFixed(200));
    setCurrentRow(list(), 0);
    click("Command17");
    EXPECT_EQ(form->listTotalBytes(), 0);
    EXPECT_EQ(text("Label20"), QStringLiteral("0 files - 0 Bytes"));
}

TEST_F(CopyListTest, EraseWithNothingSelectedAndClearAnsweredNoThenYes)
{
    addFiles({source(QStringLiteral("a.mp3")), source(QStringLiteral("b.mp3"))});
    // With no row selected, Erase File only warns and keeps both entries.
    list()->clearSelection();
    fp.dialogs.expectMessage(QStringLiteral("Please select a file!"), QStringLiteral("Delete file from list - Error!"),
                             Icon::Critical, Buttons::Ok, Answer::Ok);
    click("Command17");
    EXPECT_EQ(entries().size(), 2);

    // Clear List answered No keeps the list and the summary; the two sources come to 8 bytes.
    fp.dialogs.expectMessage(QStringLiteral("Remove all added files from list?"), QStringLiteral("Question"),
                             Icon::Question, Buttons::YesNo, Answer::No);
    click("Command18");
    EXPECT_EQ(entries().size(), 2);
    EXPECT_EQ(text("Label20"), QStringLiteral("2 files - 8 Bytes"));

    fp.dialogs.expectMessage(QStringLiteral("Remove all added files from list?"), QStringLiteral("Question"),
                             Icon::Question, Buttons::YesNo, Answer::Yes);
    click("Command18");
    EXPECT_TRUE(entries().isEmpty());
    // A clear shows the empty caption, whereas erasing the last entries one by one leaves 0 files
    // - 0 Bytes; an add afterwards counts from zero again.
    EXPECT_EQ(text("Label20"), texts::noFiles);
    EXPECT_EQ(form->listTotalBytes(), 0);
    addFiles({source(QStringLiteral("c.mp3"), "12345")});
    EXPECT_EQ(text("Label20"), QStringLiteral("1 files - 5 Bytes"));
}

TEST_F(CopyListTest, AddFromFolderTakesOrdinaryFilesByNameAndSkipsWhatItCannotRead)
{
    const QString folder = dirs.make(QStringLiteral("pc/album"));
    writeWhole(folder + QStringLiteral("/c.mp3"), "333");
    writeWhole(folder + QStringLiteral("/A.mp3"), "1");
    writeWhole(folder + QStringLiteral("/b.mp3"), "22");
    writeWhole(folder + QStringLiteral("/.hidden"), "hidden");
    QDir(folder).mkdir(QStringLiteral("sub"));
    // A link whose target is gone: its size cannot be read.
    QFile::link(folder + QStringLiteral("/nowhere"), folder + QStringLiteral("/broken.mp3"));

    fp.dialogs.expectBrowseFolder(folder);
    click("Command19");
    ASSERT_EQ(fp.dialogs.folderRequests.size(), 1);
    EXPECT_EQ(fp.dialogs.folderRequests[0].title, QStringLiteral("Select the folder to get files from"));
    // Names come back sorted without regard to letter case (A, b, c); the hidden file, the
    // subfolder and the broken link are left out, and the summary adds 1 + 2 + 3 = 6 bytes.
    const QString l = letter(folder);
    EXPECT_EQ(entries(),
              (QStringList{l + QStringLiteral("\\A.mp3"), l + QStringLiteral("\\b.mp3"), l + QStringLiteral("\\c.mp3")}));
    EXPECT_EQ(text("Label20"), QStringLiteral("3 files - 6 Bytes"));

    // Only hidden files and subfolders: nothing added, the summary as it was.
    const QString dull = dirs.make(QStringLiteral("pc/dull"));
    writeWhole(dull + QStringLiteral("/.secret"), "x");
    QDir(dull).mkdir(QStringLiteral("inner"));
    fp.dialogs.expectBrowseFolder(dull);
    click("Command19");
    EXPECT_EQ(entries().size(), 3);
    EXPECT_EQ(text("Label20"), QStringLiteral("3 files - 6 Bytes"));

    // Cancel changes nothing.
    fp.dialogs.expectBrowseFolder(QString());
    click("Command19");
    EXPECT_EQ(entries().size(), 3);
}

TEST_F(CopyListTest, ALongAddFromFolderLetsEventsRunAndDropsWhatIsClickedMeanwhile)
{
    const QString folder = dirs.make(QStringLiteral("pc/many"));
    for (int i = 0; i < 60; ++i)
        writeWhole(folder + QStringLiteral("/t%1.mp3").arg(i, 2, 10, QLatin1Char('0')), "x");
    // Each name takes 3 ms to map, so the add lasts well over its 30 ms between passes.
    fp.volumes.onToLetter = [] { QThread::msleep(3); };
    // At zero interval the timer fires once per pass of the event loop, so two or more passes
    // prove the add let events run.
    int passes = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++passes; });
    bool meddled = false;
    // The single shot can only fire once events run, which here is inside the add started by the
    // click below.
    QTimer::singleShot(0, [&] {
        // A person clicking Clear List and the close box while the add runs: both would
        // ask a question here, and no box is scripted.
        meddled = true;
        QTest::mouseClick(child<QPushButton>("Command18"), Qt::LeftButton);
        QTest::keyClick(child<QPushButton>("Command18"), Qt::Key_Space);
        // Closing mid-add must neither ask nor close: the checks below find the window still shown
        // on Frame3 with all 60 files.
        form->close();
    });
    fp.dialogs.expectBrowseFolder(folder);
    beat.start(0);
    click("Command19");
    beat.stop();
    fp.volumes.onToLetter = {};
    EXPECT_TRUE(meddled);
    EXPECT_GE(passes, 2);
    EXPECT_EQ(entries().size(), 60);
    EXPECT_EQ(entries().first(), letter(folder) + QStringLiteral("\\t00.mp3"));
    EXPECT_EQ(text("Label20"), QStringLiteral("60 files - 60 Bytes"));
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->currentPage()->objectName(), QStringLiteral("Frame3"));

    // Once the add is over, input reaches the window again.
    fp.dialogs.expectMessage(QStringLiteral("Remove all added files from list?"), QStringLiteral("Question"),
                             Icon::Question, Buttons::YesNo, Answer::No);
    QTest::mouseClick(child<QPushButton>("Command18"), Qt::LeftButton);
    EXPECT_EQ(entries().size(), 60);
}

// Add File and Add from folder alike: a long add lets events run every few files, and
// what each pass of events shows is the list so far, in order.
TEST_F(CopyListTest, ALongAddShowsTheListSoFarEveryFewFilesUnderTheBusyPointerAndHoldsClicks)
{
    constexpr int kFiles = 120;
    const QString folder = dirs.make(QStringLiteral("pc/slow"));
    QStringList natives, letters;
    for (int i = 0; i < kFiles; ++i) {
        natives << folder + QStringLiteral("/t%1.mp3").arg(i, 3, 10, QLatin1Char('0'));
        writeWhole(natives.last(), "x");
        letters << letter(natives.last());
    }
    struct Case {
        const char* how;
        std::function<void()> add;
    } cases[] = {
        {"Add from folder",
         [&] {
             fp.dialogs.expectBrowseFolder(folder);
             click("Command19");
         }},
        {"Add File", [&] { addFiles(natives); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts from an empty list and an empty pointer history, so Add from folder and
        // Add File are judged alike.
        child<CopyListPage>("Frame3")->resetList();
        fp.cursor.history.clear();
        struct Pass {
            int rows;
            bool inOrder;
            bool listedAsAdded;
            Cursor::Pointer pointer;
        };
        QList<Pass> passes;
        QTimer beat;
        // Every pass of events records the row count, whether the rows so far are the first
        // letters in order, whether the page's own count agrees with the rows, and the pointer
        // then shown.
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const int rows = rowCount(list());
            passes << Pass{rows, entries() == letters.mid(0, rows), rows == child<CopyListPage>("Frame3")->count(),
                           fp.cursor.current};
        });
        // Erase File with nothing selected and a second add would each ask something,
        // and no box or dialog is scripted for them.
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(child<QPushButton>("Command17"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>("Command19"), Qt::LeftButton);
        });
        // Each file takes at least a millisecond to map, so a slice of a few ms holds a few files.
        fp.volumes.onToLetter = [] { QThread::msleep(1); };
        beat.start(0);
        c.add();
        beat.stop();
        fp.volumes.onToLetter = {};

        // 120 files at 1 ms or more each, at most 10 per pass, cannot fit in fewer than 12 passes.
        ASSERT_GE(passes.size(), kFiles / 10);
        int largestStep = passes.first().rows;
        for (qsizetype i = 0; i < passes.size(); ++i) {
            EXPECT_TRUE(passes[i].inOrder) << "pass " << i;
            EXPECT_TRUE(passes[i].listedAsAdded) << "pass " << i;
            if (i > 0)
                largestStep = std::max(largestStep, passes[i].rows - passes[i - 1].rows);
        }
        // The biggest jump between two samples bounds how many files the add maps before it yields
        // again.
        EXPECT_LE(largestStep, 10) << "files added between two passes of events";
        EXPECT_LT(passes.last().rows, kFiles) << "the last pass came before the add was over";
        // The last sample, taken mid-add, shows the busy pointer, and the whole add sets it once
        // and restores it once.
        EXPECT_EQ(passes.last().pointer, Cursor::Hourglass);
        EXPECT_EQ(fp.cursor.history, (QList<Cursor::Pointer>{Cursor::Hourglass, Cursor::Default}));
        EXPECT_EQ(entries(), letters);
        EXPECT_EQ(text("Label20"), QStringLiteral("120 files - 120 Bytes"));
    }
}

// The boxes that name refused files come once the add has let go of input: a person can answer them.
TEST_F(CopyListTest, ABoxNamingRefusedFilesTakesClicksAndKeys)
{
    const QString folder = dirs.make(QStringLiteral("pc/mixed"));
    const QString fine = folder + QStringLiteral("/fine.mp3");
    const QString odd = folder + QStringLiteral("/odd\\name.mp3");
    writeWhole(fine, "x");
    writeWhole(odd, "x");
    const QString head = QStringLiteral("These files cannot be added because their names hold a backslash (\\):\n");
    struct Case {
        const char* button;
        std::function<void()> chooses;
        QString named;
    } cases[] = {
        {"Command19", [&] { fp.dialogs.expectBrowseFolder(folder); }, letter(folder) + QStringLiteral("\\odd\\name.mp3")},
        {"Command16",
         [&] {
             // Add File hands over native paths, so its refusal names odd as given, while the
             // folder add names it in letter form.
             fp.dialogs.expectOpenFiles({odd, fine});
         },
         odd},
    };
    QPushButton other(QStringLiteral("Other"));
    other.show();
    int reached = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++reached; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        child<CopyListPage>("Frame3")->resetList();
        reached = 0;
        c.chooses();
        // A separate visible button stands for the rest of the screen: while the refusal box is up
        // its callback clicks it and presses Space on it.
        fp.dialogs.expectMessage(head + c.named, QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok, [&] {
            QTest::mouseClick(&other, Qt::LeftButton);
            QTest::keyClick(&other, Qt::Key_Space);
        });
        click(c.button);
        // Both the click and the key reached Other, so input was not held while the box was up,
        // and the fine file was still added.
        EXPECT_EQ(reached, 2);
        EXPECT_EQ(entries(), QStringList{letter(fine)});
    }
}

TEST_F(CopyListTest, NamesHoldingABackslashAreRefusedAndTheRestAdded)
{
    const QString odd = source(QStringLiteral("odd\\name.mp3"));
    const QString fine = source(QStringLiteral("fine.mp3"));
    fp.dialogs.expectOpenFiles({odd, fine});
    // The backslash name is listed after the head line; fine.mp3, 4 bytes, goes in alone.
    fp.dialogs.expectMessage(QStringLiteral("These files cannot be added because their names hold a backslash (\\):\n")
                                 + odd,
                             QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    click("Command16");
    EXPECT_EQ(entries(), QStringList{letter(fine)});
    EXPECT_EQ(text("Label20"), QStringLiteral("1 files - 4 Bytes"));
}

TEST_F(CopyListTest, ManyFilesAtOnceAreAllAcceptedPastTheOldLimits)
{
    // More names than a 20000-character result could hold, and more than 32767 entries in all.
    QStringList files;
    const QString folder = dirs.make(QStringLiteral("pc/many"));
    for (int i = 0; i < 400; ++i) {
        const QString p =
            folder + QStringLiteral("/a-rather-long-file-name-for-the-dialog-%1.mp3").arg(i, 4, 10, QLatin1Char('0'));
        writeWhole(p, "x");
        files << p;
    }
    QStringList all;
    // 83 rounds of 400 names make 33200 entries; one byte each is 33200 bytes, shown as 32 KB.
    for (int round = 0; round < 83; ++round)
        all += files;
    addFiles(all);
    EXPECT_EQ(rowCount(list()), 33200);
    EXPECT_EQ(text("Label20"), QStringLiteral("33200 files - 32 KB"));
    // Row 32767 is past the 16-bit signed limit; names repeat every 400, so it holds files[32767 %
    // 400], that is files[367].
    EXPECT_EQ(rowText(list(), 32767), letter(files[32767 % 400]));
}

TEST_F(CopyListTest, TooltipNamesTheSelectedFile)
{
    const QString a = source(QStringLiteral("a.mp3"));
    addFiles({a});
    // Clicking the row's centre selects it, and the tooltip follows the selection.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowCentre(list(), 0));
    EXPECT_EQ(list()->toolTip(), QStringLiteral("Selected file: ") + letter(a));
}

TEST_F(CopyListTest, DroppedFilesAndFoldersAreAddedInTheirOrderAsAddFileAndAddFromFolderAddThem)
{
    const QString a = source(QStringLiteral("Music/a.mp3"), "1");
    const QString folder = dirs.make(QStringLiteral("pc/album"));
    writeWhole(folder + QStringLiteral("/c.mp3"), "333");
    writeWhole(folder + QStringLiteral("/b.mp3"), "22");
    writeWhole(folder + QStringLiteral("/.hidden"), "hidden");
    QDir(folder).mkdir(QStringLiteral("sub"));
    const QString z = source(QStringLiteral("z.mp3"), "4444");
    const QString odd = source(QStringLiteral("odd\\name.mp3"));

    EXPECT_TRUE(list()->styleSheet().isEmpty());
    std::unique_ptr<QMimeData> data(uriList({a}));
    // Hovering a local file's URL gives the list a highlight style; a drag leave clears the style
    // sheet again.
    ASSERT_TRUE(hover(data.get()));
    EXPECT_FALSE(list()->styleSheet().isEmpty()) << "a hovering drag shows on the list";
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(target(), &leave);
    EXPECT_TRUE(list()->styleSheet().isEmpty());

    // The refusal is Add File's own, word for word.
    fp.dialogs.expectMessage(QStringLiteral("These files cannot be added because their names hold a backslash (\\):\n")
                                 + odd,
                             QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    // The drop keeps its order, expands the folder as Add from folder does (sorted, without the
    // hidden file or subfolder), refuses odd with Add File's own box and keeps the repeated a;
    // bytes 1 + 2 + 3 + 4 + 1 = 11.
    ASSERT_TRUE(drop({a, folder, z, odd, a}));
    fp.dialogs.verifyAllUsed();
    const QString l = letter(folder);
    EXPECT_EQ(entries(), (QStringList{letter(a), l + QStringLiteral("\\b.mp3"), l + QStringLiteral("\\c.mp3"),
                                      letter(z), letter(a)}));
    EXPECT_EQ(text("Label20"), QStringLiteral("5 files - 11 Bytes"));
    EXPECT_TRUE(list()->styleSheet().isEmpty());
    // A drop opens no file or folder dialog.
    EXPECT_TRUE(fp.dialogs.fileRequests.isEmpty());
    EXPECT_TRUE(fp.dialogs.folderRequests.isEmpty());
}

TEST_F(CopyListTest, ADragOfNoLocalFileIsNotTaken)
{
    struct Case {
        const char* what;
        QStringList items;
    } cases[] = {{"a web address", {QStringLiteral("https://example.org/a.mp3")}}, {"nothing", {}}};
    // A web address, an empty URL list and plain text naming a path are each turned down on hover
    // and on drop, and the list keeps its empty caption.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::unique_ptr<QMimeData> data(uriList(k.items));
        EXPECT_FALSE(hover(data.get()));
        EXPECT_TRUE(list()->styleSheet().isEmpty());
        EXPECT_FALSE(drop(k.items));
    }
    auto* plain = new QMimeData;
    plain->setText(QStringLiteral("/etc/passwd"));
    EXPECT_FALSE(hover(plain));
    delete plain;
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(text("Label20"), texts::noFiles);
}

TEST_F(CopyListTest, ADropWhileAFolderIsBeingAddedIsNotTaken)
{
    const QString folder = dirs.make(QStringLiteral("pc/many"));
    for (int i = 0; i < 30; ++i)
        writeWhole(folder + QStringLiteral("/t%1.mp3").arg(i, 2, 10, QLatin1Char('0')), "x");
    const QString late = source(QStringLiteral("late.mp3"));
    fp.volumes.onToLetter = [] { QThread::msleep(3); };
    bool taken = true;
    // Queued before the click, the drop runs during the folder add's passes of events and is
    // turned down; 30 files at 3 ms each keep the add busy long enough.
    QTimer::singleShot(0, [&] { taken = drop({late}); });
    fp.dialogs.expectBrowseFolder(folder);
    click("Command19");
    fp.volumes.onToLetter = {};
    // Lets queued events finish so a late acceptance of the drop would show in the entries.
    QCoreApplication::processEvents();
    EXPECT_FALSE(taken);
    EXPECT_EQ(entries().size(), 30);
    EXPECT_FALSE(entries().contains(letter(late)));
}

// A screen reader reads each row of the list by the text it shows.
TEST_F(CopyListTest, AScreenReaderReadsTheRowsAsTheyShow)
{
    const QString plain = source(QStringLiteral("a.mp3"));
    const QString odd = source(QStringLiteral("b\nc.mp3"));
    addFiles({plain, odd, plain});
    QAccessibleInterface* copyList = accessibleOf(form, "List1");
    ASSERT_NE(copyList, nullptr);
    // The list's accessible name is Copy List, and each row is read by its shown text, with the
    // newline as <U+000A>.
    EXPECT_EQ(copyList->text(QAccessible::Name), QStringLiteral("Copy List"));
    QStringList read;
    for (int i = 0; i < copyList->childCount(); ++i)
        read << copyList->child(i)->text(QAccessible::Name);
    EXPECT_EQ(read, (QStringList{letter(plain), letter(pc) + QStringLiteral("\\b<U+000A>c.mp3"), letter(plain)}));
}

TEST_F(CopyListTest, NamesThatWouldPassForOthersShowWhatTheyHold)
{
    struct Case {
        const char* what;
        QString name, shown;
    } cases[] = {
        {"a newline", QStringLiteral("a\nb.mp3"), QStringLiteral("a<U+000A>b.mp3")},
        {"a right-to-left override", QStringLiteral("song\u202Egpj.exe"), QStringLiteral("song<U+202E>gpj.exe")},
        {"markup", QStringLiteral("<h1>big.mp3"), QStringLiteral("<h1>big.mp3")},
    };
    QStringList natives, shown;
    for (const Case& c : cases) {
        natives << source(c.name);
        // Expected row text: control characters become <U+XXXX> markers while markup characters
        // stay literal.
        shown << letter(pc) + QLatin1Char('\\') + c.shown;
    }
    addFiles(natives);
    EXPECT_EQ(entries().join(QLatin1Char('|')).toStdString(), shown.join(QLatin1Char('|')).toStdString())
        << "one row each, with the controls visible";
    auto* page = child<CopyListPage>("Frame3");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        // entry() and entryNative() keep the real names; only the shown text differs.
        EXPECT_EQ(page->entry(i), letter(natives[i])) << "the entry keeps the real name";
        EXPECT_EQ(page->entryNative(i), natives[i]);
        // The tooltip shows the row's text as it is, markup included; Qt reads a tooltip
        // that looks like markup as markup.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowCentre(list(), i));
        const QString tip = list()->toolTip();
        EXPECT_EQ(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip,
                  QStringLiteral("Selected file: ") + shown[i]);
    }
}

TEST_F(CopyListTest, FilesOnAStickThatLeadOffItOrHaveNoTextNameAreRefusedByName)
{
    const QString secret = source(QStringLiteral("secret.txt"), "private");
    writeWhole(QDir(stick).filePath(QStringLiteral("song.mp3")), "tune");
    writeWhole(QDir(stick).filePath(QStringLiteral("Linked/inner.mp3")), "inner");
    // On the stick: a plain song, a file in a subfolder, a link to a computer file, a link to the
    // song, and a folder link Away to the computer's folder.
    ASSERT_TRUE(QFile::link(secret, QDir(stick).filePath(QStringLiteral("link.mp3"))));
    const QDir onStick(stick);
    ASSERT_TRUE(
        QFile::link(onStick.filePath(QStringLiteral("song.mp3")), onStick.filePath(QStringLiteral("alias.mp3"))));
    ASSERT_TRUE(QFile::link(pc, onStick.filePath(QStringLiteral("Away"))));
    const QString head = QStringLiteral(
        "These files cannot be added because they lead off the drive (a link, or another drive inside it):");

    // Add File: links on the stick, as the file or a folder on the way; the computer's own
    // files are the person's business.
    fp.dialogs.expectOpenFiles({onStick.filePath(QStringLiteral("link.mp3")), onStick.filePath(QStringLiteral("song.mp3")),
                                onStick.filePath(QStringLiteral("Away/secret.txt")), secret});
    // Add File refuses link.mp3 and Away\secret.txt, which reach off the stick through a link, and
    // keeps song.mp3 and the computer's own file in the order given.
    fp.dialogs.expectMessage(head + QStringLiteral("\nF:\\link.mp3\nF:\\Away\\secret.txt"), QStringLiteral("Error"),
                             Icon::Exclamation, Buttons::Ok, Answer::Ok);
    click("Command16");
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("F:\\song.mp3"), letter(secret)}));

    // Add from folder: a name that is not text is named too, with a stand-in for its bad byte.
    const QByteArray bad = QFile::encodeName(stick) + "/bad\xFF.mp3";
    // Made through POSIX with O_EXCL because the name's raw bytes cannot pass through a QString;
    // the test stops if the file already exists.
    const int fd = ::open(bad.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Qt cannot name it to remove it with the rest of the test's folder.
    const auto removeBad = qScopeGuard([&] { ::unlink(bad.constData()); });
    // Clears the list, answered Yes, so the folder add below is judged alone.
    fp.dialogs.expectMessage(QStringLiteral("Remove all added files from list?"), QStringLiteral("Question"),
                             Icon::Question, Buttons::YesNo, Answer::Yes);
    click("Command18");
    fp.dialogs.expectBrowseFolder(stick);
    // The folder add refuses alias.mp3 and link.mp3, alias included though it points at a file on
    // the stick; the bad name comes in a second box after the link box.
    fp.dialogs.expectMessage(head + QStringLiteral("\nF:\\alias.mp3\nF:\\link.mp3"), QStringLiteral("Error"),
                             Icon::Exclamation, Buttons::Ok, Answer::Ok);
    fp.dialogs.expectMessage(QStringLiteral("These files cannot be added because their names are not valid text (the "
                                            "unreadable part shows as \uFFFD):\nF:\\bad\uFFFD.mp3"),
                             QStringLiteral("Error"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    click("Command19");
    // Only song.mp3 remains, its 4 bytes the whole summary.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("F:\\song.mp3")});
    EXPECT_EQ(text("Label20"), QStringLiteral("1 files - 4 Bytes"));
}

}  // namespace

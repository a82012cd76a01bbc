/*
 * Tests CopyListModel, the list of files picked for copying, and AddRefusals, which turns refused
 * adds into messages. The model is given a file's info, its native path and a StickVolumes that
 * maps the temporary stick folder to F:. It answers each add with an outcome and the file's letter
 * form, and only Added changes the rows or the byte total. The fixture records row insertions,
 * removals, resets and summary texts in the order they arrive. Adding alone leaves the summary
 * untouched until updateSummary, while erase and clear refresh it themselves.
 */
#include "stickvolumes.h"
#include "support/texts.h"
#include "transfer/addrefusals.h"
#include "transfer/copylistmodel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Outcome = CopyListModel::AddOutcome;

constexpr qint64 GiB = 1ll << 30;

// A computer folder "pc" on C:\ and a stick "stick" as F:\, and a model whose
// every signal is written down.
class CopyListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath(QStringLiteral("pc"));
        QDir(tmp.path()).mkpath(QStringLiteral("stick"));
        // A block of rows 2 to 4 is heard as "added 2-4", and a single row 5 as "added 5".
        QObject::connect(&model, &CopyListModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            heard << QStringLiteral("added %1").arg(first)
                         + (last != first ? QStringLiteral("-%1").arg(last) : QString());
        });
        QObject::connect(&model, &CopyListModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            heard << QStringLiteral("erased %1").arg(first)
                         + (last != first ? QStringLiteral("-%1").arg(last) : QString());
        });
        QObject::connect(&model, &CopyListModel::modelReset, [this] { heard << QStringLiteral("cleared"); });
        // Summary texts go into the same record, so tests can see whether they came before or
        // after the row signals.
        QObject::connect(&model, &CopyListModel::summaryChanged, [this](const QString& s) { heard << s; });
    }

    // A file of the given size (sparse past its data) under the temporary folder.
    QString file(const QString& relative, qint64 size)
    {
        const QString p = tmp.filePath(relative);
        // Parent folders are made first, so nested paths such as stick/Music/b.mp3 can be created.
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size));
        return p;
    }
    CopyListModel::AddResult add(const QString& native) { return model.add(QFileInfo(native), native, volumes); }
    QString letter(const QString& native) { return volumes.toLetter(native); }

    QTemporaryDir tmp;
    // Declared after tmp, so tmp is already built when its path is taken; the stick folder becomes
    // F:\.
    StickVolumes volumes{tmp.filePath(QStringLiteral("stick"))};
    CopyListModel model;
    QStringList heard;
};

TEST_F(CopyListModelTest, AddKeepsTheOrderRepeatsAndTheSizeCountedThen)
{
    const QString a = file(QStringLiteral("pc/a.mp3"), 100);
    const QString b = file(QStringLiteral("stick/Music/b.mp3"), 200);
    // a is added twice, and each add makes its own row.
    for (const QString& f : {a, b, a}) {
        const CopyListModel::AddResult r = add(f);
        EXPECT_EQ(r.outcome, Outcome::Added);
        EXPECT_EQ(r.letter, letter(f));
    }
    ASSERT_EQ(model.count(), 3);
    EXPECT_EQ(model.at(1).letter, QStringLiteral("F:\\Music\\b.mp3"));
    EXPECT_EQ(model.at(1).native, b);
    EXPECT_EQ(model.at(1).size, 200);
    EXPECT_EQ(model.at(2).letter, model.at(0).letter);
    EXPECT_EQ(model.entries().size(), 3);
    // Each repeat counts again: 100 + 200 + 100 = 400.
    EXPECT_EQ(model.totalBytes(), toFixed(400));
    // The summary waits for the add to be over.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("added 0"), QStringLiteral("added 1"), QStringLiteral("added 2")}));
    EXPECT_EQ(model.summaryText(), QString());
    EXPECT_EQ(model.sizeText(), QString());
    // Only this call builds the summary, which is then heard once, after the three insertions.
    model.updateSummary();
    EXPECT_EQ(model.summaryText(), QStringLiteral("3 files - 400 Bytes"));
    EXPECT_EQ(model.sizeText(), QStringLiteral("400 Bytes"));
    EXPECT_EQ(heard.last(), QStringLiteral("3 files - 400 Bytes"));
}

TEST_F(CopyListModelTest, WhatIsLeftOutChangesNothing)
{
    file(QStringLiteral("pc/kept.mp3"), 7);
    add(tmp.filePath(QStringLiteral("pc/kept.mp3")));
    const QString away = file(QStringLiteral("pc/away.mp3"), 50);
    // A file link and then a folder link on the stick, both pointing back into pc.
    ASSERT_TRUE(QFile::link(away, tmp.filePath(QStringLiteral("stick/link.mp3"))));
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("pc")), tmp.filePath(QStringLiteral("stick/Away"))));
    // A link whose target does not exist is treated as no file.
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("gone")), tmp.filePath(QStringLiteral("pc/dangling.mp3"))));
    struct Case {
        const char* what;
        QString native;
        Outcome outcome;
        QString letter;
    } cases[] = {
        {"a folder", tmp.filePath(QStringLiteral("pc")), Outcome::NotAFile, {}},
        {"a missing file", tmp.filePath(QStringLiteral("pc/none.mp3")), Outcome::NotAFile, {}},
        {"a link to nothing", tmp.filePath(QStringLiteral("pc/dangling.mp3")), Outcome::NotAFile, {}},
        {"a name with a backslash", file(QStringLiteral("pc/odd\\name.mp3"), 9), Outcome::NoLetterForm, {}},
        {"a link on the stick", tmp.filePath(QStringLiteral("stick/link.mp3")), Outcome::LeadsOffDrive,
         QStringLiteral("F:\\link.mp3")},
        {"a file through a linked folder on the stick", tmp.filePath(QStringLiteral("stick/Away/away.mp3")),
         Outcome::LeadsOffDrive, QStringLiteral("F:\\Away\\away.mp3")},
    };
    heard.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CopyListModel::AddResult r = add(c.native);
        // Refusals for leaving the drive still report the letter form so it can be named; the
        // other outcomes report none.
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.letter, c.letter);
    }
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(model.totalBytes(), toFixed(7));
    EXPECT_TRUE(heard.isEmpty());
    // The computer's own links are the person's business.
    const QString pcLink = tmp.filePath(QStringLiteral("pc/link.mp3"));
    ASSERT_TRUE(QFile::link(away, pcLink));
    // Only links under the stick are refused; a link under pc to the same file is added.
    EXPECT_EQ(add(pcLink).outcome, Outcome::Added);
}

TEST_F(CopyListModelTest, EraseTakesOffWhatWasCountedHoweverTheFileChanged)
{
    const QString a = file(QStringLiteral("pc/a.mp3"), 100);
    const QString b = file(QStringLiteral("pc/b.mp3"), 200);
    const QString c = file(QStringLiteral("pc/c.mp3"), 300);
    for (const QString& f : {a, b, c})
        add(f);
    heard.clear();
    file(QStringLiteral("pc/b.mp3"), 5000);  // grown since it was listed
    // c vanishes from disk, but its entry keeps the size it was listed with.
    QFile::remove(c);
    // Row 1 is b: 600 - 200 = 400, taking off the 200 counted at add time, not the 5000 it has
    // now.
    ASSERT_TRUE(model.erase(1));
    EXPECT_EQ(model.totalBytes(), toFixed(400));
    EXPECT_EQ(model.at(1).native, c);
    // Erase sends the row removal first and then the new summary, with no update call needed.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("erased 1"), QStringLiteral("2 files - 400 Bytes")}));
    // Row 1 is now c, though its file is gone: 400 - 300 = 100.
    ASSERT_TRUE(model.erase(1));
    EXPECT_EQ(model.totalBytes(), toFixed(100));

    heard.clear();
    // A negative row, the row just past the end and a far row are refused without any signal.
    for (int row : {-1, 1, 7})
        EXPECT_FALSE(model.erase(row)) << row;
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(model.count(), 1);

    // Erasing down to zero gives a counted summary, unlike clear.
    ASSERT_TRUE(model.erase(0));
    EXPECT_EQ(model.totalBytes(), 0);
    EXPECT_EQ(model.summaryText(), QStringLiteral("0 files - 0 Bytes"));
    EXPECT_EQ(model.sizeText(), QStringLiteral("0 Bytes"));
}

TEST_F(CopyListModelTest, ClearLeavesNoFilesAndNoSizeText)
{
    add(file(QStringLiteral("pc/a.mp3"), 2048));
    model.updateSummary();
    // 2048 bytes shows as 2 KB, so the unit steps by 1024.
    EXPECT_EQ(model.sizeText(), QStringLiteral("2 KB"));
    heard.clear();
    model.clear();
    EXPECT_EQ(model.count(), 0);
    EXPECT_TRUE(model.entries().isEmpty());
    EXPECT_EQ(model.totalBytes(), 0);
    // clear sets the no-files text and an empty size text, where erasing the last entry gives
    // counted ones.
    EXPECT_EQ(model.summaryText(), texts::noFiles);
    EXPECT_EQ(model.sizeText(), QString());
    EXPECT_EQ(heard, (QStringList{QStringLiteral("cleared"), texts::noFiles}));
    // An update with nothing listed counts the nothing.
    model.updateSummary();
    EXPECT_EQ(model.summaryText(), QStringLiteral("0 files - 0 Bytes"));
}

// The current row is the run's "which file is current": it stays on its entry while
// others go, and listeners hear each move once.
TEST_F(CopyListModelTest, CurrentRowStaysOnItsEntryAndIsNoneOnceItGoes)
{
    QList<int> moves;
    // Each currentRowChanged is recorded so that repeats and moves can be counted.
    QObject::connect(&model, &CopyListModel::currentRowChanged, [&](int row) { moves << row; });
    for (const char* name : {"pc/a.mp3", "pc/b.mp3", "pc/c.mp3", "pc/d.mp3"})
        add(file(QLatin1String(name), 10));
    EXPECT_EQ(model.currentRow(), -1);

    model.setCurrentRow(2);
    model.setCurrentRow(2);
    EXPECT_EQ(moves, (QList<int>{2}));
    const QString current = model.at(2).native;

    ASSERT_TRUE(model.erase(3));  // after it: it stays
    EXPECT_EQ(model.currentRow(), 2);
    ASSERT_TRUE(model.erase(0));  // before it: it moves up with its entry
    EXPECT_EQ(model.currentRow(), 1);
    EXPECT_EQ(model.at(model.currentRow()).native, current);
    ASSERT_TRUE(model.erase(1));  // itself
    EXPECT_EQ(model.currentRow(), -1);
    // Three moves: the set to 2, the shift to 1 when row 0 went, and -1 when the entry itself
    // went.
    EXPECT_EQ(moves, (QList<int>{2, 1, -1}));

    for (int row : {-5, 1, 99}) {  // no such row is none
        // Row 0 is set first, so each bad row below is a real change; with one entry left, 1 is
        // already out of range.
        model.setCurrentRow(0);
        model.setCurrentRow(row);
        EXPECT_EQ(model.currentRow(), -1) << row;
    }
    model.setCurrentRow(0);
    moves.clear();
    // clear drops the current row to none and tells listeners once.
    model.clear();
    EXPECT_EQ(model.currentRow(), -1);
    EXPECT_EQ(moves, (QList<int>{-1}));
}

// A view over the model sees one row per entry, its letter form as it may be shown;
// the entry itself keeps the name as it is.
TEST_F(CopyListModelTest, AViewSeesEachEntryAsItMayBeShown)
{
    // The tester checks each model change for consistency and fails the test at once on a broken
    // rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString plain = file(QStringLiteral("pc/a.mp3"), 1);
    // A name holding a newline and a right-to-left override, characters that would mislead if
    // drawn as they are.
    const QString odd = file(QStringLiteral("pc/b\nc\u202Ed.mp3"), 2);
    // The shown form spells each such character as <U+hex>, while the entry's letter keeps it raw.
    const QString oddShown = letter(tmp.filePath(QStringLiteral("pc"))) + QStringLiteral("\\b<U+000A>c<U+202E>d.mp3");
    for (const QString& f : {plain, odd, plain})
        add(f);
    const auto rows = [this] {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.index(r).data().toString();
        return out;
    };
    EXPECT_EQ(rows(), (QStringList{letter(plain), oddShown, letter(plain)}));
    EXPECT_EQ(model.at(1).letter, letter(odd));
    EXPECT_FALSE(model.index(3).isValid());

    ASSERT_TRUE(model.erase(0));
    EXPECT_EQ(rows(), (QStringList{oddShown, letter(plain)}));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    add(odd);
    EXPECT_EQ(rows(), QStringList{oddShown});
}

TEST_F(CopyListModelTest, SizesPastFourGibibytesCountWhole)
{
    // Both sizes exceed 32 bits, so any narrower count would wrap.
    const QString big = file(QStringLiteral("pc/big.iso"), 5 * GiB + 3);
    const QString odd = file(QStringLiteral("pc/odd.iso"), 4 * GiB + 1);
    add(big);
    add(odd);
    add(big);
    EXPECT_EQ(model.at(0).size, 5 * GiB + 3);
    // 2 × (5 GiB + 3) + (4 GiB + 1) = 14 GiB + 7.
    EXPECT_EQ(model.totalBytes(), toFixed(14 * GiB + 7));
    model.updateSummary();
    // 14 GiB + 7 bytes is 14336 MB once the 7 spare bytes round away, with the GB figure beside
    // it.
    EXPECT_EQ(model.summaryText(), QStringLiteral("3 files - 14336 MB (14 GB)"));
    ASSERT_TRUE(model.erase(1));
    EXPECT_EQ(model.totalBytes(), toFixed(10 * GiB + 6));
    EXPECT_EQ(model.sizeText(), QStringLiteral("10240 MB (10 GB)"));
}

TEST_F(CopyListModelTest, ManyEntriesPastTheOldLimits)
{
    const QString one = file(QStringLiteral("pc/one.mp3"), 1);
    const QString two = file(QStringLiteral("pc/two.mp3"), 2);
    const QFileInfo oneInfo(one), twoInfo(two);
    constexpr int kEntries = 70000;  // past 32767 and 65535
    for (int i = 0; i < kEntries; ++i) {
        const bool even = i % 2 == 0;
        // Even rows get the 1-byte file, odd rows the 2-byte one.
        ASSERT_EQ(model.add(even ? oneInfo : twoInfo, even ? one : two, volumes).outcome, Outcome::Added);
    }
    EXPECT_EQ(model.count(), kEntries);
    // 35000 × 1 + 35000 × 2 = 105000.
    EXPECT_EQ(model.totalBytes(), toFixed(105000));
    EXPECT_EQ(model.at(65537).native, two);
    // One insertion per add and no summary, so exactly 70000 entries were heard.
    EXPECT_EQ(heard.size(), kEntries);
    EXPECT_EQ(heard.last(), QStringLiteral("added 69999"));
    // Row 65537 is odd and holds two; once it goes, the even row behind it moves up.
    ASSERT_TRUE(model.erase(65537));
    EXPECT_EQ(model.count(), kEntries - 1);
    EXPECT_EQ(model.at(65537).native, one);
    // 104998 bytes is about 102.5 KB and shows as 103 KB, rounded to the nearest unit.
    EXPECT_EQ(model.summaryText(), QStringLiteral("69999 files - 103 KB"));
}

TEST(AddRefusals, OneBoxPerKindInOrderNamingTheFirstTenAsTheyShow)
{
    AddRefusals none;
    // Added and NotAFile outcomes are not told, whatever name comes with them.
    none.note({Outcome::Added, QStringLiteral("C:\\a.mp3")}, QStringLiteral("unused"));
    none.note({Outcome::NotAFile, {}}, QStringLiteral("unused"));
    EXPECT_TRUE(none.messages().isEmpty()) << "what was added or was no file is not told";

    AddRefusals r;
    r.unreadable << QStringLiteral("F:\\bad\uFFFD.mp3");
    for (int i = 0; i < 12; ++i)
        r.note({Outcome::LeadsOffDrive, QStringLiteral("F:\\l%1.mp3").arg(i)}, QStringLiteral("unused"));
    // With no letter form, the native name given here is what the message shows, its newline
    // spelled as <U+000A>.
    r.note({Outcome::NoLetterForm, {}}, QStringLiteral("/pc/a\nb\\c.mp3"));
    QString leadOff = QStringLiteral(
        "These files cannot be added because they lead off the drive (a link, or another drive inside it):");
    for (int i = 0; i < 10; ++i)
        leadOff += QStringLiteral("\nF:\\l%1.mp3").arg(i);
    leadOff += QStringLiteral("\n(and 2 more)");
    // Messages come in the order backslash, leaving the drive, unreadable, not the order in which
    // the notes arrived.
    const QStringList expected = {
        QStringLiteral("These files cannot be added because their names hold a backslash (\\):\n/pc/a<U+000A>b\\c.mp3"),
        leadOff,
        QStringLiteral("These files cannot be added because their names are not valid text (the unreadable part "
                       "shows as \uFFFD):\nF:\\bad\uFFFD.mp3"),
    };
    const QStringList got = r.messages();
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), expected[i].toStdString());

    // Ten names need no count.
    AddRefusals ten;
    QString tenText = QStringLiteral("These files cannot be added because their names hold a backslash (\\):");
    for (int i = 0; i < 10; ++i) {
        ten.backslash << QStringLiteral("n%1").arg(i);
        tenText += QStringLiteral("\nn%1").arg(i);
    }
    EXPECT_EQ(ten.messages(), QStringList{tenText});
}

TEST(AddRefusals, OtherDriveDropsNameTheDriveAndTheFiles)
{
    // Every refused file is listed, one per line, after the one drive that is allowed.
    EXPECT_EQ(
        otherDriveRefusalText(QStringLiteral("F:\\"), {QStringLiteral("C:\\a.mp3"), QStringLiteral("G:\\b.mp3")}),
        QStringLiteral("Only files on drive F:\\ can be added here. These were not added:\nC:\\a.mp3\nG:\\b.mp3"));
}

}  // namespace

/*
 * Load tests for the download wizard's copy list, built on LoadTest's fake F: stick and Z: drive.
 * Each test opens Form1 on page Frame3 and fills List1 through a scripted folder browse and
 * Command19. One checks counts, byte totals and row order with tens of thousands of rows and then
 * clears them; the other runs a real LinuxFileCopier copy into the stick and compares every byte.
 * TearDown deletes the form and runs deferred deletions before the base class checks that each
 * scripted dialog was used.
 */
#include "loadfixture.h"

#include "download/form1_ui.h"
#include "platform/linux/copier/filecopier_linux.h"
#include "support/listrows.h"
#include "support/texts.h"

#include <QLabel>
#include <QListView>
#include <QPointer>

namespace {

class LoadCopyListTest : public LoadTest {
protected:
    void SetUp() override
    {
        LoadTest::SetUp();
        form = new Form1(ctx);
        form->show();
        form->showcontrol();
        // Command3 then Command8 take the form from its first page to the copy list on Frame3; the
        // ASSERT ends the test here if that fails.
        click(form, "Command3");
        click(form, "Command8");
        ASSERT_EQ(page(), QStringLiteral("Frame3"));
    }
    void TearDown() override
    {
        delete form.data();
        flushDeletes();
        LoadTest::TearDown();
    }
    // Gives an empty string once the form is gone or has no page, so checks after the form deleted
    // itself do not dereference null.
    QString page() const { return form && form->currentPage() ? form->currentPage()->objectName() : QString(); }
    QString text(const char* name) const { return childOf<QLabel>(form, name)->text(); }
    QListView* list() const { return childOf<QListView>(form, "List1"); }
    // The answer is scripted before the click because Command19 asks the dialog during the click.
    void addFromFolder(const QString& folder)
    {
        fp.dialogs.expectBrowseFolder(folder);
        click(form, "Command19");
    }

    QPointer<Form1> form;
};

TEST_F(LoadCopyListTest, ThirtyThousandFilesFromOneFolderTwiceThenCleared)
{
    const QString many = pc + QStringLiteral("/many");
    // Makes one-byte files f00000.bin to f29999.bin, so 30000 rows total 30000 bytes.
    makeFiles(many, QStringLiteral("f"), 30000, 1);
    // Left out at any size: a subfolder and a hidden file.
    QDir(many).mkdir(QStringLiteral("sub"));
    makeFiles(many, QStringLiteral(".hidden"), 1, 1);

    addFromFolder(many);
    ASSERT_EQ(rowCount(list()), 30000);
    // 30000 bytes over 1024 is 29.3 and shows as 29 KB; 60000 bytes is 58.6 and shows as 59 KB
    // below, so the figure is rounded, not cut.
    EXPECT_EQ(text("Label20"), QStringLiteral("30000 files - 29 KB"));
    EXPECT_EQ(form->listTotalBytes(), toFixed(30000));
    // Rows keep file-name order and show letter paths; the checks on the first, a middle and the
    // last row catch a wrong order or a lost file.
    EXPECT_EQ(rowText(list(), 0), fp.volumes.toLetter(many + QStringLiteral("/f00000.bin")));
    EXPECT_EQ(rowText(list(), 12345), fp.volumes.toLetter(many + QStringLiteral("/f12345.bin")));
    EXPECT_EQ(rowText(list(), 29999), fp.volumes.toLetter(many + QStringLiteral("/f29999.bin")));

    // A second time appends the folder again, as the list takes repeats.
    addFromFolder(many);
    ASSERT_EQ(rowCount(list()), 60000);
    EXPECT_EQ(text("Label20"), QStringLiteral("60000 files - 59 KB"));
    EXPECT_EQ(rowText(list(), 30000), rowText(list(), 0));

    // Going to Frame4 with Command13 and back with Command24 must bring the same list back.
    click(form, "Command13");
    EXPECT_EQ(page(), QStringLiteral("Frame4"));
    click(form, "Command24");
    ASSERT_EQ(page(), QStringLiteral("Frame3"));

    // Command18 asks first; answering Yes empties the rows, the byte total and the count label.
    fp.dialogs.expectMessage(QStringLiteral("Remove all added files from list?"), QStringLiteral("Question"),
                             Icon::Question, Buttons::YesNo, Answer::Yes);
    click(form, "Command18");
    EXPECT_EQ(rowCount(list()), 0);
    EXPECT_EQ(text("Label20"), texts::noFiles);
    EXPECT_EQ(form->listTotalBytes(), 0);
}

// Two thousand small files through the real copier into the stick's folder, each
// byte for byte, with no temporary file left behind.
TEST_F(LoadCopyListTest, TwoThousandFilesCopiedByTheRealCopier)
{
    LinuxFileCopier copier;
    fp.platform.fileCopier = &copier;
    const QString source = pc + QStringLiteral("/small");
    // 2000 files of 64 bytes each, copied by the real copier instead of the fake.
    makeFiles(source, QStringLiteral("s"), 2000, 64);
    addFromFolder(source);
    ASSERT_EQ(rowCount(list()), 2000);
    click(form, "Command13");
    ASSERT_EQ(page(), QStringLiteral("Frame4"));

    click(form, "Command23");
    ASSERT_TRUE(form);
    EXPECT_EQ(page(), QStringLiteral("Frame7"));
    EXPECT_EQ(text("Label23"), texts::copyComplete);
    EXPECT_EQ(text("Label22"), texts::overallComplete);
    EXPECT_TRUE(childOf<QPushButton>(form, "Command9")->isEnabled());
    // After the copy the current row is the last one, index 1999.
    EXPECT_EQ(currentRow(list()), 1999);
    EXPECT_TRUE(fp.dialogs.shownMessages.isEmpty()) << "no copy error";

    const QStringList copied = filesIn(stick);
    // Names must equal the source's full listing, hidden and system files included, so a leftover
    // temporary file fails this.
    ASSERT_EQ(copied, QDir(source).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name));
    int differing = 0;
    for (const QString& n : copied)
        differing += readWhole(stick + QLatin1Char('/') + n) != readWhole(source + QLatin1Char('/') + n);
    EXPECT_EQ(differing, 0);

    // Cleared so that the last recorded call comes from closing with Command9, which must ask the
    // main window to Show.
    mainLink.calls.clear();
    click(form, "Command9");
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    ASSERT_FALSE(mainLink.calls.isEmpty());
    EXPECT_EQ(mainLink.calls.last(), QStringLiteral("Show"));
}

}  // namespace

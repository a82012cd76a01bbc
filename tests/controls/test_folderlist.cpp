/*
 * Drives a FolderList widget over a FakeVolumes map in which F: is a removable drive at a
 * temporary folder. The tests check which rows are listed, how single and double clicks highlight
 * or open a folder, that failed opens keep the open folder, and that links and names leading off
 * the stick are neither listed nor opened. rows() renders the list as names indented three blanks
 * per depth, so a whole tree compares as one string list.
 */
#include "controls/folderlist_ui.h"
#include "support/fakevolumes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FolderListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hidden folders (.config, Music/.cache) are made so the tests can see them left out.
        for (const char* p : {"Music/Live", "Music/Rock", "books", ".config", "Music/.cache"})
            QDir(tmp.path()).mkpath(QLatin1String(p));
        volumes.add(QLatin1Char('F'), Volumes::Removable, tmp.path());
        // Sized and shown so visualItemRect gives real on-screen centres for the mouse helpers.
        list.resize(300, 300);
        list.show();
    }
    // Each entry's name after its depth in blanks.
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < list.count(); ++r)
            out << QString(list.depthAt(r) * 3, QLatin1Char(' ')) + list.item(r)->text();
        return out;
    }
    // Sends a full click before the double click and a release after it, so the widget sees a
    // complete gesture at the row's centre.
    void doubleClick(int row)
    {
        const QPoint at = list.visualItemRect(list.item(row)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
    }
    // Declared before volumes and list so it is created first and destroyed last; list holds
    // volumes, so that order must stay too.
    QTemporaryDir tmp;
    FakeVolumes volumes;
    FolderList list{volumes};
};

TEST_F(FolderListTest, ShowsAncestorsAndSubfoldersIndentedWithoutHiddenOnes)
{
    ASSERT_TRUE(list.setPath(QStringLiteral("F:\\")));
    // Subfolders sort without regard to case ("books" before "Music"), and .config is left out.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("F:\\"), QStringLiteral("   books"), QStringLiteral("   Music")}));

    // Forward slashes and a trailing separator are accepted; Path() gives them back as backslashes
    // with no trailing one.
    ASSERT_TRUE(list.setPath(QStringLiteral("F:/Music/")));
    EXPECT_EQ(list.Path(), QStringLiteral("F:\\Music"));
    // Opening Music shows its ancestors and then its children one level deeper; the sibling books
    // drops out and Music/.cache stays hidden.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("F:\\"), QStringLiteral("   Music"), QStringLiteral("      Live"),
                                   QStringLiteral("      Rock")}));
    EXPECT_EQ(list.pathAt(2), QStringLiteral("F:\\Music\\Live"));
    EXPECT_EQ(list.highlightedPath(), QStringLiteral("F:\\Music"));
}

TEST_F(FolderListTest, SingleClickHighlightsDoubleClickOpens)
{
    list.setPath(QStringLiteral("F:\\"));
    QSignalSpy change(&list, &FolderList::Change);
    QSignalSpy click(&list, &FolderList::Click);
    const int music = list.rowOf(QStringLiteral("F:\\Music"));
    // A single click emits Click and moves only the highlight; Change is not emitted and Path is
    // unchanged.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(music)).center());
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(list.Path(), QStringLiteral("F:\\"));
    EXPECT_EQ(list.highlightedPath(), QStringLiteral("F:\\Music"));

    doubleClick(music);
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(list.Path(), QStringLiteral("F:\\Music"));

    // Opening the root again from the ancestors.
    doubleClick(0);
    EXPECT_EQ(list.Path(), QStringLiteral("F:\\"));
}

TEST_F(FolderListTest, MissingFolderKeepsTheOpenOneAndRefreshShowsNewFolders)
{
    list.setPath(QStringLiteral("F:\\"));
    EXPECT_FALSE(list.setPath(QStringLiteral("F:\\nope")));
    EXPECT_FALSE(list.setPath(QStringLiteral("Q:\\")));
    EXPECT_EQ(list.Path(), QStringLiteral("F:\\"));
    QDir(tmp.path()).mkdir(QStringLiteral("new"));
    // A backslash is an ordinary name character here, but would read as a separator in a
    // drive-letter path; the count 4 is the root plus books, Music and new.
    QDir(tmp.path()).mkdir(QStringLiteral("back\\slash"));
    list.Refresh();
    EXPECT_GE(list.rowOf(QStringLiteral("F:\\new")), 0);
    EXPECT_EQ(list.count(), 4) << "a name holding '\\' is not listed";
}

TEST_F(FolderListTest, NothingListedOrOpenedLeadsOffAStick)
{
    // Beside the stick: a folder of the computer, reached by links planted on the stick.
    QTemporaryDir computer;
    QDir().mkpath(computer.filePath(QStringLiteral("Documents")));
    // Escape links the stick's root to a folder off the stick, Music/Docs links into that folder,
    // and alias links to a folder on the stick itself.
    ASSERT_TRUE(QFile::link(computer.path(), tmp.filePath(QStringLiteral("Escape"))));
    ASSERT_TRUE(
        QFile::link(computer.filePath(QStringLiteral("Documents")), tmp.filePath(QStringLiteral("Music/Docs"))));
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("books")), tmp.filePath(QStringLiteral("alias"))));
    // U+202E reverses the display order of the text after it; the list must show it as a visible
    // tag.
    QDir(tmp.path()).mkpath(QStringLiteral("Mix\u202E3pm"));

    ASSERT_TRUE(list.setPath(QStringLiteral("F:\\")));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("F:\\"), QStringLiteral("   books"),
                                   QStringLiteral("   Mix<U+202E>3pm"), QStringLiteral("   Music")}))
        << "no link is listed, not even one within the stick; a reordering name shows its control";
    for (const char* path : {"F:\\Escape", "F:\\Escape\\Documents", "F:\\Music\\Docs", "F:\\alias"}) {
        EXPECT_FALSE(list.setPath(QLatin1String(path))) << path;
        EXPECT_EQ(list.Path(), QStringLiteral("F:\\"));
    }
    ASSERT_TRUE(list.setPath(QStringLiteral("F:\\Music")));
    // Music/Docs, a link, is not among Music's children.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("F:\\"), QStringLiteral("   Music"), QStringLiteral("      Live"),
                                   QStringLiteral("      Rock")}));
}

}  // namespace

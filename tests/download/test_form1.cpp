/*
 * Tests the wizard window as a whole: its starting state, how its pages and help button are
 * stacked, and what a screen reader is given. It also covers moving back and forward, the exit
 * question from every Exit button and from the close box, a fresh state on the next opening, and a
 * drive pulled while the copy list is up. The pages Frame1 to Frame7 are sibling children of the
 * form, so their order in children() is their stacking order. Loops that close the form reopen it
 * with open() at the start of the next case.
 */
#include "support/downloadfixture.h"
#include "support/texts.h"

#include "devices/getdrivepage_ui.h"
#include "support/accessibletree.h"

#include <QGroupBox>

namespace {

TEST_F(WizardTest, OpensOnTheDrivePageWithTheOtherPagesHidden)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Korvane 2.1 - Download Wizard"));
    EXPECT_EQ(page(), QStringLiteral("Frame1"));
    for (const char* f : {"Frame2", "Frame3", "Frame4", "Frame7"})
        EXPECT_TRUE(child(f)->isHidden()) << f;
    EXPECT_FALSE(child<QPushButton>("Command2")->isEnabled());
    EXPECT_EQ(text("Label20"), texts::noFiles);
    EXPECT_EQ(form->listTotalBytes(), 0);
    EXPECT_EQ(form->listSizeText(), QString());
    EXPECT_EQ(form->exitConfirmed(), 0);
    EXPECT_FALSE(form->stopRequested());
    EXPECT_EQ(child<GetDrivePage>("Frame1")->title(), QStringLiteral("Download Wizard - Get Drive"));
    EXPECT_EQ(child<QPushButton>("Command6")->toolTip(), QStringLiteral("Update all drives"));
}

TEST_F(WizardTest, HelpSitsAboveTheFirstFourPagesAndBelowTheCopyingPage)
{
    const QObjectList& kids = form->children();
    // Qt draws later siblings above earlier ones, so a lower index in children() means lower in
    // the stack.
    auto z = [&](const char* name) { return kids.indexOf(child(name)); };
    EXPECT_LT(z("Frame1"), z("Frame2"));
    EXPECT_LT(z("Frame2"), z("Frame3"));
    EXPECT_LT(z("Frame3"), z("Frame4"));
    EXPECT_LT(z("Frame4"), z("imhelp"));
    EXPECT_LT(z("imhelp"), z("Frame7"));
    EXPECT_EQ(child("imhelp")->toolTip(), QStringLiteral("Click for Help"));
    // Frame7 covers the help button's whole area, so on the copying page the button cannot be
    // seen.
    EXPECT_TRUE(child("Frame7")->geometry().contains(child("imhelp")->geometry()));

    toFrame2();
    click("imhelp");
    // Help on the destination page asks the main window for SHelp2 and leaves the page as it was.
    EXPECT_EQ(main.calls, QStringList{QStringLiteral("SHelp2")});
    EXPECT_EQ(page(), QStringLiteral("Frame2"));
}

// A screen reader walks only the page on top: the pages it covers, their controls
// and the help button under the copying page are not announced.
TEST_F(WizardTest, OnlyThePageOnTopIsAnnounced)
{
    const QStringList pages = {"Frame1", "Frame2", "Frame3", "Frame4", "Frame7"};
    // Keeps only the page names among everything announced.
    auto shownPages = [&] {
        QStringList out;
        for (const QString& name : announced(form))
            if (pages.contains(name))
                out << name;
        return out;
    };
    EXPECT_EQ(shownPages(), QStringList{"Frame1"});
    EXPECT_TRUE(announced(form).contains("Command3"));

    toFrame3();
    EXPECT_EQ(shownPages(), QStringList{"Frame3"});
    const QStringList onFrame3 = announced(form);
    for (const char* name : {"List1", "Command16", "Command13", "imhelp"})
        EXPECT_TRUE(onFrame3.contains(QLatin1String(name))) << name;
    for (const char* name : {"Command3", "IM", "Dir1", "Command8"})  // Next of the drive page; the picker; the folders
        EXPECT_FALSE(onFrame3.contains(QLatin1String(name))) << name;
    // A covered page is reported invisible and with no children, so none of its controls can be
    // reached.
    EXPECT_TRUE(accessibleOf(form, "Frame1")->state().invisible);
    EXPECT_EQ(accessibleOf(form, "Frame1")->childCount(), 0);

    addFiles({source(QStringLiteral("a.mp3"))});
    click("Command13");
    click("Command23");
    EXPECT_EQ(shownPages(), QStringList{"Frame7"});
    EXPECT_FALSE(announced(form).contains("imhelp")) << "under the copying page";

    click("Command5");  // Recopy: back to the review page
    EXPECT_EQ(shownPages(), QStringList{"Frame4"});
    EXPECT_TRUE(announced(form).contains("imhelp"));
}

TEST_F(WizardTest, BackKeepsEachPageAndDrivePageNextResetsTheDestination)
{
    QDir(stick).mkdir(QStringLiteral("Music"));
    toFrame2();
    EXPECT_EQ(text("Label8"), QStringLiteral("Destination: F:\\"));
    openFolder(QStringLiteral("F:\\Music"));
    EXPECT_EQ(text("Label8"), QStringLiteral("Destination: F:\\Music"));

    // Next moves on to the copy list after Music was opened, so Back must bring Music back.
    click("Command8");
    ASSERT_EQ(page(), QStringLiteral("Frame3"));
    addFiles({source(QStringLiteral("a.mp3"))});
    click("Command13");
    ASSERT_EQ(page(), QStringLiteral("Frame4"));

    click("Command24");
    EXPECT_EQ(page(), QStringLiteral("Frame3"));
    EXPECT_EQ(entries().size(), 1);
    click("Command12");
    EXPECT_EQ(page(), QStringLiteral("Frame2"));
    EXPECT_EQ(child<FolderList>("Dir1")->Path(), QStringLiteral("F:\\Music"));
    EXPECT_EQ(text("Label8"), QStringLiteral("Destination: F:\\Music"));
    click("Command7");
    EXPECT_EQ(page(), QStringLiteral("Frame1"));

    // Next from the drive page starts the destination again at the root, while the copy list is
    // kept.
    click("Command3");
    EXPECT_EQ(page(), QStringLiteral("Frame2"));
    EXPECT_EQ(child<FolderList>("Dir1")->Path(), QStringLiteral("F:\\"));
    EXPECT_EQ(text("Label8"), QStringLiteral("Destination: F:\\"));
    EXPECT_EQ(entries().size(), 1) << "the copy list survives";
}

// Every Exit button of the first four pages, answered No then Yes.
TEST_F(WizardTest, ExitButtonsAskAndOnlyYesLeaves)
{
    struct Case {
        const char* button;
        // How many pages to move forward from the drive page before the button is pressed.
        int pagesForward;
    };
    const Case cases[] = {{"Command4", 0}, {"Command10", 1}, {"Command15", 2}, {"Command22", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A Yes in the previous case closed the form, so it is opened again.
        if (!form)
            open();
        // Cleared so the checks below see only this case's calls to the main window.
        main.calls.clear();
        if (c.pagesForward >= 1)
            toFrame2();
        if (c.pagesForward >= 2) {
            click("Command8");
            addFiles({source(QStringLiteral("a.mp3"))});
        }
        if (c.pagesForward >= 3)
            click("Command13");
        const QString before = page();
        const QStringList listed = entries();

        fp.dialogs.expectMessage(texts::exitDownload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::No);
        click(c.button);
        EXPECT_EQ(page(), before);
        EXPECT_EQ(entries(), listed);
        EXPECT_EQ(form->exitConfirmed(), 0);
        // No leaves the page, the list and the main window untouched.
        EXPECT_TRUE(main.calls.isEmpty());

        fp.dialogs.expectMessage(texts::exitDownload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::Yes);
        click(c.button);
        // Pending deletions are run before the check that the form is gone.
        flushDeletes();
        EXPECT_TRUE(form.isNull()) << "closed without a second question";
        EXPECT_TRUE(onlyShown()) << main.calls.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(WizardTest, CloseBoxOnTheFirstFourPagesAsksTheExitQuestion)
{
    for (int forward = 0; forward < 4; ++forward) {
        SCOPED_TRACE(forward);
        if (!form)
            open();
        main.calls.clear();
        if (forward >= 1)
            toFrame2();
        if (forward >= 2) {
            click("Command8");
            addFiles({source(QStringLiteral("a.mp3"))});
        }
        if (forward >= 3)
            click("Command13");
        const QString before = page();
        fp.dialogs.expectMessage(texts::exitDownload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::No);
        // close() returns false when the answer is No, and the form stays up on the same page.
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(page(), before);

        fp.dialogs.expectMessage(texts::exitDownload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::Yes);
        EXPECT_TRUE(form->close());
        flushDeletes();
        EXPECT_TRUE(form.isNull());
        // Closing by the close box shows the main window again and makes no other call.
        EXPECT_EQ(main.calls, QStringList{QStringLiteral("Show")});
    }
}

TEST_F(WizardTest, NextOpeningStartsFresh)
{
    toFrame3();
    addFiles({source(QStringLiteral("a.mp3"))});
    fp.dialogs.expectMessage(texts::exitDownload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::Yes);
    click("Command15");
    flushDeletes();
    ASSERT_TRUE(form.isNull());

    open();
    EXPECT_EQ(page(), QStringLiteral("Frame1"));
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(form->listTotalBytes(), 0);
    EXPECT_EQ(form->exitConfirmed(), 0);
    // The next opening asks again on close, so the earlier Yes was not kept.
    fp.dialogs.expectMessage(texts::exitDownload, texts::exitTitle, Icon::Question, Buttons::YesNo, Answer::No);
    EXPECT_FALSE(form->close());
}

TEST_F(WizardTest, PullingTheStickOnTheCopyListBringsBackTheDrivePageAndKeepsTheList)
{
    toFrame3();
    addFiles({source(QStringLiteral("a.mp3"), QByteArray(700, 'x'))});
    const FixedBytes total = form->listTotalBytes();

    fp.volumes.remove(QLatin1Char('F'));
    // Waits for Timer1 to fire so the form notices the drive is gone.
    ASSERT_TRUE(waitTick(child<QTimer>("Timer1")));
    EXPECT_EQ(page(), QStringLiteral("Frame1"));
    EXPECT_EQ(text("Label2"), texts::statusNoDrive);

    fp.volumes.add(QLatin1Char('F'), Volumes::Removable, stick, QStringLiteral("STICK"), kTotal, kFree);
    ASSERT_TRUE(waitTick(child<QTimer>("Timer1")));
    click("Command3");
    click("Command8");
    EXPECT_EQ(page(), QStringLiteral("Frame3"));
    EXPECT_EQ(entries(), QStringList{letter(QDir(pc).filePath(QStringLiteral("a.mp3")))});
    EXPECT_EQ(form->listTotalBytes(), total);
    // 700 bytes show as 1 KB.
    EXPECT_EQ(text("Label20"), QStringLiteral("1 files - 1 KB"));
}

}  // namespace

/*
 * Tests the please-wait window, a Dialog made by WaitWindow::load, and the menu path that opens a
 * wizard behind it. Its timers are mostly fired by hand with tick, so every step of the dot cycle
 * and of the wizard opening can be checked on its own; one test instead waits on real time.
 * WaitWindow::loaded() tracks the current Dialog, and Hideforever hides it, stops it and drops it,
 * after which the next load starts from the first state again. MenuScene starts from the shown
 * menu and clicks an entry at its centre.
 */
#include "controls/transpicbox_ui.h"
#include "shell/dialog_ui.h"
#include "shellfixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {
QLabel* label(Dialog* d)
{
    return childOf<QLabel>(d, "Label1");
}

// Wizards are top-level windows, so they are found by object name; the result is null when none is
// open.
QWidget* topLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

struct MenuScene : MenuShown {
    void clickEntry(const char* name)
    {
        QWidget* entry = child(name);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, entry->geometry().center());
    }
};
}

TEST(PleaseWait, DesignLookAndPlace)
{
    FakePlatform fake;
    WaitWindow wait;
    wait.setContext(AppContext{&fake.platform, nullptr, &wait});
    Dialog* d = wait.load();
    // The size is designed at 96 dpi and scales with the logical dpi: at 144 dpi, s is 1.5, which
    // gives 534×36 → 534×54.
    const qreal s = d->logicalDpiX() / 96.0;
    EXPECT_EQ(d->size(), QSize(qRound(356 * s), qRound(36 * s)));
    EXPECT_TRUE(d->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(d->palette().color(QPalette::Window), QColor(Qt::black));
    QLabel* l = label(d);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->text(), QStringLiteral("Initializing device - please wait"));
    EXPECT_TRUE(l->font().bold());
    EXPECT_EQ(l->font().pointSize(), 12);
    EXPECT_EQ(l->font().family(), QStringLiteral("Arial"));
    // The dialog is centred on the primary screen.
    EXPECT_EQ(d->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    EXPECT_EQ(d->dotPhase, 1);
    EXPECT_TRUE(d->waitText.isEmpty());
    // After load, only Timer1 runs; the three others are set to 1000 ms and stay idle.
    EXPECT_TRUE(childOf<QTimer>(d, "Timer1")->isActive());
    for (const char* name : {"Timer2", "Timer3", "Timer4"}) {
        QTimer* t = childOf<QTimer>(d, name);
        EXPECT_FALSE(t->isActive()) << name;
        EXPECT_EQ(t->interval(), 1000) << name;
    }
    delete d;
}

TEST(PleaseWait, DotsCycleAndSetTexWaitsForTheNextTick)
{
    FakePlatform fake;
    WaitWindow wait;
    wait.setContext(AppContext{&fake.platform, nullptr, &wait});
    Dialog* d = wait.load();
    // SetTex does not change the label right away; the new text shows on the next Timer1 tick.
    wait.SetTex(QStringLiteral("Loading screen"));
    EXPECT_EQ(label(d)->text(), QStringLiteral("Initializing device - please wait"));
    // Successive ticks add one, two and three dots, then none, then one again, so after five ticks
    // dotPhase has moved on to 2.
    const char* expected[] = {"Loading screen - please wait.", "Loading screen - please wait..",
                              "Loading screen - please wait...", "Loading screen - please wait",
                              "Loading screen - please wait."};
    for (const char* text : expected) {
        tick(d, "Timer1");
        EXPECT_EQ(label(d)->text(), QLatin1String(text));
    }
    EXPECT_EQ(d->dotPhase, 2);
    // A new text also waits for the next tick, and the dot cycle carries on at two dots instead of
    // starting over.
    wait.SetTex(QStringLiteral("Loading devices"));
    EXPECT_EQ(label(d)->text(), QStringLiteral("Loading screen - please wait."));
    tick(d, "Timer1");
    EXPECT_EQ(label(d)->text(), QStringLiteral("Loading devices - please wait.."));
    delete d;
}

TEST(PleaseWait, CallsWhileNotLoadedDoNothingAndTheNextLoadStartsAfresh)
{
    FakePlatform fake;
    WaitWindow wait;
    wait.setContext(AppContext{&fake.platform, nullptr, &wait});
    // Before load, SetTex and Hideforever do nothing and nothing is loaded.
    wait.SetTex(QStringLiteral("x"));
    wait.Hideforever();
    EXPECT_EQ(wait.loaded(), nullptr);

    // QPointer becomes null once the dialog is deleted, which lets the test see the deferred
    // deletion.
    QPointer<Dialog> d = wait.load();
    d->show();
    wait.SetTex(QStringLiteral("Loading"));
    tick(d, "Timer1");
    tick(d, "Timer1");
    // Hideforever hides the dialog, stops every one of its timers and clears loaded() right away,
    // but deletes the dialog only later.
    wait.Hideforever();
    EXPECT_EQ(wait.loaded(), nullptr);
    ASSERT_TRUE(d);  // goes at the next pass of events, not inside the caller
    EXPECT_FALSE(d->isVisible());
    for (QTimer* t : d->findChildren<QTimer*>())
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
    // After Hideforever, SetTex no longer reaches the old dialog.
    wait.SetTex(QStringLiteral("ignored"));
    EXPECT_EQ(d->waitText, QStringLiteral("Loading"));
    QTRY_VERIFY(!d);

    // The next load makes a fresh dialog in its first state: dot phase 1, no text and the opening
    // label.
    Dialog* again = wait.load();
    EXPECT_EQ(again->dotPhase, 1);
    EXPECT_TRUE(again->waitText.isEmpty());
    EXPECT_EQ(label(again)->text(), QStringLiteral("Initializing device - please wait"));
    delete again;
}

TEST(PleaseWait, ClosingItByHandIsRefused)
{
    FakePlatform fake;
    WaitWindow wait;
    wait.setContext(AppContext{&fake.platform, nullptr, &wait});
    Dialog* d = wait.load();
    d->show();
    // close() returns false and the dialog stays visible and loaded.
    EXPECT_FALSE(d->close());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(wait.loaded(), d);
    delete d;
}

TEST(OpenWizard, MenuEntryHidesTheMainWindowAndOpensItsWizardOneTickLater)
{
    struct Case {
        const char* entry;
        const char* timer;
        const char* wizard;
    };
    // Each menu entry has its own opener timer and its own wizard window name.
    for (const Case& c : {Case{"TransPicBox1", "Timer2", "Form1"}, Case{"TransPicBox2", "Timer3", "Form3"},
                          Case{"TransPicBox3", "Timer4", "Form4"}}) {
        SCOPED_TRACE(c.entry);
        // Each case gets a fresh MenuScene, so the music and cursor counts start from zero.
        MenuScene s;
        s.clickEntry(c.entry);
        // The click stops the music once, sets the hourglass first, hides the main window and
        // shows the wait dialog with the "Loading screen" text still waiting for a tick.
        EXPECT_EQ(s.fake->music.stops, 1);
        EXPECT_EQ(s.fake->cursor.history.value(0), Cursor::Hourglass);
        EXPECT_FALSE(s.window->isVisible());
        Dialog* d = s.window->waitWindow().loaded();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->waitText, QStringLiteral("Loading screen"));
        EXPECT_EQ(label(d)->text(), QStringLiteral("Initializing device - please wait"));
        for (const char* other : {"Timer2", "Timer3", "Timer4"})
            EXPECT_EQ(childOf<QTimer>(d, other)->isActive(), qstrcmp(other, c.timer) == 0) << other;
        tick(d, "Timer1");
        EXPECT_EQ(label(d)->text(), QStringLiteral("Loading screen - please wait."));
        // The wizard is not open after a Timer1 tick; it opens only when its own timer ticks.
        EXPECT_EQ(topLevel(c.wizard), nullptr);

        tick(d, c.timer);
        QWidget* wizard = topLevel(c.wizard);
        ASSERT_NE(wizard, nullptr);
        EXPECT_TRUE(wizard->isVisible());
        // The opener fires once per menu choice.
        if (Dialog* still = s.window->waitWindow().loaded())
            EXPECT_FALSE(childOf<QTimer>(still, c.timer)->isActive());
        s.fake->dialogs.verifyAllUsed();
    }
}

TEST(OpenWizard, RunsOnRealTimeAndTheMusicStaysSilentAfterReturning)
{
    // Unlike the other tests, nothing is ticked by hand here, so the wizard must appear on real
    // timers within three seconds.
    MenuScene s;
    s.clickEntry("TransPicBox3");
    EXPECT_EQ(topLevel("Form4"), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(topLevel("Form4") && topLevel("Form4")->isVisible(), 3000);
    // The wizard's hand-back: Show, then it goes.
    s.window->Show();
    // After Show, the main window is visible again with Frame1 hidden and Label1 shown, and the
    // music has not been played.
    EXPECT_TRUE(s.window->isVisible());
    EXPECT_FALSE(s.visible("Frame1"));
    EXPECT_TRUE(s.visible("Label1"));
    EXPECT_EQ(s.fake->music.plays, 0);
}

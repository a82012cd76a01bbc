/*
 * Drives the splash main window through a fixture that supplies a temporary program folder, an
 * optional Config.ini, a screen size, and fake dialogs, music, desktop and instance guard. Each
 * test reads the outcome from widget visibility, timer state and what the fakes recorded. Start-up
 * tests show how the Config.ini text decides loading, the screen advice and the rewrite of the
 * file. Intro tests step Timer2, Timer7, Timer6 and Timer1 by hand, following the chain from the
 * movie's first frame through the music to the menu. The remaining tests cover drawing of the menu
 * pictures, hover timers, accessibility, help outcomes and closing.
 */
#include "controls/artwork_ui.h"
#include "controls/moviebox_ui.h"
#include "controls/transpicbox_ui.h"
#include "shellfixture.h"
#include "support/accessibletree.h"

#include <QLabel>
#include <cmath>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <unistd.h>

namespace {
const QString kFailure = QStringLiteral("Program error - Please re-install Setup.exe!");
const QString kAdvice = QStringLiteral("This program is best viewed in 800 x 600 screen resolution");

// Intro state: the movie sh and its cover Frame1 are up while the menu label and help button are
// hidden. Label2, the skip link, and Label3, the wider clickable area around it, follow skipLink,
// which callers set false on a first run.
void expectIntroShowing(const ShellFixture& f, bool skipLink)
{
    EXPECT_TRUE(f.visible("sh"));
    EXPECT_TRUE(f.visible("Frame1"));
    EXPECT_FALSE(f.visible("Label1"));
    EXPECT_FALSE(f.visible("imhelp"));
    EXPECT_EQ(f.visible("Label2"), skipLink);
    EXPECT_EQ(f.visible("Label3"), skipLink);
}

// The menu state is the exact opposite of the intro for the first four widgets, with the skip link
// and its area hidden as well.
void expectMenuShowing(const ShellFixture& f)
{
    EXPECT_FALSE(f.visible("sh"));
    EXPECT_FALSE(f.visible("Frame1"));
    EXPECT_TRUE(f.visible("Label1"));
    EXPECT_TRUE(f.visible("imhelp"));
    EXPECT_FALSE(f.visible("Label2"));
    EXPECT_FALSE(f.visible("Label3"));
}

// Waits for the movie's first frame with the intro's own poll held off, so the
// test decides when Timer2 ticks.
void waitForFirstFrame(ShellFixture& f)
{
    // Stopping Timer2 while waiting means no real tick can see the frame first and start the music
    // behind the test's back.
    QTimer* t2 = f.timer("Timer2");
    t2->stop();
    auto* sh = f.child<MovieBox>("sh");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sh->FrameLoaded(1); }, 3000));
    // Restarting leaves Timer2 active, as the intro had it, so the caller's f.tick("Timer2") still
    // runs the poll.
    t2->start();
}
}

// Each case builds its own fixture. The results show that zero, with or without a line break, is a
// first run: it loads, gives the screen advice and is rewritten as "1\r\n". Other integers,
// including -1, load unchanged. Text, an empty file, a missing file and 70000 all take the failure
// box and leave the file as it was.
TEST(MainWindow, ConfigIniTable)
{
    struct Case {
        const char* name;
        const char* content;  // null: no Config.ini at all
        bool loads;
        bool firstRun;
        const char* after;  // the file afterwards
    };
    const Case cases[] = {
        {"zero", "0\r\n", true, true, "1\r\n"},
        {"zero without line break", "0", true, true, "1\r\n"},
        {"one", "1\r\n", true, false, "1\r\n"},
        {"two", "2\r\n", true, false, "2\r\n"},
        {"minus one", "-1\r\n", true, false, "-1\r\n"},
        {"missing", nullptr, false, false, "<missing>"},
        {"garbage", "yes please\r\n", false, false, "yes please\r\n"},
        {"empty", "", false, false, ""},
        {"out of 16 bits", "70000\r\n", false, false, "70000\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer asks the fixture for no Config.ini at all. In every iteration, content
        // lives as long as f does.
        const QByteArray content(c.content ? c.content : "");
        ShellFixture f(c.content ? &content : nullptr);
        // The advice is expected on every first run, so this relies on the fixture's default
        // screen not being exactly 800 by 600.
        if (c.firstRun)
            f.fake->dialogs.expectMessage(kAdvice, QStringLiteral("Screen size!"), Icon::Information, Buttons::Ok,
                                          Answer::Ok);
        if (!c.loads)
            f.fake->dialogs.expectMessage(kFailure, QStringLiteral("Error!"), Icon::Information, Buttons::Ok, Answer::Ok);
        // start returns whether loading succeeded, which is compared with the case's expectation.
        EXPECT_EQ(f.start(), c.loads);
        EXPECT_EQ(f.config(), QByteArray(c.after));
        if (c.loads) {
            // The skip link shows on every loaded run except the first.
            expectIntroShowing(f, !c.firstRun);
            const QString movie = f.child<MovieBox>("sh")->Movie();
            EXPECT_EQ(movie, f.dir.path() + QStringLiteral("/Data/intro.gif"));
        } else {
            // On failure the window never shows and no movie is set, so loading stops before the
            // intro starts.
            EXPECT_FALSE(f.window->isVisible());
            EXPECT_TRUE(f.child<MovieBox>("sh")->Movie().isEmpty());
        }
        f.fake->dialogs.verifyAllUsed();
    }
}

TEST(MainWindow, ConfigIniThatCannotBeOpenedTakesTheFailurePath)
{
    ShellFixture f;
    // The path exists but cannot be opened as a file, so this covers a failed open rather than
    // absence; both give the same box.
    QDir(f.dir.path()).mkpath(QStringLiteral("Config.ini"));  // a folder where the file should be
    f.fake->dialogs.expectMessage(kFailure, QStringLiteral("Error!"), Icon::Information, Buttons::Ok, Answer::Ok);
    EXPECT_FALSE(f.start());
}

// The write of "1" fails, so loading fails and the file keeps "0\r\n". The next start is therefore
// still a first run.
TEST(MainWindow, FirstRunInAFolderThatCannotBeWrittenFailsAndStaysAFirstRun)
{
    const QByteArray zero("0\r\n");
    ShellFixture f(&zero);
    const QString folder = f.dir.path();
    // Root writes anywhere, so the folder is made immutable instead of read-only.
    const bool root = geteuid() == 0;
    if (root) {
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0)
            GTEST_SKIP() << "cannot make the folder immutable here";
    } else {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    // Only the failure box is queued, so no screen advice is expected when the write fails.
    f.fake->dialogs.expectMessage(kFailure, QStringLiteral("Error!"), Icon::Information, Buttons::Ok, Answer::Ok);
    const bool loaded = f.start();
    // The folder is made writable again before any check, so the temporary directory can still be
    // removed whatever the outcome.
    if (root)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    else
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(f.config(), zero);
}

// Only an exact 800 by 600 screen avoids the advice. 800 by 768 matches in width and is still
// advised.
TEST(MainWindow, ScreenAdviceOnFirstRunUnlessExactly800By600)
{
    const QByteArray zero("0\r\n");
    for (QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(800, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        ShellFixture f(&zero);
        f.screen = screen;
        if (screen != QSize(800, 600))
            f.fake->dialogs.expectMessage(kAdvice, QStringLiteral("Screen size!"), Icon::Information, Buttons::Ok,
                                          Answer::Ok);
        EXPECT_TRUE(f.start());
        f.fake->dialogs.verifyAllUsed();
    }
}

// A running copy gets an exclamation box and nothing else. Start fails, the first-run "0" is not
// consumed, and Timer2 is left inactive even though creating the window arms it.
TEST(MainWindow, SecondInstanceOnlyWarnsAndLeavesTheFlagAlone)
{
    const QByteArray zero("0\r\n");
    ShellFixture f(&zero);
    f.fake->instanceGuard.running = true;
    f.fake->dialogs.expectMessage(QStringLiteral("Korvane 2.1 is already running! Check Task Manager!"),
                                  QStringLiteral("Korvane 2.1"), Icon::Exclamation, Buttons::Ok, Answer::Ok);
    EXPECT_FALSE(f.start());
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_EQ(f.config(), zero);
    EXPECT_FALSE(f.timer("Timer2")->isActive());
}

TEST(MainWindow, LayoutNamesCaptionsAndTooltips)
{
    const QByteArray one("1\r\n");
    ShellFixture f(&one);
    ASSERT_TRUE(f.start());
    frmSplash1& w = *f.window;
    EXPECT_EQ(w.objectName(), QStringLiteral("frmSplash1"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Korvane 2.1"));
    // s is the logical DPI relative to 96. px converts twips at 15 per pixel and then scales:
    // 11910 by 8520 twips gives 794 by 568 pixels at 96 DPI.
    const qreal s = w.logicalDpiX() / 96.0;
    auto px = [s](int t) { return qRound(t / 15.0 * s); };
    EXPECT_EQ(w.size(), QSize(px(11910), px(8520)));
    EXPECT_EQ(f.child("Command1")->geometry(), QRect(px(5348), px(7440), px(1215), px(315)));
    EXPECT_EQ(f.child<QPushButton>("Command1")->text(), QStringLiteral("Check Version"));
    EXPECT_EQ(f.child("Command1")->toolTip(), QStringLiteral("Check for the latest version of Korvane 2.0"));
    EXPECT_EQ(f.child("imhelp")->toolTip(), QStringLiteral("Click for Help"));
    EXPECT_EQ(f.child("Image2")->toolTip(), QStringLiteral("Click to visit Halvexa Web site"));
    EXPECT_EQ(f.child<QLabel>("Label2")->text(), QStringLiteral("Click here to skip intro"));
    EXPECT_TRUE(f.child<QLabel>("Label3")->text().isEmpty());
    EXPECT_FALSE(f.visible("im31"));
    EXPECT_FALSE(f.visible("im32"));
    // The menu pictures at their designed sizes.
    EXPECT_EQ(f.child("TransPicBox1")->size(), QSize(442, 101) * s);
    EXPECT_EQ(f.child("TransPicBox2")->size(), QSize(374, 101) * s);
    EXPECT_EQ(f.child("TransPicBox3")->size(), QSize(416, 101) * s);
    EXPECT_EQ(f.child("t3")->size(), QSize(48, 48) * s);
    EXPECT_EQ(f.child<TransPicBox>("TransPicBox1")->MaskColor(), 0x00E0E0E0u);
    EXPECT_EQ(f.child<TransPicBox>("t3")->MaskColor(), 0x00FFFFFFu);
    EXPECT_EQ(f.child("TransPicBox2")->accessibleName(), QStringLiteral("Upload Wizard"));
    // All seven timers must exist under these object names, since the chain and hover tests find
    // them by name.
    for (const char* name : {"Timer1", "Timer2", "Timer3", "Timer4", "Timer5", "Timer6", "Timer7"})
        EXPECT_NE(f.timer(name), nullptr) << name;
    EXPECT_EQ(f.timer("Timer1")->interval(), 1000);
    EXPECT_EQ(f.timer("Timer2")->interval(), 400);
    EXPECT_EQ(f.timer("Timer3")->interval(), 200);
    EXPECT_EQ(f.timer("Timer6")->interval(), 100);
    EXPECT_EQ(f.timer("Timer7")->interval(), 200);
    // During the intro the movie lies on the cover frame, and the frame on the menu.
    const QPoint menuPoint = f.child("TransPicBox1")->geometry().center();
    EXPECT_EQ(w.childAt(menuPoint), f.child("sh"));
    f.child("sh")->hide();
    EXPECT_EQ(w.childAt(menuPoint), f.child("Frame1"));
    f.child("Frame1")->hide();
    EXPECT_EQ(w.childAt(menuPoint), f.child("TransPicBox1"));
}

namespace {
// The menu's pictures by the control that shows them.
struct MenuPicture {
    // Each entry pairs an object name with the art function that draws its picture at the 96 DPI
    // design size.
    const char* name;
    QPixmap (*draw)();
};
// t3 and im31 share the drive picture. The hover test shows t3 swapping between im31's picture and
// im32's.
const MenuPicture kMenuPictures[] = {
    {"imgLogo", artBanner},
    {"Image2", artMakerLogo},
    {"t1", artDownArrow},
    {"t2", artUpArrow},
    {"TransPicBox1", artWordDownload},
    {"TransPicBox2", artWordUpload},
    {"TransPicBox3", artWordConfigure},
    {"t3", artDrive},
    {"im31", artDrive},
    {"im32", artDriveTools},
};

// TransPicBox entries expose their picture through Picture(). Every other entry here is a QLabel,
// whose pixmap is used.
QImage shown(const ShellFixture& f, const char* name)
{
    if (auto* entry = f.window->findChild<TransPicBox*>(QLatin1String(name)))
        return entry->Picture().toImage();
    return f.child<QLabel>(name)->pixmap().toImage();
}

// The reference is scaled smoothly to the window's DPI. At exactly 96 DPI the unscaled pixmap is
// used, so no resampling enters the comparison there.
QImage designed(const ShellFixture& f, const MenuPicture& m)
{
    const qreal s = f.window->logicalDpiX() / 96.0;
    const QPixmap pm = m.draw();
    return (qFuzzyCompare(s, 1.0) ? pm : pm.scaled(pm.size() * s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)).toImage();
}

// Two drawings of one picture: text drawn as glyphs may be smoothed a shade
// differently from one drawing to the next, so compare the mean difference per
// channel; another picture or a black stand-in is far off.
double meanDifference(const QImage& a, const QImage& b)
{
    // Converting both images to ARGB32 makes pixel() read the same layout, whatever format each
    // image was produced in.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                   + std::abs(qAlpha(p) - qAlpha(q));
        }
    // The sum covers four channels per pixel, so dividing by 4 times the pixel count gives the
    // mean per channel, from 0 to 255. The caller must pass images of equal size.
    return sum / (4.0 * x.width() * x.height());
}

bool sameDrawing(const QImage& a, const QImage& b)
{
    // A null image, which is what a label that was never drawn gives, and any size mismatch both
    // count as different before any pixels are compared.
    if (a.size() != b.size() || a.isNull())
        return false;
    // Under 2.0 passes. If one channel differs by 8 in every pixel, the mean is exactly 2 and the
    // check fails.
    return meanDifference(a, b) < 2.0;
}
}

// The pictures are drawn lazily. After Load alone none matches its design; once the window is
// exposed, each must match within 3 s while the intro still covers the menu.
TEST(MainWindow, MenuPicturesAreDrawnAfterTheFirstPaint)
{
    const QByteArray one("1\r\n");
    ShellFixture f(&one);
    f.create();
    ASSERT_TRUE(f.window->Load());
    // Not drawn while nothing has painted: the intro covers them at the first paint.
    for (const MenuPicture& m : kMenuPictures)
        EXPECT_FALSE(sameDrawing(shown(f, m.name), designed(f, m))) << m.name;
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    for (const MenuPicture& m : kMenuPictures)
        EXPECT_TRUE(QTest::qWaitFor([&] { return sameDrawing(shown(f, m.name), designed(f, m)); }, 3000)) << m.name;
    expectIntroShowing(f, true);
    // Drawn at their designed sizes: the entries keep the places the hover table expects.
    const qreal s = f.window->logicalDpiX() / 96.0;
    EXPECT_EQ(f.child("TransPicBox1")->size(), QSize(442, 101) * s);
    EXPECT_EQ(f.child("TransPicBox3")->size(), QSize(416, 101) * s);
}

// EndIntro draws the pictures and the help icon at once, so the menu is complete even if the
// window has never painted.
TEST(MainWindow, MenuPicturesAreThereOnceTheIntroEndsEvenBeforeAnyPaint)
{
    const QByteArray one("1\r\n");
    ShellFixture f(&one);
    f.create();
    ASSERT_TRUE(f.window->Load());
    EXPECT_TRUE(f.child<QToolButton>("imhelp")->icon().isNull());
    f.window->EndIntro();
    for (const MenuPicture& m : kMenuPictures)
        EXPECT_TRUE(sameDrawing(shown(f, m.name), designed(f, m))) << m.name;
    EXPECT_FALSE(f.child<QToolButton>("imhelp")->icon().isNull());
}

// The second fixture argument supplies an intro movie, unlike the tests that note there is none.
// All three phases start at 1, and Timer2 is already armed by creation.
TEST(MainWindow, IntroChainRunsOnItsTimers)
{
    const QByteArray one("1\r\n");
    ShellFixture f(&one, true);
    frmSplash1& w = f.create();
    EXPECT_EQ(w.t1Phase, 1);
    EXPECT_EQ(w.t2Phase, 1);
    EXPECT_EQ(w.t3Phase, 1);
    EXPECT_TRUE(f.timer("Timer2")->isActive());  // armed before Load
    ASSERT_TRUE(w.Load());
    w.show();

    waitForFirstFrame(f);
    // Timer2's tick after the first frame stops itself, plays intro.mp3 once and starts Timer7.
    // Timer6 is not running yet.
    f.tick("Timer2");
    EXPECT_FALSE(f.timer("Timer2")->isActive());
    EXPECT_EQ(f.fake->music.url, f.dir.path() + QStringLiteral("/Data/intro.mp3"));
    EXPECT_EQ(f.fake->music.plays, 1);
    EXPECT_TRUE(f.timer("Timer7")->isActive());
    EXPECT_FALSE(f.timer("Timer6")->isActive());

    // Timer7 is a one-shot step in the chain that starts the Timer6 status watch.
    f.tick("Timer7");
    EXPECT_FALSE(f.timer("Timer7")->isActive());
    EXPECT_TRUE(f.timer("Timer6")->isActive());

    // Only the exact text ends the music watch.
    for (const char* status : {"Playing", "stopped", "STOPPED", "Stopped "}) {
        f.fake->music.statusText = QLatin1String(status);
        f.tick("Timer6");
        EXPECT_TRUE(f.timer("Timer6")->isActive()) << status;
        EXPECT_FALSE(f.timer("Timer1")->isActive()) << status;
    }
    f.fake->music.statusText = QStringLiteral("Stopped");
    f.tick("Timer6");
    EXPECT_FALSE(f.timer("Timer6")->isActive());
    EXPECT_TRUE(f.timer("Timer1")->isActive());
    expectIntroShowing(f, true);

    // Timer1 ends the intro and stops itself.
    f.tick("Timer1");
    EXPECT_FALSE(f.timer("Timer1")->isActive());
    expectMenuShowing(f);
    EXPECT_EQ(f.fake->music.stops, 0);  // the intro's end leaves the music alone
}

TEST(MainWindow, UnreadableMusicStatusEndsTheIntro)
{
    const QByteArray one("1\r\n");
    ShellFixture f(&one, true);
    ASSERT_TRUE(f.start());
    waitForFirstFrame(f);
    f.tick("Timer2");
    f.tick("Timer7");
    // When the status cannot be read, the watch ends just as it does on "Stopped", arming Timer1.
    f.fake->music.statusReadable = false;
    f.tick("Timer6");
    EXPECT_TRUE(f.timer("Timer1")->isActive());
    f.tick("Timer1");
    expectMenuShowing(f);
}

TEST(MainWindow, MovieThatNeverShowsAFrameKeepsThePollGoing)
{
    const QByteArray one("1\r\n");
    // Without the movie, FrameLoaded(1) never becomes true, so every Timer2 tick polls again and
    // the music never starts.
    ShellFixture f(&one);  // no intro movie in Data
    ASSERT_TRUE(f.start());
    for (int i = 0; i < 3; ++i)
        f.tick("Timer2");
    EXPECT_TRUE(f.timer("Timer2")->isActive());
    EXPECT_EQ(f.fake->music.plays, 0);
    EXPECT_FALSE(f.timer("Timer7")->isActive());
    expectIntroShowing(f, true);
}

TEST(MainWindow, SkipBeforeTheFirstFrameUncoversTheMenuAndTheChainRunsOnLater)
{
    const QByteArray one("1\r\n");
    ShellFixture f(&one);  // the movie's first frame is not there yet
    ASSERT_TRUE(f.start());
    // The skip uncovers the menu at once but leaves Timer2 polling, so the chain can still run
    // when the frame arrives.
    QTest::mouseClick(f.child("Label2"), Qt::LeftButton);
    expectMenuShowing(f);
    f.tick("Timer2");
    EXPECT_TRUE(f.timer("Timer2")->isActive());
    EXPECT_EQ(f.fake->music.plays, 0);

    // The frame arrives after the skip: the music starts over the menu and the
    // chain ends the intro a second time, which changes nothing.
    const QString movie = f.dir.filePath(QStringLiteral("Data/intro.gif"));
    // An 8 by 6 GIF with two frames is enough to give the movie a first frame.
    ASSERT_TRUE(writeAnimatedGif(movie, 8, 6, {Qt::red, Qt::blue}));
    f.child<MovieBox>("sh")->setMovie(movie);
    waitForFirstFrame(f);
    f.tick("Timer2");
    EXPECT_EQ(f.fake->music.plays, 1);
    f.tick("Timer7");
    f.fake->music.statusText = QStringLiteral("Stopped");
    f.tick("Timer6");
    f.tick("Timer1");
    expectMenuShowing(f);
    // Running Timer1 a second time leaves the menu as it was and still stops the timer.
    EXPECT_FALSE(f.timer("Timer1")->isActive());
}

// A screen reader hears the skip link over the intro, as a link it can follow,
// and the menu only once the intro has uncovered it.
TEST(MainWindow, ScreenReaderHearsWhatIsOnTop)
{
    const QByteArray one("1\r\n");
    ShellFixture f(&one, true);
    ASSERT_TRUE(f.start());
    QWidget* w = f.window.get();
    const QStringList menu = {"TransPicBox1", "TransPicBox2", "TransPicBox3", "Command1", "Image2"};
    // announced lists the names of accessible objects that a screen reader reaches. Widgets
    // covered by the intro must not be among them.
    QStringList heard = announced(w);
    EXPECT_TRUE(heard.contains("Label2"));
    for (const QString& name : menu)
        EXPECT_FALSE(heard.contains(name)) << name.toStdString() << " lies under the intro";

    QAccessibleInterface* skip = accessibleOf(w, "Label2");
    ASSERT_TRUE(skip && skip->actionInterface());
    EXPECT_EQ(skip->role(), QAccessible::Link);
    EXPECT_EQ(skip->text(QAccessible::Name), QStringLiteral("Click here to skip intro"));
    ASSERT_TRUE(skip->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Pressing through the accessible action must have the same effect as a mouse click on the
    // skip link.
    skip->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    expectMenuShowing(f);

    // Once the menu is up, the skip link and the intro layers are no longer announced.
    heard = announced(w);
    for (const QString& name : menu)
        EXPECT_TRUE(heard.contains(name)) << name.toStdString();
    for (const char* name : {"Label2", "Frame1", "sh"})
        EXPECT_FALSE(heard.contains(QLatin1String(name))) << name;
    const struct {
        const char* name;
        QAccessible::Role role;
        const char* text;
    } clickable[] = {
        {"TransPicBox1", QAccessible::Button, "Download Wizard"},
        {"TransPicBox2", QAccessible::Button, "Upload Wizard"},
        {"TransPicBox3", QAccessible::Button, "Configure Device"},
        {"Image2", QAccessible::Link, "Click to visit Halvexa Web site"},
        {"Command1", QAccessible::Button, "Check Version"},
        {"imhelp", QAccessible::Button, "Click for Help"},
    };
    for (const auto& c : clickable) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* a = accessibleOf(w, c.name);
        ASSERT_TRUE(a && a->actionInterface());
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), QLatin1String(c.text));
        EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    // Following the maker's link through the screen reader opens it, as a click does.
    accessibleOf(w, "Image2")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // One press through the accessible action gives exactly one URL request to the desktop fake.
    EXPECT_EQ(f.fake->desktop.urls.size(), 1);
}

TEST(MainWindow, InvisibleAreaAroundTheSkipLinkSkipsToo)
{
    const QByteArray one("1\r\n");
    ShellFixture f(&one);
    ASSERT_TRUE(f.start());
    QWidget* label3 = f.child("Label3");
    QWidget* label2 = f.child("Label2");
    // A point of Label3 outside Label2, clicked through the window system.
    const QPoint p = label3->geometry().topLeft() + QPoint(2, 2);
    ASSERT_FALSE(label2->geometry().contains(p));
    QTest::mouseClick(f.window->windowHandle(), Qt::LeftButton, {}, p);
    expectMenuShowing(f);
}

// At 800 by 600 there is no advice box to queue. On a first run the skip link stays hidden after
// both the music start and the Timer7 step.
TEST(MainWindow, FirstRunHidesTheSkipLinkForTheWholeIntro)
{
    const QByteArray zero("0\r\n");
    ShellFixture f(&zero, true);
    f.screen = QSize(800, 600);
    ASSERT_TRUE(f.start());
    expectIntroShowing(f, false);
    waitForFirstFrame(f);
    f.tick("Timer2");
    f.tick("Timer7");
    expectIntroShowing(f, false);
}

namespace {
// The hover timers are stopped by hand between moves so no real tick interferes.
struct HoverScene : MenuShown {
    // Moves the pointer to the centre of the named child, after asserting that childAt finds that
    // child there, so the move reaches the intended widget. A null name uses bare().
    void over(const char* name)
    {
        const QPoint p = name ? child(name)->geometry().center() : bare();
        if (name)
            ASSERT_EQ(window->childAt(p), child(name)) << name;
        else
            ASSERT_EQ(window->childAt(p), nullptr);
        // Two moves: Qt drops a move to the point it already reported.
        QTest::mouseMove(window->windowHandle(), p + QPoint(1, 0));
        QTest::mouseMove(window->windowHandle(), p);
    }
    // A point 40 pixels in from the right edge and 40 below the middle, which over() requires to
    // hold no child.
    QPoint bare() const { return QPoint(window->width() - 40, window->height() / 2 + 40); }
    // Returns the active hover timers in a fixed order separated by spaces, for example "Timer3
    // Timer5". An empty string means none is running.
    QString running() const
    {
        QString s;
        for (const char* t : {"Timer3", "Timer4", "Timer5"})
            if (timer(t)->isActive())
                s += QLatin1String(t) + QLatin1Char(' ');
        return s.trimmed();
    }
};
}

// Each entry starts its own timer: TransPicBox1 starts Timer5, TransPicBox2 starts Timer4 and
// TransPicBox3 starts Timer3. Moving onto another entry stops the previous timer, except where the
// step comments say otherwise. The bare area stops all three.
TEST(MainWindow, HoverTable)
{
    HoverScene s;
    struct Step {
        const char* over;
        const char* running;
    };
    const Step steps[] = {
        {"TransPicBox1", "Timer5"}, {"TransPicBox2", "Timer4"},
        {"TransPicBox3", "Timer3"}, {nullptr, ""},
        {"TransPicBox3", "Timer3"}, {"TransPicBox1", "Timer3 Timer5"},  // Download does not stop the blink
        {"imgLogo", "Timer3"},  // the banner stops the down arrow only
        {"TransPicBox2", "Timer4"}, {"imgLogo", "Timer4"},
        {"TransPicBox1", "Timer5"}, {nullptr, ""},
    };
    for (const Step& step : steps) {
        s.over(step.over);
        EXPECT_EQ(s.running(), QLatin1String(step.running)) << (step.over ? step.over : "the window");
    }
}

// Hovering the same entry again must not restart Timer5. After a 30 ms wait, the time left has to
// be lower than the first reading.
TEST(MainWindow, HoverMovesAreNotRestartedByEveryPointerMove)
{
    HoverScene s;
    s.over("TransPicBox1");
    QTimer* t5 = s.timer("Timer5");
    const int left = t5->remainingTime();
    QTest::qWait(30);
    s.over("TransPicBox1");
    EXPECT_LT(t5->remainingTime(), left);
}

// Timer5 moves t1 between 3240 and 3360 twips and flips t1Phase between 1 and 2. Timer4 moves t2
// between 4680 and 4800. Leaving an entry never moves a picture back.
TEST(MainWindow, HoverAnimationsStepAndStayWhereTheyStop)
{
    HoverScene s;
    frmSplash1& w = *s.window;
    const qreal sc = w.logicalDpiX() / 96.0;
    auto px = [sc](int t) { return qRound(t / 15.0 * sc); };
    s.over("TransPicBox1");
    QWidget* t1 = s.child("t1");
    EXPECT_EQ(t1->y(), px(3240));
    s.tick("Timer5");
    EXPECT_EQ(t1->y(), px(3360));
    EXPECT_EQ(w.t1Phase, 2);
    s.tick("Timer5");
    EXPECT_EQ(t1->y(), px(3240));
    EXPECT_EQ(w.t1Phase, 1);
    s.tick("Timer5");
    s.over(nullptr);  // stopped after an odd number of ticks: the arrow stays down
    EXPECT_EQ(t1->y(), px(3360));

    s.over("TransPicBox2");
    QWidget* t2 = s.child("t2");
    s.tick("Timer4");
    EXPECT_EQ(t2->y(), px(4680));
    s.tick("Timer4");
    EXPECT_EQ(t2->y(), px(4800));

    s.over("TransPicBox3");
    auto* t3 = s.child<TransPicBox>("t3");
    const QImage plain = s.child<QLabel>("im31")->pixmap().toImage();
    const QImage tools = s.child<QLabel>("im32")->pixmap().toImage();
    ASSERT_NE(plain, tools);
    EXPECT_EQ(t3->Picture().toImage(), plain);
    // For t3 the first Timer3 tick only sets the phase to 2. The second tick swaps in im32's
    // picture and sets the phase back to 1.
    s.tick("Timer3");
    EXPECT_EQ(t3->Picture().toImage(), plain);
    EXPECT_EQ(w.t3Phase, 2);
    s.tick("Timer3");
    EXPECT_EQ(t3->Picture().toImage(), tools);
    EXPECT_EQ(w.t3Phase, 1);
    s.over(nullptr);
    EXPECT_EQ(t3->Picture().toImage(), tools);
}

// Every SHelp routine is run against every desktop outcome. An opened document asks nothing. No
// handler asks Yes or No, and only Yes opens the reader page. A failure gives a critical box.
TEST(MainWindow, HelpRoutinesThreeOutcomes)
{
    const QByteArray one("1\r\n");
    const QString question =
        QStringLiteral("Error! Adobe Acrobot Reader is not installed! Would you like to download it now?");
    struct Case {
        const char* name;
        Desktop::OpenResult result;
        bool boxQuestion, boxError;
        Answer answer;
        bool opensReaderPage;
    };
    const Case cases[] = {
        {"opened", Desktop::OpenResult::Opened, false, false, Answer::Ok, false},
        {"no reader, No", Desktop::OpenResult::NoHandler, true, false, Answer::No, false},
        {"no reader, Yes", Desktop::OpenResult::NoHandler, true, false, Answer::Yes, true},
        {"failed", Desktop::OpenResult::Failed, false, true, Answer::Ok, false},
    };
    for (const Case& c : cases) {
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(QStringLiteral("%1, SHelp%2").arg(QLatin1String(c.name)).arg(n).toStdString());
            ShellFixture f(&one);
            ASSERT_TRUE(f.start());
            f.fake->desktop.documentResult = c.result;
            if (c.boxQuestion)
                f.fake->dialogs.expectMessage(question, QStringLiteral("Adobe Reader Not Installed!"), Icon::Question,
                                              Buttons::YesNo, c.answer);
            if (c.boxError)
                f.fake->dialogs.expectMessage(QStringLiteral("An unknown error has accoured!"),
                                              QStringLiteral("Error opening Help!"), Icon::Critical, Buttons::Ok,
                                              Answer::Ok);
            // The wizards call these while the main window is hidden.
            if (n > 1)
                f.window->hide();
            MainWindowLink* link = f.window.get();
            // The routines are reached through MainWindowLink member pointers, indexed by n - 1,
            // just as the wizards call them. SHelpN opens Data/HelpN.pdf.
            void (MainWindowLink::*routines[])() = {&MainWindowLink::SHelp1, &MainWindowLink::SHelp2,
                                                    &MainWindowLink::SHelp3, &MainWindowLink::SHelp4};
            (link->*routines[n - 1])();
            EXPECT_EQ(f.fake->desktop.documents, QStringList{f.dir.path() + QStringLiteral("/Data/Help%1.pdf").arg(n)});
            EXPECT_EQ(f.fake->desktop.urls,
                      c.opensReaderPage ? QStringList{QStringLiteral("https://get.adobe.com/reader/")} : QStringList{});
            // SHelp1 leaves the main window visible, and SHelp2 to SHelp4 leave it hidden as the
            // wizards had it.
            EXPECT_EQ(f.window->isVisible(), n == 1);
            f.fake->dialogs.verifyAllUsed();
        }
    }
}

TEST(MainWindow, HelpButtonLogoAndKlaun)
{
    const QByteArray one("1\r\n");
    ShellFixture f(&one);
    ASSERT_TRUE(f.start());
    // EndIntro comes first so the help button is uncovered and has its icon before it is clicked.
    f.window->EndIntro();
    f.child<QToolButton>("imhelp")->click();
    EXPECT_EQ(f.fake->desktop.documents, QStringList{f.dir.path() + QStringLiteral("/Data/Help1.pdf")});

    // The logo opens the maker's site and never reports, whatever the outcome.
    f.fake->desktop.urlResult = Desktop::OpenResult::Failed;
    QTest::mouseClick(f.child("Image2"), Qt::LeftButton);
    f.window->klaun();
    f.fake->desktop.urlResult = Desktop::OpenResult::NoHandler;
    f.window->klaun();
    const QString site = QStringLiteral("http://www.halvexa.com/");
    // The click and both klaun calls each request the site, whatever result the desktop gives, and
    // no box is queued for any of them.
    EXPECT_EQ(f.fake->desktop.urls, (QStringList{site, site, site}));
}

TEST(MainWindow, ClosingEndsTheProgramEvenWithThePleaseWaitWindowLoaded)
{
    const QByteArray one("1\r\n");
    ShellFixture f(&one);
    ASSERT_TRUE(f.start());
    // The wait window is loaded and shown before closing, to check that it does not keep the
    // program alive. programEnds counts how often the end was requested.
    f.window->waitWindow().load()->show();
    f.window->close();
    EXPECT_EQ(f.programEnds, 1);
}

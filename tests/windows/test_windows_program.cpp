// The program's own windows on Wine's display with Qt's windows platform and the Windows
// backends; only the boxes go through the scripted dialogs, so each is checked whole.
#include "download/form1_ui.h"
#include "platform/dialogs.h"
#include "platform/systemplatform_ui.h"
#include "shell/frmsplash1_ui.h"
#include "support/fakedialogs.h"
#include "winetest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>
#include <iostream>

namespace {
using Icon = Dialogs::Icon;
using Buttons = Dialogs::Buttons;

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

template <typename T = QWidget>
T* part(QWidget* window, const char* name)
{
    T* w = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QString textOf(QWidget* window, const char* name)
{
    auto* l = part<QLabel>(window, name);
    return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

void press(QWidget* window, const char* name)
{
    if (auto* b = part<QPushButton>(window, name))
        b->click();
}

// A left click in the middle of a control, through the window as the mouse sends it.
void click(QWidget* w)
{
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &up);
}

// Says how far the run got: a crash of Wine's leaves no other trace of it.
void step(const char* what)
{
    std::cout << "-- " << what << std::endl;
}

QString pageOf(Form1* form)
{
    QWidget* page = form ? form->currentPage() : nullptr;
    return page ? page->objectName() : QStringLiteral("<none>");
}

// What the screen shows, saved for a person to look at (KORVANE_SHOT_DIR), and how many
// colours it holds: a window that painted nothing is one or two.
int screenshot(const QString& name)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString dir = qEnvironmentVariable("KORVANE_SHOT_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(dir).filePath(name));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    return int(colours.size());
}
}  // namespace

TEST(WindowsProgram, FirstRunThenADownloadOfThreeFilesOntoTheRemovableDrive)
{
    KV_REQUIRE_WINE_DRIVE();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("windows"));

    // A fresh program folder: Data/ as the build lays it out, Config.ini of a first run.
    QTemporaryDir program;
    QDir().mkpath(program.filePath(QStringLiteral("Data")));
    for (const QString& f : QDir(QStringLiteral(KORVANE_PROGRAM_DIR "/Data")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANE_PROGRAM_DIR "/Data/") + f, program.filePath("Data/" + f)));
    ASSERT_TRUE(writeWhole(program.filePath(QStringLiteral("Config.ini")), "0\r\n"));

    SystemPlatform services(program.path());
    FakeDialogs dialogs;
    Platform& p = services.platform();
    p.dialogs = &dialogs;

    // The first run: the screen advice (Xvfb's screen is 1024 x 768), and the flag set.
    dialogs.expectMessage(QStringLiteral("This program is best viewed in 800 x 600 screen resolution"),
                          QStringLiteral("Screen size!"), Icon::Information, Buttons::Ok, Dialogs::Answer::Ok);
    step("first run");
    auto window = std::make_unique<frmSplash1>(p);
    ASSERT_TRUE(window->Load());
    dialogs.verifyAllUsed();
    EXPECT_EQ(readWhole(program.filePath(QStringLiteral("Config.ini"))), QByteArray("1\r\n"));

    step("intro");
    // The intro plays (its music through MCI) until the menu is uncovered.
    window->show();
    ASSERT_TRUE(waitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 10000));
    auto* menu = part(window.get(), "Label1");
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, 30000)) << "the intro uncovers the menu";
    waitFor([] { return false; }, 1500);
    EXPECT_GT(screenshot(QStringLiteral("wine-main-window.png")), 50) << "the main window painted";

    step("download wizard");
    // The Download Wizard, clicked in the menu, lists the removable drive.
    auto* entry = part(window.get(), "TransPicBox1");
    ASSERT_TRUE(entry);
    click(entry);
    ASSERT_TRUE(waitFor([] { return topLevel(QStringLiteral("Form1")) != nullptr; }, 10000));
    waitFor([] { return topLevel(QStringLiteral("Dialog")) == nullptr; }, 5000);
    QPointer<Form1> form = qobject_cast<Form1*>(topLevel(QStringLiteral("Form1")));
    ASSERT_TRUE(form);
    const QString root = wineDrive().left(2) + QLatin1Char('\\');
    auto* drives = part<QComboBox>(form, "IM");
    ASSERT_TRUE(drives);
    const int at = drives->findText(root);
    ASSERT_GE(at, 0) << "the mapped drive is listed";
    drives->setCurrentIndex(at);
    ASSERT_TRUE(waitFor([&] { return textOf(form, "Label2") == QStringLiteral("Status: Ready on Drive ") + root; }, 10000))
        << textOf(form, "Label2").toStdString();
    waitFor([] { return false; }, 1000);
    screenshot(QStringLiteral("wine-download-drive.png"));

    step("three files");
    // Three files from the computer into the drive's root, through the review.
    DriveFolder cleanup(QStringLiteral("kv-none"));
    QTemporaryDir pc;
    const QList<QPair<QString, QByteArray>> songs = {
        {QStringLiteral("one.mp3"), randomBytes(3 << 20)},
        {QStringLiteral("two.ogg"), randomBytes(200000)},
        {QStringLiteral("notes.txt"), QByteArray("hello")},
    };
    QStringList sources;
    for (const auto& s : songs) {
        QFile::remove(wineDrive() + s.first);
        ASSERT_TRUE(writeWhole(pc.filePath(s.first), s.second));
        sources << pc.filePath(s.first);
    }
    press(form, "Command3");
    ASSERT_EQ(pageOf(form), QStringLiteral("Frame2"));
    EXPECT_EQ(textOf(form, "Label8"), QStringLiteral("Destination: ") + root);
    press(form, "Command8");
    ASSERT_EQ(pageOf(form), QStringLiteral("Frame3"));
    dialogs.expectOpenFiles(sources);
    press(form, "Command16");
    EXPECT_EQ(textOf(form, "Label20"), QStringLiteral("3 files - 3 MB"));
    press(form, "Command13");
    ASSERT_EQ(pageOf(form), QStringLiteral("Frame4"));
    EXPECT_EQ(textOf(form, "Label15"), QStringLiteral("Drive: ") + root);
    EXPECT_EQ(textOf(form, "Label17"), QStringLiteral("Number of files to copy: 3"));
    step("copy run");
    press(form, "Command23");
    ASSERT_TRUE(waitFor([&] { return form && textOf(form, "Label23") == QStringLiteral("File copy complete!"); }, 60000))
        << (form ? textOf(form, "Label23").toStdString() : "the wizard is gone");
    EXPECT_EQ(pageOf(form), QStringLiteral("Frame7"));
    EXPECT_EQ(textOf(form, "Label22"), QStringLiteral("Overall progress: 100% Complete"));
    waitFor([] { return false; }, 1000);
    screenshot(QStringLiteral("wine-download-done.png"));
    for (const auto& s : songs)
        EXPECT_TRUE(readWhole(wineDrive() + s.first) == s.second) << s.first.toStdString();
    step("finish");
    press(form, "Command9");
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }, 5000));
    EXPECT_TRUE(window->isVisible());
    dialogs.verifyAllUsed();
    for (const auto& s : songs)
        QFile::remove(wineDrive() + s.first);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

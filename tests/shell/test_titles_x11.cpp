// Titles as the window system has them (_NET_WM_NAME, what title bars and task
// bars read), for real boxes of the production Dialogs and real windows, on an X
// server: the offscreen platform keeps no title at all.
#include "configure/form4_ui.h"
#include "download/form1_ui.h"
#include "platform/qt/qtdialogs.h"
#include "shell/appidentity_ui.h"
#include "shell/dialog_ui.h"
#include "support/pagefixture.h"
#include "upload/form3_ui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace {

// Interns the atom, creating it if needed because only_if_exists is 0. Returns XCB_ATOM_NONE when
// there is no reply, and frees the reply with free as xcb requires.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

// The window's title as the X server holds it.
std::string netWmName(QWidget* w)
{
    // Without the X11 native interface or a widget, a marker string is returned, and it shows up
    // in the failed expectation.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !w)
        return "<no X11 window>";
    xcb_connection_t* c = x11->connection();
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, xcb_window_t(w->winId()), atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 0, 1024);
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr);
    if (!r)
        return "<no reply>";
    // The property value is not NUL-terminated, so the string is built from the reported length in
    // bytes.
    const std::string title(static_cast<const char*>(xcb_get_property_value(r)),
                            size_t(xcb_get_property_value_length(r)));
    free(r);
    return title;
}

class WindowTitles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run; scripts/setup installs xvfb)";
        setApplicationIdentity();
    }

    // Runs show, which opens a modal box, and returns the box's title as shown.
    std::string boxTitle(const std::function<void()>& show)
    {
        std::string seen = "<no box>";
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            // Polling continues until the modal box exists and is visible, since its title is only
            // read from a mapped window.
            if (!box || !box->isVisible())
                return;
            poll.stop();
            seen = netWmName(box);
            box->close();
        });
        poll.start();
        show();
        return seen;
    }
};

TEST_F(WindowTitles, MessageAndInputBoxesShowTheirTitleAlone)
{
    QtDialogs dialogs;
    struct Case {
        QString title, shown;
    } cases[] = {{QStringLiteral("Error!"), QStringLiteral("Error!")},
                 {QStringLiteral("Screen size!"), QStringLiteral("Screen size!")},
                 {QString(), QStringLiteral("Korvane 2.1")}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title.toStdString());
        EXPECT_EQ(boxTitle([&] {
                      dialogs.message(nullptr, QStringLiteral("text"), k.title, Dialogs::Icon::Critical,
                                      Dialogs::Buttons::Ok);
                  }),
                  k.shown.toStdString());
    }
    EXPECT_EQ(boxTitle([&] { dialogs.input(nullptr, QStringLiteral("Name:"), QStringLiteral("Rename"), QString()); }),
              "Rename");
}

TEST_F(WindowTitles, WindowsShowTheirTitleAlone)
{
    FakePlatform fp;
    FakeMainLink main;
    FakeWaitLink wait;
    const AppContext ctx{&fp.platform, &main, &wait};
    struct Case {
        std::function<QWidget*()> make;
        QString shown;
    } cases[] = {
        {[&] { return new Form1(ctx); }, QStringLiteral("Korvane 2.1 - Download Wizard")},
        {[&] { return new Form3(ctx); }, QStringLiteral("Korvane 2.1 - Upload Wizard")},
        {[&] { return new Form4(ctx); }, QStringLiteral("Korvane 2.1 - Configure Device")},
        {[&] { return new Dialog(ctx); }, QStringLiteral("Dialog Caption")},
    };
    // Each window is shown so it gets a native window and a title, then deleted by unique_ptr at
    // the end of its iteration. The wizards prefix their titles with the application name, while
    // Dialog shows its caption alone.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown.toStdString());
        std::unique_ptr<QWidget> window(k.make());
        window->show();
        EXPECT_EQ(netWmName(window.get()), k.shown.toStdString());
    }
}

}  // namespace

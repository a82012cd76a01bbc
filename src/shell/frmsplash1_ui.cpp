/*
 * Builds the start-up window's widgets, converts their design coordinates from twips to pixels at
 * the screen's DPI, and handles loading, closing, opening a wizard and opening help. The
 * constructor fills in the shared context, builds the controls (which creates and connects every
 * timer) and then starts the intro through Initialize. The menu's artwork is not drawn at build
 * time. The first paint event queues drawMenuPictures to draw one picture per event-loop turn, and
 * EndIntro draws whatever is still missing all at once. Load must run before the window is shown;
 * when it returns false, all timers have been stopped and the program is to end.
 */
#include "shell/frmsplash1_ui.h"

#include "app/accessiblelayer_ui.h"

#include "app/programpaths.h"
#include "controls/artwork_ui.h"
#include "controls/moviebox_ui.h"
#include "controls/picturebox_ui.h"
#include "controls/propertybag.h"
#include "controls/transpicbox_ui.h"
#include "platform/cursor.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/instanceguard.h"
#include "platform/media.h"
#include "platform/platform.h"
#include "shell/firstrun.h"
#include "shell/updatecheck.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {
// Mask colour given to the three menu words' TransPicBoxes; the drive icon keeps TransPicBox's
// default instead.
constexpr uint32_t kMenuMask = 0x00E0E0E0;

// The timer is created stopped and owned by the window, so Qt deletes it along with the window;
// the design name goes into objectName.
QTimer* makeTimer(QObject* owner, const char* name, int interval)
{
    auto* t = new QTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    return t;
}
}

// The order matters here: ctx_ is filled in before wait_ receives it, and buildControls creates
// the timers that Initialize then starts. With those two calls swapped, Initialize would start a
// null timer.
frmSplash1::frmSplash1(Platform& platform, QWidget* parent) : QWidget(parent), platform_(platform)
{
    ctx_.platform = &platform_;
    ctx_.main = this;
    ctx_.wait = &wait_;
    wait_.setContext(ctx_);
    // The default source reads the primary screen on every call and gives an empty QSize when
    // there is none; setScreenSize can replace it.
    screenSize_ = [] {
        QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->size() : QSize();
    };
    // By default closeEvent ends the program by leaving the event loop with code 0; setProgramEnd
    // can replace this.
    endProgram_ = [] { QCoreApplication::exit(0); };
    buildControls();
    Initialize();
}

frmSplash1::~frmSplash1()
{
    // The please-wait window has no owner; it goes with the program.
    if (Dialog* d = wait_.loaded())
        delete d;
}

QRect frmSplash1::twips(int left, int top, int width, int height) const
{
    // Fifteen twips make one pixel at 96 DPI, and scale_ stretches that. At 120 DPI scale_ is
    // 1.25, so the window's width of 11910 twips gives 11910 / 15 * 1.25 = 992.5, which qRound
    // makes 993 pixels. Each of the four values is rounded on its own.
    auto px = [this](int t) { return qRound(t / 15.0 * scale_); };
    return QRect(px(left), px(top), px(width), px(height));
}

int frmSplash1::twipsY(int top) const
{
    // Same conversion as twips, for a single vertical position; the hover animations use it to
    // move the arrows.
    return qRound(top / 15.0 * scale_);
}

QPixmap frmSplash1::scaled(const QPixmap& p) const
{
    // At scale 1 the picture comes back unchanged. Otherwise it is stretched by scale_ in both
    // directions with smooth filtering, so a 100 x 40 picture at scale 1.5 becomes 150 x 60.
    if (qFuzzyCompare(scale_, 1.0))
        return p;
    return p.scaled(p.size() * scale_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void frmSplash1::buildControls()
{
    setObjectName(QStringLiteral("frmSplash1"));
    setWindowTitle(QStringLiteral("Korvane 2.1"));
    setWindowIcon(artWindowIcon());
    // With tracking on, mouseMoveEvent fires on plain pointer moves over the bare window, and that
    // stops all three hover animations.
    setMouseTracking(true);
    scale_ = logicalDpiX() / 96.0;
    setFixedSize(twips(0, 0, 11910, 8520).size());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // The menu lies under the intro when the window first paints (the help button shows
    // only after it): its pictures are drawn after that paint (drawMenuPictures). Until
    // then the picture boxes show nothing (they keep their geometry) and the menu words,
    // which size themselves to their picture, hold black stand-ins of their size.
    auto standIn = [this](QSize designed) {
        QPixmap pm(designed * scale_);
        pm.fill(Qt::black);
        return pm;
    };
    // Created bottom to top: the menu, then Frame1 over it, then sh over Frame1,
    // then the skip link, which stays clickable during the intro.
    auto picture = [this](const char* name, const QRect& geometry, const QString& accessible) {
        auto* p = new PictureBox(this);
        p->setObjectName(QLatin1String(name));
        p->setGeometry(geometry);
        p->setAccessibleName(accessible);
        return p;
    };
    banner_ = picture("imgLogo", twips(-15, 720, 11955, 2265), QStringLiteral("Korvane 2.1"));
    makerLogo_ = picture("Image2", twips(1928, 360, 8055, 840), QStringLiteral("Click to visit Halvexa Web site"));
    makerLogo_->setToolTip(QStringLiteral("Click to visit Halvexa Web site"));
    makerLogo_->setCursor(Qt::PointingHandCursor);
    downloadArrow_ = picture("t1", twips(1920, 3240, 780, 930), QStringLiteral("Download Wizard arrow"));
    uploadArrow_ = picture("t2", twips(1920, 4800, 735, 720), QStringLiteral("Upload Wizard arrow"));
    drivePicture_ = picture("im31", twips(480, 4320, 720, 720), QStringLiteral("Drive"));
    // Both drive pictures sit hidden at the same place. They only hold the two pictures that the
    // drive icon's blink alternates between.
    driveToolsPicture_ = picture("im32", twips(480, 4320, 720, 720), QStringLiteral("Drive with tools"));
    drivePicture_->setVisible(false);
    driveToolsPicture_->setVisible(false);

    auto transPic = [this](const char* name, uint32_t mask, const QPixmap& pm, const QRect& geometry,
                           const QString& accessible) {
        // A TransPicBox takes its starting state from a PropertyBag: the mask colour, written
        // along with TransPicBox's default, and the picture already scaled to the DPI.
        PropertyBag saved;
        saved.WriteProperty(QStringLiteral("MaskColor"), uint(mask), uint(TransPicBox::kDefaultMaskColor));
        saved.WriteProperty(QStringLiteral("Picture"), QVariant::fromValue(scaled(pm)));
        auto* b = new TransPicBox(this, &saved);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(geometry);
        b->setAccessibleName(accessible);
        return b;
    };
    configureIcon_ = transPic("t3", TransPicBox::kDefaultMaskColor, standIn(kArtDriveSize), twips(1920, 6240, 720, 720),
                              QStringLiteral("Configure Device drive"));
    downloadEntry_ = transPic("TransPicBox1", kMenuMask, standIn(kArtWordDownloadSize), twips(2640, 2880, 6630, 1515),
                              QStringLiteral("Download Wizard"));
    uploadEntry_ = transPic("TransPicBox2", kMenuMask, standIn(kArtWordUploadSize), twips(2640, 4440, 5610, 1515),
                            QStringLiteral("Upload Wizard"));
    configureEntry_ = transPic("TransPicBox3", kMenuMask, standIn(kArtWordConfigureSize), twips(2640, 5880, 6240, 1515),
                               QStringLiteral("Configure Device"));
    for (TransPicBox* b : {downloadEntry_, uploadEntry_, configureEntry_})
        b->setCursor(Qt::PointingHandCursor);

    checkVersionButton_ = new QPushButton(QStringLiteral("Check Version"), this);
    checkVersionButton_->setObjectName(QStringLiteral("Command1"));
    checkVersionButton_->setGeometry(twips(5348, 7440, 1215, 315));
    checkVersionButton_->setToolTip(QStringLiteral("Check for the latest version of Korvane 2.0"));
    // Keeps mouse events over the button from reaching the window, whose mouseMoveEvent would
    // otherwise stop the hover animations.
    checkVersionButton_->setAttribute(Qt::WA_NoMousePropagation);
    checkVersionButton_->setCursor(Qt::PointingHandCursor);
    {
        QFont f = checkVersionButton_->font();
        // The pixel size follows the DPI with a floor of 9. At scale 0.75, 11 * 0.75 = 8.25 rounds
        // to 8, which is raised to 9.
        f.setPixelSize(qMax(9, qRound(11 * scale_)));
        checkVersionButton_->setFont(f);
    }
    checkVersionButton_->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3a5f9f, "
        "stop:1 #14284f); border: 1px solid #6f95d8; border-radius: 3px; padding: 0px; }"
        "QPushButton:hover { border-color: #a9c8ff; }"
        "QPushButton:pressed { background: #14284f; }"
        "QPushButton:disabled { color: #7d8799; }"));

    helpButton_ = new QToolButton(this);
    helpButton_->setObjectName(QStringLiteral("imhelp"));
    helpButton_->setGeometry(twips(0, 7970, 495, 555));
    // The icon is sized to fill the whole button.
    helpButton_->setIconSize(helpButton_->size());
    helpButton_->setAutoRaise(true);
    helpButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    helpButton_->setToolTip(QStringLiteral("Click for Help"));
    helpButton_->setAccessibleName(QStringLiteral("Click for Help"));
    helpButton_->setCursor(Qt::PointingHandCursor);
    helpButton_->setAttribute(Qt::WA_NoMousePropagation);
    helpButton_->setVisible(false);

    copyrightLabel_ = new QLabel(QStringLiteral("Copyright \u00A9 Halvexa. All rights reserved."), this);
    copyrightLabel_->setObjectName(QStringLiteral("Label1"));
    copyrightLabel_->setGeometry(twips(3765, 8160, 4395, 285));
    copyrightLabel_->setAlignment(Qt::AlignCenter);
    copyrightLabel_->setStyleSheet(QStringLiteral("color: #9aa4b8;"));
    copyrightLabel_->setAttribute(Qt::WA_NoMousePropagation);
    copyrightLabel_->setVisible(false);

    // The music player has no picture of its own here; it keeps its place in the layout.
    musicPlayerPlace_ = new QWidget(this);
    musicPlayerPlace_->setObjectName(QStringLiteral("mm"));
    musicPlayerPlace_->setGeometry(twips(120, 8400, 735, 375));
    musicPlayerPlace_->setAttribute(Qt::WA_NoMousePropagation);

    // Frame1 fills with the window's black palette colour over the menu, so the menu stays covered
    // until EndIntro hides the frame.
    introCover_ = new QFrame(this);
    introCover_->setObjectName(QStringLiteral("Frame1"));
    introCover_->setFrameShape(QFrame::NoFrame);
    introCover_->setGeometry(twips(120, 120, 11895, 7935));
    introCover_->setAutoFillBackground(true);
    introCover_->setAttribute(Qt::WA_NoMousePropagation);

    // Created after Frame1, so the movie is stacked above it.
    introMovie_ = new MovieBox(this);
    introMovie_->setObjectName(QStringLiteral("sh"));
    introMovie_->setGeometry(twips(120, 120, 11655, 7935));
    introMovie_->setAccessibleName(QStringLiteral("Intro"));

    // Both the wider skip area and the skip text end the intro when clicked. On the first run,
    // Load hides both.
    skipArea_ = new PictureBox(this);
    skipArea_->setObjectName(QStringLiteral("Label3"));
    skipArea_->setGeometry(twips(9480, 8040, 2535, 615));
    skipArea_->setCursor(Qt::PointingHandCursor);
    skipLink_ = new PictureBox(this);
    skipLink_->setObjectName(QStringLiteral("Label2"));
    skipLink_->setText(QStringLiteral("Click here to skip intro"));
    skipLink_->setGeometry(twips(9600, 8160, 2175, 255));
    skipLink_->setStyleSheet(QStringLiteral("color: #8cc8ff; text-decoration: underline;"));
    skipLink_->setCursor(Qt::PointingHandCursor);

    // Intervals are in milliseconds, and every timer starts stopped. Initialize starts only the
    // 400 ms first-frame poll; the two arrows bounce every 100 ms and the drive icon blinks every
    // 200 ms.
    introEndTimer_ = makeTimer(this, "Timer1", 1000);
    firstFrameTimer_ = makeTimer(this, "Timer2", 400);
    configureHoverTimer_ = makeTimer(this, "Timer3", 200);
    uploadHoverTimer_ = makeTimer(this, "Timer4", 100);
    downloadHoverTimer_ = makeTimer(this, "Timer5", 100);
    musicPollTimer_ = makeTimer(this, "Timer6", 100);
    musicPollDelayTimer_ = makeTimer(this, "Timer7", 200);
    connect(introEndTimer_, &QTimer::timeout, this, &frmSplash1::Timer1_Timer);
    connect(firstFrameTimer_, &QTimer::timeout, this, &frmSplash1::Timer2_Timer);
    connect(configureHoverTimer_, &QTimer::timeout, this, &frmSplash1::Timer3_Timer);
    connect(uploadHoverTimer_, &QTimer::timeout, this, &frmSplash1::Timer4_Timer);
    connect(downloadHoverTimer_, &QTimer::timeout, this, &frmSplash1::Timer5_Timer);
    connect(musicPollTimer_, &QTimer::timeout, this, &frmSplash1::Timer6_Timer);
    connect(musicPollDelayTimer_, &QTimer::timeout, this, &frmSplash1::Timer7_Timer);

    connectMenuHover();
    connect(downloadEntry_, &TransPicBox::Click, this, [this] { OpenWizard(2); });
    connect(uploadEntry_, &TransPicBox::Click, this, [this] { OpenWizard(3); });
    connect(configureEntry_, &TransPicBox::Click, this, [this] { OpenWizard(4); });
    connect(skipLink_, &PictureBox::Click, this, &frmSplash1::EndIntro);
    connect(skipArea_, &PictureBox::Click, this, &frmSplash1::EndIntro);
    connect(helpButton_, &QToolButton::clicked, this, &frmSplash1::SHelp1);
    connect(makerLogo_, &PictureBox::Click, this, [this] { platform_.desktop->openUrl(makerWebAddress()); });
    // The update check runs inside the click handler, with this window as the owner of its
    // messages.
    connect(checkVersionButton_, &QPushButton::clicked, this, [this] { checkForUpdate(ctx_, this); });

    // The intro covers the menu: a screen reader hears only what is on top, and the
    // pictures that are clicked are announced as what they do.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        makeAccessibleLayer(w);
    // The loop above gave every direct child a layer with its default role; the skip link and
    // maker logo are set up again here with the link role.
    makeAccessibleLayer(skipLink_, QAccessible::Link);
    makeAccessibleLayer(makerLogo_, QAccessible::Link);
    for (QWidget* entry : std::initializer_list<QWidget*>{downloadEntry_, uploadEntry_, configureEntry_})
        makeAccessibleLayer(entry, QAccessible::Button);
}

bool frmSplash1::drawMenuPictures(int most)
{
    // Draws one artwork, scales it to the DPI and puts it in the box. The box may be a PictureBox
    // or a TransPicBox, which is why the lambda is generic.
    auto set = [this](auto* box, QPixmap (*draw)()) { box->setPicture(scaled(draw())); };
    constexpr int count = 11;
    // menuPicturesDrawn_ persists between calls, so each call resumes where the last one stopped,
    // and most counts down what this call may still draw. For example, with 3 drawn,
    // drawMenuPictures(1) draws case 3 (the up arrow), leaves the count at 4 and returns false.
    // EndIntro's call with the largest int draws all the rest.
    for (; menuPicturesDrawn_ < count && most > 0; ++menuPicturesDrawn_, --most) {
        switch (menuPicturesDrawn_) {
        case 0: set(banner_, artBanner); break;
        case 1: set(makerLogo_, artMakerLogo); break;
        case 2: set(downloadArrow_, artDownArrow); break;
        case 3: set(uploadArrow_, artUpArrow); break;
        case 4: set(downloadEntry_, artWordDownload); break;
        case 5: set(uploadEntry_, artWordUpload); break;
        case 6: set(configureEntry_, artWordConfigure); break;
        case 7: set(configureIcon_, artDrive); break;
        case 8: set(drivePicture_, artDrive); break;
        case 9: set(driveToolsPicture_, artDriveTools); break;
        // The help button takes its picture as an icon rather than through setPicture.
        case 10: helpButton_->setIcon(QIcon(scaled(artHelpButton()))); break;
        }
    }
    // Once all 11 are drawn, further calls draw nothing and return true.
    return menuPicturesDrawn_ == count;
}

void frmSplash1::drawMenuPicturesLater()
{
    // One picture per turn of the event loop, so the intro keeps its pace meanwhile.
    QTimer::singleShot(0, this, [this] {
        // Each zero-delay single shot runs on a later turn of the event loop. The chain stops once
        // drawMenuPictures reports everything drawn, which also covers the case where EndIntro has
        // already drawn it all.
        if (!drawMenuPictures(1))
            drawMenuPicturesLater();
    });
}

bool frmSplash1::event(QEvent* e)
{
    // Only the window's first paint queues the drawing, because the flag is never cleared. The
    // event still goes on to QWidget, so the paint itself happens.
    if (e->type() == QEvent::Paint && !menuPicturesQueued_) {
        menuPicturesQueued_ = true;
        drawMenuPicturesLater();
    }
    return QWidget::event(e);
}

bool frmSplash1::Load()
{
    if (platform_.instanceGuard->previousInstance()) {
        platform_.dialogs->message(this, QStringLiteral("Korvane 2.1 is already running! Check Task Manager!"),
                                   QStringLiteral("Korvane 2.1"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
        // The constructor has already started the first-frame timer, so every false return stops
        // all timers to keep the intro from starting behind the message.
        stopAllTimers();
        return false;
    }
    const QString flagPath = writtenFile(platform_.programFolder, platform_.userFolder, QStringLiteral("/Config.ini"));
    int16_t flag = 0;
    // A run flag that cannot be read ends the program through failurePath.
    if (!readRunFlag(flagPath, &flag))
        return failurePath();
    // A flag of 0 marks the first run. The intro cannot be skipped, the flag is written as done,
    // and the resolution advice may show if screenAdviceDue says it is due for the screen's size.
    if (flag == 0) {
        skipLink_->setVisible(false);
        skipArea_->setVisible(false);
        if (!markRunFlagDone(flagPath))
            return failurePath();
        if (screenAdviceDue(screenSize_()))
            platform_.dialogs->message(this, QStringLiteral("This program is best viewed in 800 x 600 screen resolution"),
                                       QStringLiteral("Screen size!"), Dialogs::Icon::Information, Dialogs::Buttons::Ok);
    }
    // The movie is set only when Load succeeds; Timer2 then polls until its first frame is loaded.
    introMovie_->setMovie(programFile(platform_.programFolder, QStringLiteral("\\Data\\intro.gif")));
    return true;
}

bool frmSplash1::failurePath()
{
    platform_.dialogs->message(this, QStringLiteral("Program error - Please re-install Setup.exe!"),
                               QStringLiteral("Error!"), Dialogs::Icon::Information, Dialogs::Buttons::Ok);
    stopAllTimers();
    return false;
}

void frmSplash1::stopAllTimers()
{
    for (QTimer* t : {introEndTimer_, firstFrameTimer_, configureHoverTimer_, uploadHoverTimer_, downloadHoverTimer_,
                      musicPollTimer_, musicPollDelayTimer_})
        t->stop();
}

void frmSplash1::closeEvent(QCloseEvent* e)
{
    // The close is accepted and the timers stopped before endProgram_ runs, so none of the
    // window's timers is still running while the program ends.
    e->accept();
    stopAllTimers();
    endProgram_();
}

void frmSplash1::OpenWizard(int opener)
{
    // The music stops and the window hides before the please-wait window is loaded.
    platform_.music->stop();
    platform_.cursor->setPointer(Cursor::Hourglass);
    hide();
    Dialog* d = wait_.load();
    // opener may return no timer for this number, and then nothing is started; otherwise the timer
    // starts before the dialog is shown.
    if (QTimer* t = d->opener(opener))
        t->start();
    d->SetTex(QStringLiteral("Loading screen"));
    d->show();
}

void frmSplash1::Show()
{
    show();
    raise();
    activateWindow();
}

void frmSplash1::openHelp(const char* literal)
{
    const QString path = programFile(platform_.programFolder, QLatin1String(literal));
    const Desktop::OpenResult r = platform_.desktop->openDocument(path);
    // There are three outcomes. With no application for the document, the user is asked whether to
    // open the reader download page; Opened shows nothing; any other result shows a general error.
    if (r == Desktop::OpenResult::NoHandler) {
        const Dialogs::Answer a = platform_.dialogs->message(
            this, QStringLiteral("Error! Adobe Acrobot Reader is not installed! Would you like to download it now?"),
            QStringLiteral("Adobe Reader Not Installed!"), Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
        if (a == Dialogs::Answer::Yes)
            platform_.desktop->openUrl(QLatin1String(kReaderDownload));
    } else if (r != Desktop::OpenResult::Opened) {
        platform_.dialogs->message(this, QStringLiteral("An unknown error has accoured!"),
                                   QStringLiteral("Error opening Help!"), Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
    }
}

void frmSplash1::SHelp1()
{
    openHelp("\\Data\\Help1.pdf");
}
void frmSplash1::SHelp2()
{
    openHelp("\\Data\\Help2.pdf");
}
void frmSplash1::SHelp3()
{
    openHelp("\\Data\\Help3.pdf");
}
void frmSplash1::SHelp4()
{
    openHelp("\\Data\\Help4.pdf");
}

void frmSplash1::klaun()
{
    // Opens the same address as clicking the maker logo.
    platform_.desktop->openUrl(makerWebAddress());
}

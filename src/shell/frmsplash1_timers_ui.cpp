#include "shell/frmsplash1_ui.h"

#include "app/programpaths.h"
#include "controls/moviebox_ui.h"
#include "controls/picturebox_ui.h"
#include "controls/transpicbox_ui.h"
#include "platform/media.h"
#include "platform/platform.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <limits>

// The main window's timers: the intro chain (Timer2 waits for the movie's first
// frame and starts the music, Timer7 and Timer6 wait for the music to stop, Timer1
// ends the intro) and the menu's hover animations (Timer5, Timer4, Timer3).

namespace {

// A hover handler enables its timer on every pointer move; restarting a running
// timer each time would hold its tick off for as long as the pointer moves.
void enable(QTimer* t)
{
    if (!t->isActive())
        t->start();
}
}

void frmSplash1::Initialize()
{
    t1Phase = 1;
    t2Phase = 1;
    t3Phase = 1;
    firstFrameTimer_->start();
}

void frmSplash1::Timer2_Timer()
{
    if (!introMovie_->FrameLoaded(1))
        return;
    firstFrameTimer_->stop();
    platform_.music->setUrl(programFile(platform_.programFolder, QStringLiteral("\\Data\\intro.mp3")));
    platform_.music->play();
    musicPollDelayTimer_->start();
}

void frmSplash1::Timer7_Timer()
{
    musicPollTimer_->start();
    musicPollDelayTimer_->stop();
}

void frmSplash1::Timer6_Timer()
{
    QString status;
    const bool readable = platform_.music->status(&status);
    if (!readable || status == QLatin1String("Stopped")) {
        introEndTimer_->start();
        musicPollTimer_->stop();
    }
}

void frmSplash1::Timer1_Timer()
{
    EndIntro();
}

void frmSplash1::EndIntro()
{
    drawMenuPictures(std::numeric_limits<int>::max());
    skipArea_->setVisible(false);
    skipLink_->setVisible(false);
    introEndTimer_->stop();
    introMovie_->setVisible(false);
    copyrightLabel_->setVisible(true);
    helpButton_->setVisible(true);
    introCover_->setVisible(false);
}

// Hover table: each entry starts its own animation and stops its neighbours'.
void frmSplash1::connectMenuHover()
{
    connect(banner_, &PictureBox::MouseMove, this, [this] { downloadHoverTimer_->stop(); });
    connect(downloadEntry_, &TransPicBox::MouseMove, this, [this] {
        uploadHoverTimer_->stop();
        enable(downloadHoverTimer_);
    });
    connect(uploadEntry_, &TransPicBox::MouseMove, this, [this] {
        configureHoverTimer_->stop();
        enable(uploadHoverTimer_);
        downloadHoverTimer_->stop();
    });
    connect(configureEntry_, &TransPicBox::MouseMove, this, [this] {
        enable(configureHoverTimer_);
        uploadHoverTimer_->stop();
    });
}

void frmSplash1::Timer5_Timer()
{
    if (t1Phase == 1) {
        downloadArrow_->move(downloadArrow_->x(), twipsY(3360));
        t1Phase = 2;
    } else {
        t1Phase = 1;
        downloadArrow_->move(downloadArrow_->x(), twipsY(3240));
    }
}

void frmSplash1::Timer4_Timer()
{
    if (t2Phase == 1) {
        uploadArrow_->move(uploadArrow_->x(), twipsY(4680));
        t2Phase = 2;
    } else {
        t2Phase = 1;
        uploadArrow_->move(uploadArrow_->x(), twipsY(4800));
    }
}

void frmSplash1::Timer3_Timer()
{
    if (t3Phase == 1) {
        configureIcon_->setPicture(drivePicture_->Picture());
        t3Phase = 2;
    } else {
        t3Phase = 1;
        configureIcon_->setPicture(driveToolsPicture_->Picture());
    }
}

void frmSplash1::mouseMoveEvent(QMouseEvent*)
{
    configureHoverTimer_->stop();
    uploadHoverTimer_->stop();
    downloadHoverTimer_->stop();
}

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
    timer2_->start();
}

void frmSplash1::Timer2_Timer()
{
    if (!sh_->FrameLoaded(1))
        return;
    timer2_->stop();
    platform_.music->setUrl(programFile(platform_.programFolder, QStringLiteral("\\Data\\intro.mp3")));
    platform_.music->play();
    timer7_->start();
}

void frmSplash1::Timer7_Timer()
{
    timer6_->start();
    timer7_->stop();
}

void frmSplash1::Timer6_Timer()
{
    QString status;
    const bool readable = platform_.music->status(&status);
    if (!readable || status == QLatin1String("Stopped")) {
        timer1_->start();
        timer6_->stop();
    }
}

void frmSplash1::Timer1_Timer()
{
    EndIntro();
}

void frmSplash1::EndIntro()
{
    label3_->setVisible(false);
    label2_->setVisible(false);
    timer1_->stop();
    sh_->setVisible(false);
    label1_->setVisible(true);
    imhelp_->setVisible(true);
    frame1_->setVisible(false);
}

// Hover table: each entry starts its own animation and stops its neighbours'.
void frmSplash1::connectMenuHover()
{
    connect(imgLogo_, &PictureBox::MouseMove, this, [this] { timer5_->stop(); });
    connect(transPicBox1_, &TransPicBox::MouseMove, this, [this] {
        timer4_->stop();
        enable(timer5_);
    });
    connect(transPicBox2_, &TransPicBox::MouseMove, this, [this] {
        timer3_->stop();
        enable(timer4_);
        timer5_->stop();
    });
    connect(transPicBox3_, &TransPicBox::MouseMove, this, [this] {
        enable(timer3_);
        timer4_->stop();
    });
}

void frmSplash1::Timer5_Timer()
{
    if (t1Phase == 1) {
        t1_->move(t1_->x(), twipsY(3360));
        t1Phase = 2;
    } else {
        t1Phase = 1;
        t1_->move(t1_->x(), twipsY(3240));
    }
}

void frmSplash1::Timer4_Timer()
{
    if (t2Phase == 1) {
        t2_->move(t2_->x(), twipsY(4680));
        t2Phase = 2;
    } else {
        t2Phase = 1;
        t2_->move(t2_->x(), twipsY(4800));
    }
}

void frmSplash1::Timer3_Timer()
{
    if (t3Phase == 1) {
        t3_->setPicture(im31_->Picture());
        t3Phase = 2;
    } else {
        t3Phase = 1;
        t3_->setPicture(im32_->Picture());
    }
}

void frmSplash1::mouseMoveEvent(QMouseEvent*)
{
    timer3_->stop();
    timer4_->stop();
    timer5_->stop();
}

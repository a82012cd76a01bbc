/*
 * Provides the please-wait window and the holder the wizards reach it through. Dialog builds a
 * frameless black window sized in twips, a bold label and four timers. The 100 ms dots timer runs
 * from the start. Each of the three stopped 1 s opener timers, once started through opener(),
 * creates its wizard on timeout and then stops. Hideforever stops every timer, hides the window,
 * emits unloaded and deletes it later. closeEvent refuses to close until then. WaitWindow keeps a
 * QPointer, forwards calls while the window exists and creates it in load.
 */
#include "shell/dialog_ui.h"

#include "configure/form4_ui.h"
#include "download/form1_ui.h"
#include "upload/form3_ui.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {
// There are 15 twips per pixel at 96 dpi. For example, 5340 twips give 356 px at scale 1, and 534
// px at scale 1.5 (144 dpi).
int px(int twips, qreal scale)
{
    return qRound(twips / 15.0 * scale);
}

QTimer* makeTimer(QObject* owner, const char* name, int interval, bool enabled)
{
    auto* t = new QTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    if (enabled)
        t->start();
    return t;
}
}

Dialog::Dialog(const AppContext& context) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), ctx_(context)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("Dialog Caption"));
    // The scale is the logical DPI relative to 96, so the layout keeps its physical size.
    const qreal scale = logicalDpiX() / 96.0;
    setFixedSize(px(5340, scale), px(540, scale));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    waitLabel_ = new QLabel(QStringLiteral("Initializing device - please wait"), this);
    waitLabel_->setObjectName(QStringLiteral("Label1"));
    waitLabel_->setGeometry(px(405, scale), px(135, scale), px(4755, scale), px(270, scale));
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(12);
    f.setBold(true);
    waitLabel_->setFont(f);
    // The label is transparent so that the black window fill shows through it.
    waitLabel_->setAttribute(Qt::WA_TranslucentBackground);
    waitLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    // Load: the dot animation starts from its first pattern.
    dotPhase = 1;
    dotsTimer_ = makeTimer(this, "Timer1", 100, true);
    downloadOpener_ = makeTimer(this, "Timer2", 1000, false);
    uploadOpener_ = makeTimer(this, "Timer3", 1000, false);
    configureOpener_ = makeTimer(this, "Timer4", 1000, false);
    connect(dotsTimer_, &QTimer::timeout, this, &Dialog::Timer1_Timer);
    connect(downloadOpener_, &QTimer::timeout, this, [this] { open<Form1>(downloadOpener_); });
    connect(uploadOpener_, &QTimer::timeout, this, [this] { open<Form3>(uploadOpener_); });
    connect(configureOpener_, &QTimer::timeout, this, [this] { open<Form4>(configureOpener_); });

    // It has no owner window: centre it on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->geometry().center());
        move(r.topLeft());
    }
}

QTimer* Dialog::opener(int number) const
{
    switch (number) {
    case 2: return downloadOpener_;
    case 3: return uploadOpener_;
    case 4: return configureOpener_;
    }
    return nullptr;
}

void Dialog::Timer1_Timer()
{
    static const char* const patterns[] = {" - please wait.", " - please wait..", " - please wait...", " - please wait"};
    // Phases 1 to 4 select patterns 0 to 3, and any other value is treated as phase 4. Phase 1
    // shows one dot and moves to 2. Phase 4 shows no dots and wraps back to 1.
    const int i = (dotPhase >= 1 && dotPhase <= 4) ? dotPhase - 1 : 3;
    waitLabel_->setText(waitText + QLatin1String(patterns[i]));
    dotPhase = int16_t(i == 3 ? 1 : i + 2);
}

template <typename Wizard>
void Dialog::open(QTimer* timer)
{
    // showcontrol may run Hideforever. Because deletion is deferred, self only catches a window
    // already destroyed, and unloaded_ catches one that was merely unloaded.
    QPointer<Dialog> self(this);
    auto* wizard = new Wizard(ctx_);
    wizard->show();
    wizard->showcontrol();
    // showcontrol normally unloads this window; then there is nothing left to stop.
    if (self && !unloaded_)
        timer->stop();
}

void Dialog::Hideforever()
{
    if (unloaded_)
        return;
    // The flag is set before any other step, so a nested or repeated call returns at once.
    unloaded_ = true;
    dotsTimer_->stop();
    downloadOpener_->stop();
    uploadOpener_->stop();
    configureOpener_->stop();
    hide();
    // WaitWindow listens for unloaded and drops its pointer.
    emit unloaded();
    // Hideforever may run inside one of this window's own timer ticks.
    deleteLater();
}

void Dialog::closeEvent(QCloseEvent* e)
{
    // Closing it by hand would strand the user: the main window is hidden and the
    // opener would never fire. Only Hideforever unloads it.
    if (!unloaded_)
        e->ignore();
}

void WaitWindow::SetTex(const QString& text)
{
    if (dialog_)
        dialog_->SetTex(text);
}

void WaitWindow::Hideforever()
{
    // The pointer is cleared before Hideforever runs, so a SetTex during unloading finds no
    // window.
    if (Dialog* d = dialog_) {
        dialog_.clear();
        d->Hideforever();
    }
}

Dialog* WaitWindow::load()
{
    if (!dialog_) {
        Dialog* d = new Dialog(ctx_);
        dialog_ = d;
        // The dialog is the connection's context, so the lambda is removed together with the
        // dialog.
        QObject::connect(d, &Dialog::unloaded, d, [this] { dialog_.clear(); });
    }
    return dialog_;
}

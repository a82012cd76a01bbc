/*
 * Builds the copying page's widgets once, then serves as the run's CopyRunView. Each view call
 * (begin, startFile, setCurrentPercent, fileDone, completed, stopped, leave) writes into shown_,
 * and draw() copies shown_ onto the widgets. changed() and the single-shot frame_ timer limit
 * drawing to once per kFrameMs, always with the latest values. While a run is in progress, Back
 * and Exit only set WizardFlags after a Yes from askStop. driveWatch_ polls every 200 ms so that
 * Open folder and Eject follow the destination drive coming and going.
 */
#include "transfer/copyrunpage_ui.h"

#include "app/pagecontrols_ui.h"

#include "app/programpaths.h"
#include "app/showfolder.h"
#include "controls/animation_ui.h"
#include "controls/artwork_ui.h"
#include "devices/driveeject_ui.h"
#include "app/pagesize.h"
#include "transfer/copylistpage_ui.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/letterpath.h"
#include "platform/platform.h"
#include "platform/volumes.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {
// One display frame: the page draws the run's news at most this often.
constexpr int kFrameMs = 16;
const QString kStopQuestion = QStringLiteral(
    "Stop copy process? If you click yes, file copy process will stop after this file has finished copying.");

// With one entry the sentence ignores notCopied; otherwise, for example, 3 and 10 give "3 of 10
// files were not copied." and 1 and 10 give "1 of 10 files was not copied."
QString notCopiedText(int notCopied, int count)
{
    if (count == 1)
        return QStringLiteral("The file was not copied.");
    return QString::number(notCopied) + QStringLiteral(" of ") + QString::number(count)
           + (notCopied == 1 ? QStringLiteral(" files was not copied.") : QStringLiteral(" files were not copied."));
}
}

// Layout is in fixed pixels inside a PageSize-sized group box; Eject and Finish start disabled and
// are only enabled by a completed run.
CopyRunPage::CopyRunPage(const AppContext& context, Config config, QWidget* window)
    : QFrame(window), ctx_(context), config_(std::move(config)), window_(window)
{
    setObjectName(QStringLiteral("Frame7"));
    setAutoFillBackground(true);
    resize(PageSize::kWidth, PageSize::kHeight);
    box_ = new QGroupBox(config_.caption, this);
    box_->setGeometry(0, 0, PageSize::kWidth, PageSize::kHeight);

    auto* copyPicture = new QLabel(box_);
    copyPicture->setObjectName(QStringLiteral("Image4"));
    copyPicture->setPixmap(artCopyPicture(110, 110));
    copyPicture->setGeometry(16, 30, 110, 110);
    copyPicture->setAccessibleName(QStringLiteral("File copy"));

    headingLabel_ = new QLabel(QStringLiteral("Your files are now being copyed"), box_);
    headingLabel_->setObjectName(QStringLiteral("Label28"));
    headingLabel_->setGeometry(140, 26, 469, 28);
    QFont heading = headingLabel_->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    headingLabel_->setFont(heading);

    stallNotice_ =
        new QLabel(QStringLiteral("The drive is not responding. The copy goes on as soon as it answers."), box_);
    stallNotice_->setObjectName(QStringLiteral("lblStalled"));
    stallNotice_->setWordWrap(true);
    stallNotice_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    stallNotice_->setStyleSheet(QStringLiteral("color: #a04000; font-weight: bold;"));
    stallNotice_->setGeometry(16, 150, 116, 120);
    stallNotice_->hide();

    auto line = [this](int y) {
        auto* l = new QFrame(box_);
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
        l->setGeometry(140, y, 469, 2);
    };
    line(58);
    line(284);

    auto* fileCopyGroup = new QGroupBox(QStringLiteral("File Copy"), box_);
    fileCopyGroup->setObjectName(QStringLiteral("Frame9"));
    fileCopyGroup->setGeometry(140, 64, 469, 214);

    copyAnimation_ = new Animation(fileCopyGroup);
    copyAnimation_->setObjectName(QStringLiteral("m"));
    copyAnimation_->setGeometry(12, 22, 445, 60);

    copyingLabel_ = new QLabel(shown_.copying, fileCopyGroup);
    copyingLabel_->setObjectName(QStringLiteral("Label23"));
    copyingLabel_->setTextFormat(Qt::PlainText);
    copyingLabel_->setGeometry(12, 86, 445, 20);

    currentFileLabel_ = new QLabel(shown_.currentCaption, fileCopyGroup);
    currentFileLabel_->setObjectName(QStringLiteral("Label21"));
    currentFileLabel_->setGeometry(12, 108, 445, 18);
    currentFileBar_ = new QProgressBar(fileCopyGroup);
    currentFileBar_->setObjectName(QStringLiteral("p3"));
    currentFileBar_->setRange(0, 100);
    currentFileBar_->setValue(0);
    currentFileBar_->setTextVisible(false);
    currentFileBar_->setGeometry(12, 128, 445, 16);

    overallLabel_ = new QLabel(shown_.overallCaption, fileCopyGroup);
    overallLabel_->setObjectName(QStringLiteral("Label22"));
    overallLabel_->setGeometry(12, 148, 445, 18);
    overallBar_ = new QProgressBar(fileCopyGroup);
    overallBar_->setObjectName(QStringLiteral("p2"));
    overallBar_->setRange(0, 100);
    overallBar_->setValue(0);
    overallBar_->setTextVisible(false);
    overallBar_->setGeometry(12, 168, 445, 16);

    openFolder_ = new QPushButton(QStringLiteral("Open folder"), fileCopyGroup);
    openFolder_->setObjectName(QStringLiteral("Command20"));
    openFolder_->setToolTip(QStringLiteral("Click to open the folder where the files are being moved to"));
    openFolder_->setIcon(QIcon(artFolderOpenIcon(16)));
    openFolder_->setGeometry(12, 188, 120, 24);

    eject_ = new QPushButton(QStringLiteral("Eject"), fileCopyGroup);
    eject_->setObjectName(QStringLiteral("cmdEject"));
    eject_->setToolTip(QStringLiteral("Eject the drive the files were copied to, so that it can be unplugged safely"));
    eject_->setIcon(QIcon(artEjectIcon(16)));
    eject_->setGeometry(140, 188, 120, 24);
    eject_->setEnabled(false);
    ejector_ = new DriveEjector(ctx_, window_);
    connect(eject_, &QPushButton::clicked, this, &CopyRunPage::ejectDestination);
    // ejected_ set true keeps Eject disabled afterwards, since showDriveControls requires
    // !ejected_; a failed eject leaves it offered.
    connect(ejector_, &DriveEjector::finished, this, [this](bool ejected) {
        ejected_ = ejected;
        showDriveControls();
    });
    // Asks only the drive map, never a drive: cheap enough for every tick.
    driveWatch_ = new QTimer(this);
    driveWatch_->setObjectName(QStringLiteral("tmrDriveWatch"));
    driveWatch_->setInterval(200);
    connect(driveWatch_, &QTimer::timeout, this, &CopyRunPage::showDriveControls);
    // frame_ holds a pending draw: while it is active, changed() returns early, so any number of
    // changes within one frame collapse into a single draw of the newest shown_.
    frame_ = new QTimer(this);
    frame_->setSingleShot(true);
    connect(frame_, &QTimer::timeout, this, &CopyRunPage::draw);

    auto nav = [this](const QString& name, const QString& text, const QString& tip, int x) {
        return makeButton(box_, name, text, tip, QRect(x, 294, 85, 30));
    };
    back_ = nav(config_.backName, QStringLiteral("Back"), QStringLiteral("Stop the file copy process"), 336);
    exit_ = nav(QStringLiteral("Command14"), QStringLiteral("Exit"), QStringLiteral("Exit this wizard"), 428);
    finish_ = nav(config_.finishName, QStringLiteral("Finish"), QStringLiteral("Continue to the last step"), 520);
    finish_->setEnabled(false);

    connect(back_, &QPushButton::clicked, this, &CopyRunPage::back);
    connect(exit_, &QPushButton::clicked, this, &CopyRunPage::exitClicked);
    // Finish does nothing when no finish callback is configured.
    connect(finish_, &QPushButton::clicked, this, [this] {
        if (config_.finish)
            config_.finish();
    });
    connect(openFolder_, &QPushButton::clicked, this, &CopyRunPage::openFolder);
}

QString CopyRunPage::title() const
{
    return box_->title();
}

bool CopyRunPage::runInProgress() const
{
    return !runEnded_;
}

bool CopyRunPage::finishEnabled() const
{
    return finishOffered_;
}

// The setup takes the view, window, flags and the platform's copier and volumes; stallAfterMs
// keeps its default. startcopys returns only after the run has ended, so the window's events,
// including these buttons, run inside this call.
void CopyRunPage::start()
{
    copyAnimation_->setAutoPlay(true);
    copyAnimation_->Open(programFile(ctx_.platform->programFolder, QStringLiteral("\\Data\\FILECOPY.gif")));
    copyAnimation_->setAutoPlay(true);
    copyAnimation_->setVisible(true);
    CopyRunSetup setup;
    setup.view = this;
    setup.window = window_;
    setup.flags = config_.flags;
    setup.copier = ctx_.platform->fileCopier;
    setup.volumes = ctx_.platform->volumes;
    setup.stopOnStepFailure = config_.stopOnStepFailure;
    ::startcopys(setup);
}

// Rebuilds the current-file caption from currentBar, e.g. 42 gives "Current File: 42% Complete",
// then schedules a draw.
void CopyRunPage::SetPP()
{
    shown_.currentCaption =
        QStringLiteral("Current File: ") + QString::number(shown_.currentBar) + QStringLiteral("% Complete");
    changed();
}

// lastDraw_ invalid counts as a full frame ago, so that change draws at once; if the last draw was
// 10 ms ago, the timer is set for the remaining 6 ms.
void CopyRunPage::changed()
{
    if (frame_->isActive())
        return;
    const qint64 since = lastDraw_.isValid() ? lastDraw_.elapsed() : kFrameMs;
    if (since >= kFrameMs)
        draw();
    else
        frame_->start(int(kFrameMs - since));
}

// Stopping frame_ first means a direct call also cancels any pending timed draw, and restarting
// lastDraw_ begins the next frame from here.
void CopyRunPage::draw()
{
    frame_->stop();
    lastDraw_.start();
    // A row of -1 (a fresh Shown) leaves the copy list's selection alone.
    if (shown_.row >= 0)
        config_.list->model().setCurrentRow(shown_.row);
    copyingLabel_->setText(shown_.copying);
    currentFileBar_->setValue(shown_.currentBar);
    currentFileLabel_->setText(shown_.currentCaption);
    overallBar_->setMaximum(shown_.overallMaximum);
    // The value is clamped to the maximum so the bar never gets a value outside its range.
    overallBar_->setValue(qMin(shown_.overallBar, shown_.overallMaximum));
    overallLabel_->setText(shown_.overallCaption);
    // The pointer is only set on the platform when it differs from the last one drawn, not on
    // every frame.
    if (pointerDrawn_ != shown_.pointer) {
        pointerDrawn_ = shown_.pointer;
        ctx_.platform->cursor->setPointer(shown_.pointer);
    }
}

// Only an explicit Yes counts; No or closing the dialog means carry on.
bool CopyRunPage::askStop()
{
    return ctx_.platform->dialogs->message(window_, kStopQuestion, QStringLiteral("Back?"), Dialogs::Icon::Question,
                                           Dialogs::Buttons::YesNo)
           == Dialogs::Answer::Yes;
}

// During a run this only raises stopRequested; the run acts on it before its next file, so the
// current file still finishes.
void CopyRunPage::back()
{
    if (runInProgress()) {
        if (askStop())
            config_.flags->stopRequested = true;
        return;
    }
    if (config_.backToReview)
        config_.backToReview();
}

// Setting exitConfirmed with the stop lets the close handler skip its own question; with no run in
// progress Exit leaves at once through exitNow.
void CopyRunPage::exitClicked()
{
    if (runInProgress()) {
        if (askStop()) {
            config_.flags->stopRequested = true;
            config_.flags->exitConfirmed = true;
        }
        return;
    }
    if (config_.exitNow)
        config_.exitNow();
}

void CopyRunPage::openFolder()
{
    showFolder(*ctx_.platform, window_, destinationFolder());
}

// Ejecting is refused during a run or before any run has completed, since ejectRoot_ is only set
// in completed().
void CopyRunPage::ejectDestination()
{
    if (!runInProgress() && !ejectRoot_.isEmpty())
        ejector_->eject(ejectRoot_);
}

// Open folder needs the destination's root to exist (drive type other than NoRootDir); Eject
// additionally needs an ended run, no eject since, and the completed run's drive present and
// removable.
void CopyRunPage::showDriveControls()
{
    Volumes& volumes = *ctx_.platform->volumes;
    const QString root = destinationRoot();
    openFolder_->setEnabled(!root.isEmpty() && volumes.driveType(root) != Volumes::NoRootDir);
    eject_->setEnabled(runEnded_ && !ejected_ && !ejectRoot_.isEmpty()
                       && volumes.driveType(ejectRoot_) == Volumes::Removable);
}

int CopyRunPage::entryCount() const
{
    return config_.list->count();
}

QString CopyRunPage::entry(int i) const
{
    return config_.list->entry(i);
}

QString CopyRunPage::entryNative(int i) const
{
    return config_.list->entryNative(i);
}

QString CopyRunPage::destinationFolder() const
{
    return config_.destinationFolder ? config_.destinationFolder() : QString();
}

QString CopyRunPage::destinationRoot() const
{
    return LetterPath(destinationFolder()).rootText();
}

// Clearing runEnded_ makes runInProgress() true, so Back and Exit only ask from here on.
void CopyRunPage::begin(int count)
{
    runEnded_ = false;
    ejected_ = false;
    showDriveControls();
    driveWatch_->start();
    // A maximum of 0 would be a busy bar; Copy never starts an empty list anyway.
    shown_.overallMaximum = qMax(count, 1);
    // The run before may have left its figures here; a stalled drive can keep the
    // first file from saying anything for a long time.
    shown_.row = 0;
    shown_.currentBar = 0;
    shown_.overallBar = 0;
    // A default-constructed Shown supplies the caption the page had when it loaded.
    shown_.overallCaption = Shown().overallCaption;
    // SetPP may start frame_, but the draw() that follows stops it and draws everything at once.
    SetPP();
    draw();
    // The first file is shown at once as well: a run that starts stalled shows which.
    lastDraw_.invalidate();
}

// The hourglass stays until fileDone resets the pointer to the default.
void CopyRunPage::startFile(int i, const QString& copyingText)
{
    shown_.row = i;
    shown_.copying = copyingText;
    shown_.pointer = Cursor::Hourglass;
    changed();
}

// Out-of-range percents are clamped, e.g. 130 shows as 100 and -5 as 0.
void CopyRunPage::setCurrentPercent(int percent)
{
    shown_.currentBar = qBound(0, percent, 100);
    SetPP();
}

// Drawn directly, bypassing the frame throttle, so the stall notice and the latest figures appear
// together.
void CopyRunPage::setStalled(bool stalled)
{
    // The drive's silence is news of its own: what the page shows catches up with it.
    draw();
    stallNotice_->setVisible(stalled);
}

// overallMaximum is ignored; the bar's maximum stays the one begin set from the entry count.
void CopyRunPage::fileDone(int overallValue, int overallMaximum, const QString& overallText)
{
    Q_UNUSED(overallMaximum);
    shown_.currentBar = 0;
    shown_.pointer = Cursor::Default;
    shown_.overallBar = overallValue;
    shown_.overallCaption = overallText;
    changed();
}

// driveWatch_ keeps running after completion, so Eject and Open folder keep tracking the drive
// being pulled or put back.
void CopyRunPage::completed(const RunReport& report, int notCopied, int count)
{
    runEnded_ = true;
    if (notCopied <= 0) {
        shown_.currentBar = 100;
        shown_.copying = QStringLiteral("File copy complete!");
    } else {
        // A run that lost files must not read as a complete one, in words or on the bars.
        const int copied = qBound(0, count - notCopied, count);
        shown_.copying = notCopiedText(notCopied, count);
        shown_.overallCaption = QStringLiteral("Overall progress: ") + QString::number(copied) + QStringLiteral(" of ")
                                + QString::number(count) + QStringLiteral(" files copied");
        shown_.overallBar = copied;
        shown_.currentBar = 0;
        SetPP();
    }
    draw();
    headingLabel_->setText(QStringLiteral("Press Finish to exit this wizard"));
    copyAnimation_->Stop();
    copyAnimation_->setVisible(false);
    finishOffered_ = true;
    finish_->setEnabled(finishOffered_);
    exit_->setEnabled(false);
    back_->setText(QStringLiteral("Recopy"));
    back_->setToolTip(QStringLiteral("Click to recopy your files"));
    exit_->setToolTip(config_.exitTooltipDone);
    // The root is captured now, so a later change to the destination folder does not redirect
    // Eject.
    ejectRoot_ = destinationRoot();
    showDriveControls();
    // The report dialog appears only when there is text; a failed report gets the critical icon.
    if (!report.text.isEmpty())
        ctx_.platform->dialogs->detailedMessage(window_, report.text, report.title,
                                                report.failed ? Dialogs::Icon::Critical : Dialogs::Icon::Information,
                                                Dialogs::Buttons::Ok, report.details);
}

// runEnded_ is not set here, and the watch timer stops, so Eject stays disabled after a stopped
// run.
void CopyRunPage::stopped()
{
    driveWatch_->stop();
    shown_.overallBar = 0;
    shown_.currentBar = 0;
    draw();
    if (config_.backToReview)
        config_.backToReview();
    // The animation is made visible again for the next start, which reopens the clip.
    copyAnimation_->setVisible(true);
}

// Draws the last pending figures before handing control to the configured leave path.
void CopyRunPage::leave()
{
    draw();
    if (config_.leave)
        config_.leave();
}

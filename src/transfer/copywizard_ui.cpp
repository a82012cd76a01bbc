/*
 * Builds the shared copy wizard window and moves the user through its stacked pages: drive, the
 * wizard's own destination page, copy list, review and copying. The navigation callbacks set in
 * build() fill plan_ with the drive, its name, the destination and the free-space root, and
 * copyListNext() passes that plan to the review page. startCopy() runs the copying page, and
 * runOnStack_ marks the time while that run is executing. While it is set, a close only hides the
 * window and sets flags, and startCopy() closes the window once the run returns. build() must run
 * before showcontrol(), because showcontrol() uses drivePage_.
 */
#include "transfer/copywizard_ui.h"

#include "app/accessiblelayer_ui.h"

#include "controls/artwork_ui.h"
#include "app/pagesize.h"
#include "devices/getdrivepage_ui.h"
#include "platform/dialogs.h"
#include "platform/letterpath.h"
#include "platform/platform.h"
#include "transfer/copylistpage_ui.h"

#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>

namespace {
// The gap on each side of the pages, so the window is 16 wider and 16 taller than a page.
constexpr int kMargin = 8;  // 120 twips
}

CopyWizard::CopyWizard(const AppContext& context, QWidget* parent)
    : QWidget(parent), ctx_(context), drives_(*context.platform->volumes, *context.platform->dialogs)
{
    // An accepted close deletes the window, which is why startCopy() checks a QPointer after the
    // run.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(artWindowIcon());
    setFixedSize(PageSize::kWidth + 2 * kMargin, PageSize::kHeight + 2 * kMargin);
}

// Each page config in setup gets callbacks that capture this before its page is built from it, so
// every callback acts on this window's plan, stack and flags.
void CopyWizard::build(Setup setup, QWidget* destinationPage)
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.windowTitle);
    exitQuestion_ = setup.exitQuestion;

    GetDrivePage::Config driveConfig;
    driveConfig.caption = setup.getDriveCaption;
    driveConfig.changeTooltip = QStringLiteral("Update all drives");
    // This reads plan_.drive at call time, so the drive page sees the latest confirmed choice.
    driveConfig.chosenDrive = [this] { return plan_.drive; };
    driveConfig.hideLaterPages = [this] { hideLaterPages(); };
    driveConfig.next = [this](const QString& root) {
        plan_.drive = root;
        // Next goes on only with the name in the box confirmed as the drive's.
        plan_.driveName = drivePage_->driveName();
        driveAccepted(root);
    };
    driveConfig.exit = [this] { ConfirmExit(); };
    drivePage_ = new GetDrivePage(ctx_, driveConfig, this);
    destinationPage_ = destinationPage;

    CopyListPage::Config& listConfig = setup.list;
    // Back hides only this page, so the page under it in the stack becomes the highest visible
    // one.
    listConfig.back = [this] { stack_.hide(copyListPage_); };
    listConfig.next = [this] { copyListNext(); };
    listConfig.exit = [this] { ConfirmExit(); };
    copyListPage_ = new CopyListPage(ctx_, listConfig, this);

    ReviewPage::Config& reviewConfig = setup.review;
    reviewConfig.back = [this] { stack_.hide(reviewPage_); };
    reviewConfig.copy = [this] { startCopy(); };
    reviewConfig.exit = [this] { ConfirmExit(); };
    reviewPage_ = new ReviewPage(ctx_, reviewConfig, this);

    CopyRunPage::Config& runConfig = setup.run;
    runConfig.list = copyListPage_;
    // The copying page shares flags_ with the close handler, which is how a close asks a running
    // copy to stop.
    runConfig.flags = &flags_;
    // Asked again at each file's turn.
    runConfig.destinationFolder = [this] { return plan_.destination.folder; };
    runConfig.backToReview = [this] { stack_.hide(copyRunPage_); };
    runConfig.finish = [this] {
        ctx_.main->Show();
        close();
    };
    // Exit-now takes the same path as finish: the main window is shown and then the wizard closes.
    runConfig.exitNow = runConfig.finish;
    // This hides the window instead of closing it, because a close here would delete the window
    // while the run is still executing; startCopy() closes it once the run returns.
    runConfig.leave = [this] {
        ctx_.main->Show();
        closeAfterRun_ = true;
        hide();
    };
    copyRunPage_ = new CopyRunPage(ctx_, runConfig, this);

    helpButton_ = new QPushButton(this);
    helpButton_->setObjectName(QStringLiteral("imhelp"));
    helpButton_->setToolTip(QStringLiteral("Click for Help"));
    helpButton_->setAccessibleName(QStringLiteral("Click for Help"));
    makeAccessibleLayer(helpButton_);  // the copying page covers it
    helpButton_->setFlat(true);
    helpButton_->setIcon(QIcon(artHelpButton()));
    helpButton_->setIconSize(QSize(33, 37));
    // The button is 37 wide, so its right edge is at kMargin + kWidth - 8, which is 8 inside the
    // page's right edge.
    helpButton_->setGeometry(kMargin + PageSize::kWidth - 45, kMargin + 6, 37, 41);
    // The help routine is copied into the slot, so the slot does not depend on setup after build()
    // returns.
    connect(helpButton_, &QPushButton::clicked, this, [help = setup.help] { help(); });

    // Created bottom to top, so the stacking order is fixed.
    for (QWidget* f : {static_cast<QWidget*>(drivePage_), destinationPage_, static_cast<QWidget*>(copyListPage_),
                       static_cast<QWidget*>(reviewPage_), static_cast<QWidget*>(copyRunPage_)}) {
        // Every page sits at the same origin, so the pages fully overlap.
        f->move(kMargin, kMargin);
        // Opaque, so a page never shows the one it covers through it.
        f->setAutoFillBackground(true);
        // At the start only the drive page is visible.
        f->setVisible(f == drivePage_);
        // Without helpAboveCopyingPage, the button is raised before the copying page is added to
        // the stack; with it, the button is raised after every page has been added.
        if (f == copyRunPage_ && !setup.helpAboveCopyingPage)
            helpButton_->raise();
        stack_.add(f);
    }
    if (setup.helpAboveCopyingPage)
        helpButton_->raise();
}

void CopyWizard::showcontrol()
{
    // The wizard's own opening step runs before the drive page fills its list.
    beforeShowcontrol();
    drivePage_->showcontrol();
}

FixedBytes CopyWizard::listTotalBytes() const
{
    return copyListPage_->listTotalBytes();
}

QString CopyWizard::listSizeText() const
{
    return copyListPage_->listSizeText();
}

void CopyWizard::SetPP()
{
    copyRunPage_->SetPP();
}

// Hides Frame2 to Frame4 and leaves the drive page and the copying page untouched; the drive page
// calls this through its hideLaterPages callback.
void CopyWizard::hideLaterPages()
{
    stack_.hide(destinationPage_);
    stack_.hide(copyListPage_);
    stack_.hide(reviewPage_);
}

// freeRoot is stored for the review page's fit check, while the usage shown on the copy list is
// read from usageRoot.
void CopyWizard::destinationAccepted(const CopyDestination& destination, const QString& freeRoot, const QString& usageRoot)
{
    plan_.destination = destination;
    plan_.freeRoot = freeRoot;
    stack_.show(copyListPage_);
    copyListPage_->setUsage(drives_.usage(usageRoot, usageRoot));
}

void CopyWizard::copyListNext()
{
    // The review page gets a snapshot of the list and the plan as they are now.
    ReviewPage::Facts f;
    f.count = copyListPage_->count();
    f.listTotalBytes = copyListPage_->listTotalBytes();
    f.listSizeText = copyListPage_->listSizeText();
    for (const CopyListModel::Entry& e : copyListPage_->model().entries())
        f.files.append({LetterPath::fileNameOf(e.letter), e.size});
    f.driveRoot = plan_.drive;
    f.driveName = plan_.driveName;
    f.chosenDrive = plan_.drive;
    f.freeRoot = plan_.freeRoot;
    f.destinationLine = plan_.destination.line;
    // fill() refuses an empty list with its own message, and then the review page stays hidden.
    if (reviewPage_->fill(f))
        stack_.show(reviewPage_);
}

void CopyWizard::startCopy()
{
    stack_.show(copyRunPage_);
    // If the window is deleted while start() runs, self becomes null.
    const QPointer<CopyWizard> self(this);
    runOnStack_ = true;
    copyRunPage_->start();
    // After that deletion no member may be touched, so the method returns at once.
    if (!self)
        return;
    runOnStack_ = false;
    // Set by leave or by a close during the run; the hidden window now closes for real.
    if (closeAfterRun_)
        close();
}

bool CopyWizard::askYesNo(const QString& text, const QString& title)
{
    return ctx_.platform->dialogs->message(this, text, title, Dialogs::Icon::Question, Dialogs::Buttons::YesNo)
           == Dialogs::Answer::Yes;
}

void CopyWizard::ConfirmExit()
{
    // A No leaves everything as it was.
    if (!askYesNo(exitQuestion_, QStringLiteral("Exit?")))
        return;
    ctx_.main->Show();
    // With this flag set, the close that follows takes closeEvent's first branch, so it does not
    // ask a second time.
    flags_.exitConfirmed = true;
    close();
}

void CopyWizard::letClose(QCloseEvent* event)
{
    // With no run on the stack, accepting the close deletes the window.
    if (!runOnStack_) {
        event->accept();
        return;
    }
    // The run is still on the stack: it stops after its file and closes the window then.
    flags_.stopRequested = true;
    flags_.exitConfirmed = true;
    closeAfterRun_ = true;
    // Ignoring the event keeps the window alive under the running copy; hiding it makes it look
    // closed until then.
    event->ignore();
    hide();
}

void CopyWizard::closeEvent(QCloseEvent* event)
{
    // A finished run or an exit already confirmed closes without any question.
    if (copyRunPage_->finishEnabled() || flags_.exitConfirmed) {
        ctx_.main->Show();
        letClose(event);
        return;
    }
    // The copying page is showing, so the question is whether to stop the copy.
    if (!copyRunPage_->isHidden()) {
        if (!askYesNo(QStringLiteral("Stop copy process? If you click yes, file copy process will stop after this "
                                     "file has finished copying."),
                      QStringLiteral("Back?"))) {
            event->ignore();
            return;
        }
        // The run reads stopRequested through the shared flags and stops after its current file.
        flags_.stopRequested = true;
        flags_.exitConfirmed = true;
        // During a run, the main window is shown later: startCopy's close() reaches the first
        // branch because exitConfirmed is now set.
        if (!runOnStack_)
            ctx_.main->Show();
        letClose(event);
        return;
    }
    // On any other page, the wizard's own exit question decides.
    if (!askYesNo(exitQuestion_, QStringLiteral("Exit?"))) {
        event->ignore();
        return;
    }
    ctx_.main->Show();
    letClose(event);
}

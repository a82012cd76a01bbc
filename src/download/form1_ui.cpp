/*
 * Builds the download window from CopyWizard, adding the drive-path page as its destination step
 * and filling in the wizard's captions, help and exit question. The page's Next passes the chosen
 * drive as both of destinationAccepted's drive arguments; Back hides the page again.
 */
#include "download/form1_ui.h"

#include "devices/getdrivepage_ui.h"
#include "download/drivepathpage_ui.h"

Form1::Form1(const AppContext& context, QWidget* parent) : CopyWizard(context, parent)
{
    DrivePathPage::Config destinationConfig;
    destinationConfig.back = [this] { stack_.hide(destination_); };
    destinationConfig.next = [this](const CopyDestination& d) { destinationAccepted(d, plan_.drive, plan_.drive); };
    destinationConfig.exit = [this] { ConfirmExit(); };
    destination_ = new DrivePathPage(ctx_, destinationConfig, this);

    Setup s;
    s.objectName = QStringLiteral("Form1");
    s.windowTitle = QStringLiteral("Korvane 2.1 - Download Wizard");
    s.getDriveCaption = QStringLiteral("Download Wizard - Get Drive");
    s.exitQuestion = QStringLiteral("Exit Download Wizard?");
    s.helpAboveCopyingPage = false;
    s.help = [this] { ctx_.main->SHelp2(); };
    s.list.caption = QStringLiteral("Download Wizard - Get Music to Download");
    s.list.heading =
        QStringLiteral("Now add your files and music that you want to copy to your MP3 player or flash drive");
    s.list.addCaption = QStringLiteral("Add File");
    s.review.caption = QStringLiteral("Download Wizard - Ready to Copy");
    s.review.heading = QStringLiteral("Please review what you are ready to copy to your selected drive");
    s.review.copyCaption = QStringLiteral("Copy");
    s.review.copyTooltip = QStringLiteral("Start Copying files");
    s.run.caption = QStringLiteral("Download Wizard - Copying Files");
    s.run.exitTooltipDone = QStringLiteral("Click to finish the download wizard");
    // destination_ must exist before build, which receives it.
    build(std::move(s), destination_);
}

void Form1::beforeShowcontrol()
{
    copyListPage_->resetList();
}

QString Form1::GetDriveSize()
{
    // Format A total of plan_.drive, read afresh at each call.
    return drives_.sizeOfDrive(plan_.drive);
}

void Form1::driveAccepted(const QString& root)
{
    // The page is shown before enter opens its list at the drive's root.
    stack_.show(destination_);
    destination_->enter(root);
}

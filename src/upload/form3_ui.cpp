/*
 * Sets up the Upload window on the shared CopyWizard. It adds a DestinationPage as its extra page
 * and fills a Setup with the upload captions, help and list rules before build() assembles the
 * pages. When the Get Drive page accepts a drive, driveAccepted shows the destination page and
 * reloads it from Path.ini. That page's Next passes the folder and its drive root on through
 * destinationAccepted. The space queries read the device's size from plan_.drive and the free
 * space from the root the destination page accepted.
 */
#include "upload/form3_ui.h"

#include "devices/getdrivepage_ui.h"
#include "upload/destinationpage_ui.h"

Form3::Form3(const AppContext& context, QWidget* parent) : CopyWizard(context, parent)
{
    DestinationPage::Config destinationConfig;
    // Hides only this page, so the Get Drive page beneath it in stack_ shows again.
    destinationConfig.back = [this] { stack_.hide(destination_); };
    destinationConfig.next = [this](const CopyDestination& d) {
        // The fit, the bar and the caption describe the computer's destination drive, not
        // the device.
        const LetterPath root = LetterPath(d.folder).root();
        // The root goes in two forms: with slashes ("C:/") for drive queries, and in its default
        // form.
        destinationAccepted(d, root.rootText(LetterPath::Separator::Slash), root.rootText());
    };
    destinationConfig.exit = [this] { ConfirmExit(); };
    destination_ = new DestinationPage(ctx_, destinationConfig, this);

    Setup s;
    s.objectName = QStringLiteral("Form3");
    s.windowTitle = QStringLiteral("Korvane 2.1 - Upload Wizard");
    s.getDriveCaption = QStringLiteral("Upload Wizard - Get Drive");
    s.exitQuestion = QStringLiteral("Exit Upload Wizard?");
    s.helpAboveCopyingPage = true;
    s.help = [this] { ctx_.main->SHelp3(); };
    s.list.caption = QStringLiteral("Upload Wizard - Get Music to Upload");
    s.list.heading = QStringLiteral("Now click add files to get the files from your drive");
    s.list.addCaption = QStringLiteral("Add files");
    s.list.keepPreviousChoice = true;
    // The Add dialog first opens on the device, and drops are taken only from it, because uploads
    // copy from the device.
    s.list.firstDialogFolder = [this] { return plan_.drive; };
    s.list.dropsOnlyFrom = [this] { return plan_.drive; };
    s.review.caption = QStringLiteral("Upload Wizard - Ready to Copy");
    s.review.heading = QStringLiteral("Please review what you are ready to upload");
    s.review.copyCaption = QStringLiteral("Upload");
    s.review.copyTooltip = QStringLiteral("Start Uploading files");
    s.run.caption = QStringLiteral("Upload Wizard - Copying Files");
    s.run.backName = QStringLiteral("Command11");
    s.run.finishName = QStringLiteral("Command10");
    s.run.exitTooltipDone = QStringLiteral("Click to finish the Uplaoding wizard");
    s.run.stopOnStepFailure = true;
    build(std::move(s), destination_);
}

Form3::~Form3() = default;

QString Form3::destinationPath() const
{
    return destination_->destinationPath();
}

QString Form3::destinationDrive() const
{
    return destination_->destinationDrive();
}

QString Form3::GetDriveSize()
{
    return drives_.sizeOfDrive(plan_.drive);
}

QString Form3::GetDriveLeftUploads()
{
    // Until the destination page's Next has succeeded, destinationRoot() holds no valid root.
    return drives_.spaceLeftOn(destination_->destinationRoot().rootText(LetterPath::Separator::Slash));
}

void Form3::driveAccepted(const QString&)
{
    stack_.show(destination_);
    // Run each time the page is reached from Get Drive, so the label always starts from the saved
    // folder.
    destination_->enter();
}

/*
 * Builds the upload wizard's page for choosing the computer folder that uploads go to, and checks
 * that folder before the wizard moves on. enter() loads the remembered folder from Path.ini into
 * destinationPath_ and Label6. change() replaces it with a folder picked in the browse dialog,
 * turned into drive-letter form. next() adds a trailing backslash, checks that the folder exists
 * and accepts a test write, then records its root, saves the path to Path.ini and hands the path
 * and the shown line to config_.next. Native paths are worked out from the letter form through the
 * platform's volumes each time they are needed.
 */
#include "upload/destinationpage_ui.h"

#include "app/pagecontrols_ui.h"
#include "app/showntext.h"

#include "devices/probe.h"
#include "app/pagesize.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/volumes.h"
#include "upload/pathini.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Used by both enter() and change(), so destinationLine_ and Label6 always start the same way.
const QString kPrefix = QStringLiteral("Destination: ");

}  // namespace

DestinationPage::DestinationPage(const AppContext& context, Config config, QWidget* window)
    : QFrame(window), ctx_(context), config_(std::move(config)), window_(window)
{
    setObjectName(QStringLiteral("Frame2"));
    // Set 8 pixels in from the window's corner, at the page size shared with the other pages.
    setGeometry(8, 8, PageSize::kWidth, PageSize::kHeight);
    // An opaque page hides the one it covers.
    setAutoFillBackground(true);

    box_ = new QGroupBox(QStringLiteral("Upload Wizard - Select Destination"), this);
    box_->setGeometry(0, 0, PageSize::kWidth, PageSize::kHeight);

    headingLabel_ =
        new QLabel(QStringLiteral("Select the destination to copy the files from your drive to your computer"), box_);
    headingLabel_->setObjectName(QStringLiteral("Label5"));
    headingLabel_->setWordWrap(true);
    headingLabel_->setGeometry(16, 30, 540, 40);
    QFont heading = headingLabel_->font();
    heading.setBold(true);
    headingLabel_->setFont(heading);

    // destinationLine_ starts as "Destination: None Set", so the label shows that until enter() or
    // change() replaces it.
    destinationLabel_ = new QLabel(destinationLine_, box_);
    destinationLabel_->setObjectName(QStringLiteral("Label6"));
    destinationLabel_->setWordWrap(true);
    // Plain text, so a folder name holding '<' or '&' is shown as it is and not read as markup.
    destinationLabel_->setTextFormat(Qt::PlainText);
    destinationLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    destinationLabel_->setGeometry(16, 110, 490, 64);

    changeButton_ = makeButton(box_, "Command5", QStringLiteral("Change"), {}, QRect(520, 127, 85, 30));

    // Same places as on the Get Drive page, so the buttons do not jump between pages.
    backButton_ =
        makeButton(box_, "Command9", QStringLiteral("Back"), QStringLiteral("Go back"), QRect(336, 294, 85, 30));
    exitButton_ =
        makeButton(box_, "Command8", QStringLiteral("Exit"), QStringLiteral("Exit wizard"), QRect(428, 294, 85, 30));
    nextButton_ = makeButton(box_, "Command7", QStringLiteral("Next"),
                             QStringLiteral("Continue with the wizard's next step"), QRect(520, 294, 85, 30));
    nextButton_->setDefault(true);

    connect(changeButton_, &QPushButton::clicked, this, &DestinationPage::change);
    connect(nextButton_, &QPushButton::clicked, this, &DestinationPage::next);
    // Back and Exit are optional callbacks; when one is unset, a click does nothing.
    connect(backButton_, &QPushButton::clicked, this, [this] {
        if (config_.back)
            config_.back();
    });
    connect(exitButton_, &QPushButton::clicked, this, [this] {
        if (config_.exit)
            config_.exit();
    });
}

QString DestinationPage::title() const
{
    return box_->title();
}

QString DestinationPage::destinationText() const
{
    return destinationLine_;
}

void DestinationPage::enter()
{
    // A missing or unreadable Path.ini gives an empty path, and next() then refuses until Change
    // is used.
    destinationPath_ = PathIni::read(ctx_.platform->programFolder, ctx_.platform->userFolder);
    destinationLine_ = kPrefix + shownText(destinationPath_);
    destinationLabel_->setText(destinationLine_);
}

void DestinationPage::change()
{
    // Opens at the destination in use, so a nearby folder is a short step away.
    const QString current = destinationPath_.isEmpty() ? QString() : ctx_.platform->volumes->toNative(destinationPath_);
    // A remembered folder that no longer exists is not passed on as the start folder; the dialog
    // gets an empty one instead.
    const QString native = ctx_.platform->dialogs->browseFolder(window_, QStringLiteral("Browse Folder for destination"),
                                                                QFileInfo(current).isDir() ? current : QString());
    // When the dialog returns no folder, the current choice and label stay as they were.
    if (native.isEmpty())
        return;
    const QString letter = ctx_.platform->volumes->toLetter(native);
    if (letter.isEmpty()) {
        // Linux allows '\' in a name; in letter form it would name another folder.
        refuse(QStringLiteral("This folder cannot be used because its name holds a backslash (\\)! "
                              "Please select another folder."));
        return;
    }
    // Nothing is checked or saved here; next() does both, so a bad pick is only refused at Next.
    destinationPath_ = letter;
    destinationLine_ = kPrefix + shownText(destinationPath_);
    destinationLabel_->setText(destinationLine_);
}

void DestinationPage::refuse(const QString& text)
{
    ctx_.platform->dialogs->message(window_, text, QStringLiteral("Error"), Dialogs::Icon::Exclamation,
                                    Dialogs::Buttons::Ok);
}

void DestinationPage::next()
{
    // Empty when enter() found nothing and no folder was picked with Change.
    if (destinationPath_.isEmpty()) {
        refuse(QStringLiteral("Please click Change and select the folder to copy your files to!"));
        return;
    }
    // For example "C:\Music" becomes "C:\Music\", the form that config_.next is promised.
    if (!destinationPath_.endsWith(QLatin1Char('\\')))
        destinationPath_ += QLatin1Char('\\');

    const QString native = ctx_.platform->volumes->toNative(destinationPath_);
    // The folder may have been removed, or its drive unmounted, since it was picked or remembered.
    if (native.isEmpty() || !QFileInfo(native).isDir()) {
        refuse(QStringLiteral("The destination folder does not exist! Please click Change and select another "
                              "folder."));
        return;
    }
    // Writing a small Test.dat proves the folder accepts new files before any copy starts.
    if (!probeWritable(native, QStringLiteral("Test.dat"), QByteArrayLiteral("Test\r\n"), ctx_.platform->cursor)) {
        refuse(QStringLiteral("The destination folder cannot be written to! Please click Change and select "
                              "another folder."));
        return;
    }

    // The root is only recorded after every check has passed, so destinationDrive() reports only a
    // drive that Next accepted.
    destinationRoot_ = LetterPath(destinationPath_).root();
    if (!PathIni::write(ctx_.platform->programFolder, destinationPath_, ctx_.platform->userFolder)) {
        // The upload itself can go ahead; only the memory for next time is lost.
        ctx_.platform->dialogs->message(
            window_, QStringLiteral("The destination folder could not be remembered for your next upload."), QString(),
            Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
    }
    if (config_.next)
        config_.next({destinationPath_, destinationText()});
}

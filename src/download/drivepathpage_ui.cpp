/*
 * Builds the download wizard's destination page and guards the two actions that touch the drive.
 * The folder list's path is the destination; showDestination mirrors it into the label text that
 * destinationText returns. NewFolder validates a typed name, refuses a folder that now leads off
 * the drive, and makes the folder through askDrive. next runs the same off-drive check, then
 * probeWritable, before handing the folder and label text to config_.next. Back and Exit only
 * forward to the configured callbacks, each of which may be empty.
 */
#include "download/drivepathpage_ui.h"

#include "platform/drivewait.h"
#include "app/pagecontrols_ui.h"
#include "app/showntext.h"

#include "controls/folderlist_ui.h"
#include "devices/probe.h"
#include "app/pagesize.h"
#include "platform/dialogs.h"
#include "platform/letterpath.h"
#include "platform/platform.h"
#include "platform/volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {
// destinationLine_ always starts with this prefix, so the label reads "Destination: " alone until
// a path is shown.
const QString kPrefix = QStringLiteral("Destination: ");
const QString kNewFolderError = QStringLiteral("New Folder - Error!");
}

DrivePathPage::DrivePathPage(const AppContext& context, Config config, QWidget* window)
    : QFrame(window), ctx_(context), config_(std::move(config)), window_(window)
{
    setObjectName(QStringLiteral("Frame2"));
    setAutoFillBackground(true);
    resize(PageSize::kWidth, PageSize::kHeight);
    box_ = new QGroupBox(QStringLiteral("Download Wizard - Set Drive Path"), this);
    box_->setGeometry(0, 0, PageSize::kWidth, PageSize::kHeight);

    auto* headingLabel = new QLabel(QStringLiteral("Please select the destination to copy your files to."), box_);
    headingLabel->setObjectName(QStringLiteral("Label5"));
    headingLabel->setGeometry(16, 24, 540, 22);
    QFont bold = headingLabel->font();
    bold.setBold(true);
    headingLabel->setFont(bold);

    // Placeholder text; enter replaces it with the chosen root.
    driveLabel_ = new QLabel(QStringLiteral("Drive: F:\\"), box_);
    driveLabel_->setObjectName(QStringLiteral("Label6"));
    driveLabel_->setTextFormat(Qt::PlainText);
    driveLabel_->setGeometry(16, 50, 300, 20);

    folderList_ = new FolderList(*ctx_.platform->volumes, box_, ctx_.platform->cursor);
    folderList_->setGeometry(16, 72, 420, 180);

    destinationLine_ = kPrefix;
    destinationLabel_ = new QLabel(destinationLine_, box_);
    destinationLabel_->setObjectName(QStringLiteral("Label8"));
    // Plain text, so a folder name with angle brackets is shown as typed rather than read as
    // markup.
    destinationLabel_->setTextFormat(Qt::PlainText);
    destinationLabel_->setWordWrap(true);
    destinationLabel_->setGeometry(16, 256, 593, 34);

    auto button = [this](const char* name, const QString& text, const QString& tip, const QRect& r) {
        return makeButton(box_, QLatin1String(name), text, tip, r);
    };
    auto* newFolderButton = button("Command11", QStringLiteral("New Folder"),
                                   QStringLiteral("Make a new folder in the selected drive"), QRect(448, 72, 161, 30));
    auto* backButton = button("Command7", QStringLiteral("Back"), QStringLiteral("Go back"), QRect(336, 294, 85, 30));
    auto* exitButton =
        button("Command10", QStringLiteral("Exit"), QStringLiteral("Exit this wizard"), QRect(428, 294, 85, 30));
    auto* nextButton = button("Command8", QStringLiteral("Next"),
                              QStringLiteral("Continue with the wizard's next step"), QRect(520, 294, 85, 30));

    // Both a change and a click in the list refresh the destination label.
    connect(folderList_, &FolderList::Change, this, &DrivePathPage::showDestination);
    connect(folderList_, &FolderList::Click, this, &DrivePathPage::showDestination);
    connect(newFolderButton, &QPushButton::clicked, this, &DrivePathPage::NewFolder);
    connect(nextButton, &QPushButton::clicked, this, &DrivePathPage::next);
    connect(backButton, &QPushButton::clicked, this, [this] {
        if (config_.back)
            config_.back();
    });
    connect(exitButton, &QPushButton::clicked, this, [this] {
        if (config_.exit)
            config_.exit();
    });
}

QString DrivePathPage::title() const
{
    return box_->title();
}

QString DrivePathPage::destination() const
{
    return folderList_->Path();
}

QString DrivePathPage::destinationText() const
{
    return destinationLine_;
}

void DrivePathPage::showDestination()
{
    destinationLine_ = kPrefix + shownText(folderList_->Path());
    destinationLabel_->setText(destinationLine_);
}

void DrivePathPage::enter(const QString& root)
{
    // The list is opened first so that showDestination reads the new root's path.
    folderList_->setPath(root);
    driveLabel_->setText(QStringLiteral("Drive: ") + root);
    showDestination();
}

void DrivePathPage::tell(const QString& text, int icon)
{
    // icon arrives as an int and is cast back to Dialogs::Icon; each caller here passes a
    // Dialogs::Icon value.
    ctx_.platform->dialogs->message(window_, text, kNewFolderError, static_cast<Dialogs::Icon>(icon),
                                    Dialogs::Buttons::Ok);
}

QString DrivePathPage::folderNameProblem(const QString& name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    // Checks run in order: "a:b" fails on the colon, "..." on being only dots, ".x" on the leading
    // dot, and "x." or "x " on the ending.
    bool onlyDots = true;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || forbidden.contains(c))
            return QStringLiteral("A folder name cannot contain any of these characters: \\ / : * ? \" < > |");
        if (c != QLatin1Char('.'))
            onlyDots = false;
    }
    if (onlyDots)
        return QStringLiteral("A folder name cannot be made of dots only.");
    // The folder list leaves out hidden folders, so such a folder would never show.
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("A folder name cannot start with a dot.");
    if (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.')))
        return QStringLiteral("A folder name cannot end with a space or a dot.");
    // Length is counted in UTF-8 bytes, so 128 two-byte characters (256 bytes) are too long,
    // though 255 ASCII ones pass.
    if (name.toUtf8().size() > 255)
        return QStringLiteral("The folder name is too long.");
    return {};
}

bool DrivePathPage::refuseIfOffDrive(const QString& folder, const QString& native, const QString& title)
{
    // An empty native path is never refused here; both callers then treat it as a failure of their
    // own.
    if (native.isEmpty() || !ctx_.platform->volumes->leadsOffDrive(LetterPath(folder).rootText(), native))
        return false;
    ctx_.platform->dialogs->message(window_,
                                    QStringLiteral("The folder ") + shownText(folder)
                                        + QStringLiteral(" is not on the drive: it leads to another place through a "
                                                         "link or another drive. Please choose another folder."),
                                    title, Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
    return true;
}

void DrivePathPage::NewFolder()
{
    const QString name = ctx_.platform->dialogs->input(window_, QStringLiteral("Enter the name for the New Folder"),
                                                       QStringLiteral("New Folder"), QString());
    // An empty text means the box was cancelled or left blank, and nothing happens.
    if (name.isEmpty())
        return;
    const QString problem = folderNameProblem(name);
    if (!problem.isEmpty()) {
        tell(QStringLiteral("The name \"") + name + QStringLiteral("\" cannot be used! ") + problem,
             int(Dialogs::Icon::Exclamation));
        return;
    }
    const QString parent = folderList_->Path();
    const QString parentNative = ctx_.platform->volumes->toNative(parent);
    if (refuseIfOffDrive(parent, parentNative, kNewFolderError))
        return;
    enum class Made { Already, Made, Failed };
    // The existence check and mkdir run inside askDrive under the query bound, waiting on the
    // drive's removable root. No answer counts as Failed, as does an empty native path.
    const Made made =
        parentNative.isEmpty()
            ? Made::Failed
            : askDrive<Made>({driveBound::kQuery, ctx_.platform->cursor, ctx_.platform->volumes->removableRootOf(parent)},
                             [parentNative, name] {
                                 const QFileInfo there(QDir(parentNative).filePath(name));
                                 // A dangling link also counts as taken, so mkdir is never tried
                                 // over it.
                                 if (there.exists() || there.isSymLink())
                                     return Made::Already;
                                 // mkdir, not mkpath: exactly one new folder, directly inside the open one.
                                 return QDir(parentNative).mkdir(name) ? Made::Made : Made::Failed;
                             })
                  .value_or(Made::Failed);
    if (made == Made::Already) {
        tell(QStringLiteral("A folder or file named \"") + name + QStringLiteral("\" is already in ")
                 + shownText(parent) + QStringLiteral("!"),
             int(Dialogs::Icon::Exclamation));
        return;
    }
    if (made == Made::Failed) {
        tell(QStringLiteral("The folder \"") + name + QStringLiteral("\" could not be made in ") + shownText(parent)
                 + QStringLiteral("! The drive may be write-protected, full or removed."),
             int(Dialogs::Icon::Critical));
        return;
    }
    // The list is reread so the new folder shows, then the label is refreshed.
    folderList_->Refresh();
    showDestination();
}

void DrivePathPage::next()
{
    const QString folder = folderList_->Path();
    // With no open folder the native path stays empty, the off-drive check lets it through, and
    // probeWritable then fails, so the error box shows.
    const QString native = folder.isEmpty() ? QString() : ctx_.platform->volumes->toNative(folder);
    if (refuseIfOffDrive(folder, native, QStringLiteral("Destination Error!")))
        return;
    // The probe writes the six bytes Test plus CR LF to Test.dat, or to a free name beside it, and
    // deletes the file again.
    if (!probeWritable(native, QStringLiteral("Test.dat"), QByteArrayLiteral("Test\r\n"), ctx_.platform->cursor)) {
        ctx_.platform->dialogs->message(
            window_,
            QStringLiteral("Files cannot be copied to ") + shownText(folder)
                + QStringLiteral("! The drive may be write-protected, full or removed, or the folder may be gone. "
                                 "Please check the drive or choose another folder."),
            QStringLiteral("Destination Error!"), Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
        return;
    }
    if (config_.next)
        config_.next({folder, destinationText()});
}

/*
 * Lists the removable drives from B to H in a picker, tests the chosen one with probeWritable,
 * lets the user rename it, and passes its root to the window's next step once it is ready.
 * RefreshDrives rebuilds the list and starts a 100 ms watch. SelectDrive and testDrive set
 * status_, and readinessCheck, the event filter and SelectDrive read it to decide what is allowed.
 * Each tick of the watch rebuilds the list when the drive count changes, and hides the window's
 * later pages when no drive is listed or when the picker's root differs from the drive the window
 * chose.
 */
#include "devices/getdrivepage_ui.h"

#include "app/pagesize.h"

#include "platform/drivewait.h"
#include "app/pagecontrols_ui.h"
#include "app/showntext.h"

#include "controls/artwork_ui.h"
#include "devices/probe.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/filecopier.h"
#include "platform/letterpath.h"
#include "platform/platform.h"
#include "platform/volumes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

GetDrivePage::GetDrivePage(const AppContext& context, Config config, QWidget* window)
    : QFrame(window), ctx_(context), config_(std::move(config)),
      drives_(*context.platform->volumes, *context.platform->dialogs), window_(window)
{
    setObjectName(QStringLiteral("Frame1"));
    setGeometry(8, 8, PageSize::kWidth, PageSize::kHeight);
    setAutoFillBackground(true);
    buildControls();
}

void GetDrivePage::buildControls()
{
    box_ = new QGroupBox(config_.caption, this);
    box_->setGeometry(0, 0, PageSize::kWidth, PageSize::kHeight);

    auto label = [this](const char* name, const QString& text, const QRect& r) {
        auto* l = new QLabel(text, box_);
        l->setObjectName(QLatin1String(name));
        // Volume labels are outside data: "<h1>" in one is text, never markup.
        l->setTextFormat(Qt::PlainText);
        l->setGeometry(r);
        return l;
    };
    auto button = [this](const char* name, const QString& text, const QString& tip, const QRect& r) {
        return makeButton(box_, QLatin1String(name), text, tip, r);
    };

    illustration_ = label("Image1", {}, QRect(16, 36, 160, 240));
    illustration_->setPixmap(artGetDriveIllustration(160, 240));
    illustration_->setAccessibleName(QStringLiteral("Drive illustration"));

    promptLabel_ = label("Label1", QStringLiteral("Please select your device listed here"), QRect(196, 30, 410, 22));
    QFont heading = promptLabel_->font();
    heading.setBold(true);
    promptLabel_->setFont(heading);

    driveCombo_ = new QComboBox(box_);
    driveCombo_->setObjectName(QStringLiteral("IM"));
    driveCombo_->setEditable(false);
    driveCombo_->setPlaceholderText(QStringLiteral("Select Drive"));
    driveCombo_->setIconSize(QSize(16, 16));
    driveCombo_->setGeometry(196, 60, 150, 26);
    // The filter reruns the selection on key release in the picker.
    driveCombo_->installEventFilter(this);

    statusLabel_ = label("Label2", QString(), QRect(358, 62, 250, 22));
    setStatus(Status::AtLoad);
    refreshButton_ =
        button("Command1", QStringLiteral("Refresh"), QStringLiteral("Update all drives"), QRect(196, 94, 90, 28));

    selectedLabel_ = label("Label3", QStringLiteral("Device Selected: None"), QRect(196, 140, 410, 22));
    nameCaptionLabel_ = label("Label4", QStringLiteral("Name of Drive:      (Optional)"), QRect(196, 170, 300, 20));
    nameEdit_ = new QLineEdit(box_);
    nameEdit_->setObjectName(QStringLiteral("Text1"));
    nameEdit_->setGeometry(196, 192, 280, 26);
    nameEdit_->installEventFilter(this);
    // Change starts disabled. It is enabled when the box text differs from the drive's name, or
    // when the box is clicked while the status is Ready.
    changeNameButton_ = button("Command6", QStringLiteral("Change"), config_.changeTooltip, QRect(486, 191, 90, 28));
    changeNameButton_->setEnabled(false);

    // Covers the selection line, the name caption, the name box and Change while no drive is listed.
    plugInCover_ = new QFrame(box_);
    plugInCover_->setObjectName(QStringLiteral("Frame0"));
    plugInCover_->setFrameShape(QFrame::NoFrame);
    plugInCover_->setAutoFillBackground(true);
    plugInCover_->setGeometry(190, 132, 420, 96);
    plugInLabel_ = new QLabel(QStringLiteral("Plug-In your Mp3 player or Flash Drive Now"), plugInCover_);
    plugInLabel_->setObjectName(QStringLiteral("Label7"));
    plugInLabel_->setAlignment(Qt::AlignCenter);
    plugInLabel_->setWordWrap(true);
    QFont big = plugInLabel_->font();
    big.setBold(true);
    big.setPointSize(16);
    plugInLabel_->setFont(big);
    plugInLabel_->setGeometry(0, 0, 420, 96);
    // Raised so it sits over the controls created before it.
    plugInCover_->raise();

    backButton_ = button("Command2", QStringLiteral("Back"), QStringLiteral("Go back"), QRect(336, 294, 85, 30));
    backButton_->setEnabled(false);
    exitButton_ = button("Command4", QStringLiteral("Exit"), QStringLiteral("Exit wizard"), QRect(428, 294, 85, 30));
    nextButton_ = button("Command3", QStringLiteral("Next"), QStringLiteral("Continue with the wizard's next step"),
                         QRect(520, 294, 85, 30));

    watchTimer_ = new QTimer(this);
    watchTimer_->setObjectName(QStringLiteral("Timer1"));
    // Ticks every 100 ms once RefreshDrives starts it.
    watchTimer_->setInterval(100);

    connect(refreshButton_, &QPushButton::clicked, this, &GetDrivePage::RefreshDrives);
    // A rebuild also changes the index, and rebuilding_ keeps those changes from running
    // SelectDrive. A user's change records that it has already selected, so the activated signal
    // that follows does not select again.
    connect(driveCombo_, &QComboBox::currentIndexChanged, this, [this] {
        if (rebuilding_)
            return;
        changeRanSelect_ = true;
        SelectDrive();
    });
    connect(driveCombo_, &QComboBox::activated, this, [this] {
        // A click on the entry already shown changes nothing but is still a click.
        if (!changeRanSelect_)
            SelectDrive();
        changeRanSelect_ = false;
    });
    connect(nameEdit_, &QLineEdit::textChanged, this, &GetDrivePage::compareName);
    connect(changeNameButton_, &QPushButton::clicked, this, &GetDrivePage::ChangeDriveName);
    connect(nextButton_, &QPushButton::clicked, this, &GetDrivePage::readinessCheck);
    connect(exitButton_, &QPushButton::clicked, this, [this] {
        if (config_.exit)
            config_.exit();
    });
    connect(watchTimer_, &QTimer::timeout, this, &GetDrivePage::watchTick);
}

bool GetDrivePage::eventFilter(QObject* watched, QEvent* event)
{
    // A key release in the picker selects again and clears the flag, so a leftover flag cannot
    // swallow the selection of the next click.
    if (watched == driveCombo_ && event->type() == QEvent::KeyRelease) {
        changeRanSelect_ = false;
        SelectDrive();
    } else if (watched == nameEdit_ && event->type() == QEvent::MouseButtonRelease && status_ == Status::Ready) {
        changeNameButton_->setEnabled(true);
    }
    // The event always continues to the watched control.
    return QFrame::eventFilter(watched, event);
}

QString GetDrivePage::selectedRoot() const
{
    // The entry text is the root, for example "F:\"; with index -1 the result is empty.
    return driveCombo_->currentIndex() < 0 ? QString() : driveCombo_->currentText();
}

QString GetDrivePage::nameBoxText() const
{
    // The box shows stand-ins for the characters that would reverse or hide its text.
    return nameFromShownText(nameEdit_->text(), driveName_);
}

QString GetDrivePage::title() const
{
    return box_->title();
}

void GetDrivePage::showcontrol()
{
    RefreshDrives();
    driveCount_ = drives_.CountDrives();
    ctx_.platform->cursor->setPointer(Cursor::Default);
    // The wait window gets its text and one round of events to paint before it is hidden for good.
    if (ctx_.wait) {
        ctx_.wait->SetTex(QStringLiteral("Loading"));
        QCoreApplication::processEvents();
        ctx_.wait->Hideforever();
    }
}

void GetDrivePage::RefreshDrives()
{
    // Set before clear, so the index changes during the rebuild do not run SelectDrive.
    rebuilding_ = true;
    driveCombo_->clear();
    if (ctx_.wait)
        ctx_.wait->SetTex(QStringLiteral("Loading devices"));
    Volumes& volumes = *ctx_.platform->volumes;
    const QPixmap picture = artDriveSmall(16);
    // Going from H down to A and inserting each drive at the front leaves the list in ascending
    // order. With B and E removable, E goes in first and B is then placed before it, giving B, E.
    // A is skipped even when it is removable.
    for (char letter = 'H'; letter >= 'A'; --letter) {
        const QString root = LetterPath::rootOf(QLatin1Char(letter)).rootText();
        if (volumes.driveType(root) == Volumes::Removable && letter != 'A')
            driveCombo_->insertItem(0, QIcon(picture), root);
    }
    // The first entry is selected and shown here directly, because the picker's own notification
    // was suppressed.
    if (driveCombo_->count() > 0) {
        driveCombo_->setCurrentIndex(0);
        rebuilding_ = false;
        const QString root = driveCombo_->currentText();
        setStatus(Status::Ready, root);
        const QString name = drives_.GetDriveName(root);
        selectedLabel_->setText(QStringLiteral("Drive Selected: ") + shownText(name) + QStringLiteral(" (") + root
                                + QLatin1Char(')'));
        // This is the name read now; testDrive reads it again only when the probe succeeds.
        driveName_ = name;
        nameEdit_->setText(shownText(name));
        testDrive();
        plugInCover_->hide();
    } else {
        rebuilding_ = false;
        setStatus(Status::NoDrive);
        selectedLabel_->setText(QStringLiteral("Drive Selected: None"));
        nameEdit_->clear();
        nameEdit_->setEnabled(false);
        // The cleared box differs from the last name, but there is no drive to rename.
        changeNameButton_->setEnabled(false);
        driveCombo_->setPlaceholderText(QString());
        plugInCover_->show();
        plugInCover_->raise();
    }
    // The watch compares against this count, so only a change from it triggers another rebuild.
    driveCount_ = drives_.CountDrives();
    watchTimer_->start();
}

void GetDrivePage::SelectDrive()
{
    // With no drive listed there is nothing to select.
    if (status_ == Status::NoDrive)
        return;
    const QString root = selectedRoot();
    if (root.isEmpty())
        return;
    setStatus(Status::Ready, root);
    const QString name = drives_.GetDriveName(root);
    selectedLabel_->setText(QStringLiteral("Drive Selected: ") + shownText(name) + QStringLiteral(" (") + root
                            + QLatin1Char(')'));
    nameEdit_->setText(shownText(name));
    testDrive();
}

void GetDrivePage::testDrive()
{
    Cursor& cursor = *ctx_.platform->cursor;
    cursor.setPointer(Cursor::Hourglass);
    const QString root = selectedRoot();
    const QString folder = root.isEmpty() ? QString() : ctx_.platform->volumes->toNative(root);
    // Whether probeWritable succeeds decides between leaving the drive Ready and marking it
    // DriveNotReady.
    if (probeWritable(folder, QStringLiteral("file.dat"), QByteArrayLiteral("test\r\n"), &cursor)) {
        // What a run cut short left on the drive goes now, before anyone sees it there.
        ctx_.platform->fileCopier->clearLeftovers(folder);
        driveName_ = drives_.GetDriveName(root);
        nameEdit_->setEnabled(true);
        cursor.setPointer(Cursor::Default);
        return;
    }
    // On failure the name box is emptied and locked, Change is disabled, and the selection line
    // shows only the root, without a name.
    nameEdit_->clear();
    nameEdit_->setEnabled(false);
    setStatus(Status::DriveNotReady);
    selectedLabel_->setText(QStringLiteral("Drive Selected: ") + root);
    cursor.setPointer(Cursor::Default);
    changeNameButton_->setEnabled(false);
}

void GetDrivePage::setStatus(Status status, const QString& root)
{
    // The page decides from the stored status. On screen, AtLoad and NoDrive differ only in the
    // case of one letter.
    status_ = status;
    switch (status) {
    case Status::AtLoad: statusLabel_->setText(QStringLiteral("Status: Not Ready")); break;
    case Status::NoDrive: statusLabel_->setText(QStringLiteral("Status: Not ready")); break;
    case Status::Ready: statusLabel_->setText(QStringLiteral("Status: Ready on Drive ") + root); break;
    case Status::DriveNotReady: statusLabel_->setText(QStringLiteral("Status: Drive not ready")); break;
    }
}

void GetDrivePage::compareName()
{
    // The comparison ignores case, so "music" in the box against the name "MUSIC" keeps Change
    // disabled.
    changeNameButton_->setEnabled(nameBoxText().compare(driveName_, Qt::CaseInsensitive) != 0);
}

void GetDrivePage::ChangeDriveName()
{
    // The index is kept because RefreshDrives below refills the picker and selects its first
    // entry.
    const int position = driveCombo_->currentIndex();
    const QString root = selectedRoot();
    Dialogs& dialogs = *ctx_.platform->dialogs;
    if (nameEdit_->text().isEmpty()) {
        dialogs.message(window_, QStringLiteral("Error - No Name Set!"), QStringLiteral("Error!"),
                        Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
        nameEdit_->setText(shownText(driveName_));
        return;
    }
    if (root.isEmpty())
        return;
    const QString wanted = nameBoxText();
    // A name that exactly matches what the drive reports now asks nothing.
    if (wanted == drives_.GetDriveName(root))
        return;
    const auto answer =
        dialogs.message(window_, QStringLiteral("Change Drive name to ") + shownText(wanted) + QLatin1Char('?'),
                        QStringLiteral("Change Name on Drive ") + root, Dialogs::Icon::None, Dialogs::Buttons::YesNo);
    if (answer != Dialogs::Answer::Yes)
        return;
    drives_.SetDriveName(root, wanted, window_);
    RefreshDrives();
    if (position >= 0 && position < driveCombo_->count())
        driveCombo_->setCurrentIndex(position);  // a different entry runs SelectDrive through the picker
    changeRanSelect_ = false;
    // The known name becomes whatever the box holds after the refresh and the reselection, and
    // Change is turned off.
    driveName_ = nameBoxText();
    changeNameButton_->setEnabled(false);
}

void GetDrivePage::readinessCheck()
{
    Dialogs& dialogs = *ctx_.platform->dialogs;
    // Before the first listing nothing is selected: that is no drive at all, too.
    if (status_ == Status::AtLoad || status_ == Status::NoDrive) {
        dialogs.message(window_, QStringLiteral("Please plug-in your MP3 player!"), QStringLiteral("Error"),
                        Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
        return;
    }
    if (status_ == Status::DriveNotReady) {
        dialogs.message(window_, QStringLiteral("Please check drive disk space or connection!"),
                        QStringLiteral("Error"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
        return;
    }
    // A name typed but not applied is offered as a rename instead of moving on, and the user
    // presses Next again. This comparison is exact, unlike the one in compareName.
    if (nameBoxText() != driveName_) {
        ChangeDriveName();
        return;
    }
    // The window gets the root only here, through its next callback.
    if (config_.next)
        config_.next(selectedRoot());
}

void GetDrivePage::holdWatch(bool held)
{
    // A hold records whether the watch was running, and a release restarts it only in that case. A
    // release without a hold does nothing.
    if (held) {
        watchWasRunning_ = watchTimer_->isActive();
        watchTimer_->stop();
    } else if (watchWasRunning_) {
        watchWasRunning_ = false;
        watchTimer_->start();
    }
}

void GetDrivePage::watchTick()
{
    // A rebuild inside a wait on a drive would start a second wait under the first: the
    // next tick after it looks again.
    if (driveWaitRunning())
        return;
    // A changed drive count rebuilds the list, which also resets the selection to the first entry.
    if (drives_.CountDrives() != driveCount_)
        RefreshDrives();
    // While no drive is listed, the window's later pages are hidden on every tick.
    if (status_ == Status::NoDrive && config_.hideLaterPages)
        config_.hideLaterPages();
    const QString root = selectedRoot();
    if (root.isEmpty())
        return;
    const QString chosen = config_.chosenDrive ? config_.chosenDrive() : QString();
    // A picker showing a root other than the chosen one, such as "E:\" against "F:\", also hides
    // them. Before the first Next the chosen drive is empty, so any selection does.
    if (root != chosen && config_.hideLaterPages)
        config_.hideLaterPages();
}

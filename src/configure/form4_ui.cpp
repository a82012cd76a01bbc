/*
 * Builds the Configure Device window: a PageStack holding the drive picker page and a
 * configuration page that covers it once a drive is chosen. The picker calls back through its
 * Config lambdas, and next leads to showConfiguration. That method probes the drive for writing
 * and reads its space before it fills the labels and usage bar; on either failure it hides the
 * page again. The page's buttons start the device tools, eject, go back to the picker, or close
 * the window, and any accepted close shows the main window. Closing is refused while a format
 * runs.
 */
#include "configure/form4_ui.h"

#include "app/pagecontrols_ui.h"
#include "app/showntext.h"

#include "app/pagestack_ui.h"
#include "controls/artwork_ui.h"
#include "devices/probe.h"
#include "devices/driveeject_ui.h"
#include "app/pagesize.h"
#include "devices/getdrivepage_ui.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/volumes.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

Form4::Form4(const AppContext& context, QWidget* parent) : QWidget(parent), ctx_(context)
{
    setObjectName(QStringLiteral("Form4"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Korvane 2.1 - Configure Device"));
    setWindowIcon(artWindowIcon());
    // Page size plus margins gives 641 by 398. The extra height holds the help button below the
    // page, at kHeight + 16 and 41 pixels tall.
    setFixedSize(PageSize::kWidth + 16, PageSize::kHeight + 61);

    GetDrivePage::Config cfg;
    cfg.caption = QStringLiteral("Configure Device - Get Drive");
    cfg.changeTooltip = QStringLiteral("Click to change drive name");
    cfg.chosenDrive = [this] { return configuredDrive_; };
    // When the picker calls this, the configuration page is hidden and the picker becomes the
    // current, enabled page again.
    cfg.hideLaterPages = [this] { stack_->hide(configurationPage_); };
    cfg.next = [this](const QString& root) { showConfiguration(root); };
    cfg.exit = [this] {
        ctx_.main->Show();
        close();
    };
    // The picker is added first and the configuration page second, so the configuration page
    // counts as current whenever it is visible.
    stack_ = new PageStack(this);
    drivePage_ = new GetDrivePage(ctx_, cfg, this);
    stack_->add(drivePage_);
    buildConfigurationPage();
    // It is hidden before being added, so the stack starts with the picker current.
    configurationPage_->hide();
    stack_->add(configurationPage_);

    // Outside both pages, so it serves either.
    helpButton_ = new QPushButton(this);
    helpButton_->setObjectName(QStringLiteral("imhelp"));
    helpButton_->setIcon(QIcon(artHelpButton()));
    helpButton_->setIconSize(QSize(33, 37));
    helpButton_->setFlat(true);
    helpButton_->setGeometry(8, PageSize::kHeight + 16, 37, 41);
    helpButton_->setToolTip(QStringLiteral("Click for Help"));
    helpButton_->setAccessibleName(QStringLiteral("Click for Help"));
    connect(helpButton_, &QPushButton::clicked, this, [this] { ctx_.main->SHelp4(); });
}

void Form4::buildConfigurationPage()
{
    configurationPage_ = new QGroupBox(QStringLiteral("Configure Device - Configuration"), this);
    configurationPage_->setObjectName(QStringLiteral("Frame2"));
    // Takes the picker's geometry so it lies exactly over it. The picker must therefore exist
    // already, which the constructor's order ensures.
    configurationPage_->setGeometry(drivePage_->geometry());
    configurationPage_->setAutoFillBackground(true);  // it covers the Get Drive page

    auto* headingLabel = new QLabel(QStringLiteral("You can configure your drive settings here"), configurationPage_);
    headingLabel->setObjectName(QStringLiteral("Label5"));
    headingLabel->setGeometry(16, 30, 590, 22);
    QFont heading = headingLabel->font();
    heading.setBold(true);
    headingLabel->setFont(heading);

    auto* driveDetails = new QGroupBox(QStringLiteral("Drive Details"), configurationPage_);
    driveDetails->setObjectName(QStringLiteral("Frame6"));
    driveDetails->setGeometry(16, 60, 593, 170);
    auto detail = [driveDetails](const char* name, const QString& text, const QRect& r) {
        auto* l = new QLabel(text, driveDetails);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);  // the drive's name is outside data
        l->setGeometry(r);
        return l;
    };
    auto* drivePicture = detail("Image2", {}, QRect(16, 30, 48, 48));
    drivePicture->setPixmap(artDriveLarge(48));
    drivePicture->setAccessibleName(QStringLiteral("Drive"));
    nameLabel_ = detail("Label16", QStringLiteral("Name:"), QRect(80, 28, 495, 20));
    driveLabel_ = detail("Label15", QStringLiteral("Drive: "), QRect(80, 52, 495, 20));
    sizeLabel_ = detail("Label14", QStringLiteral("Size:"), QRect(80, 76, 495, 20));
    usageLabel_ = detail("Label19", QString(), QRect(16, 104, 560, 22));
    usageBar_ = new QProgressBar(driveDetails);
    usageBar_->setObjectName(QStringLiteral("p1"));
    usageBar_->setGeometry(16, 132, 560, 22);
    // A 0..1 range at 0 draws an empty bar until showConfiguration sets the real range.
    usageBar_->setRange(0, 1);
    usageBar_->setValue(0);
    usageBar_->setTextVisible(false);

    auto button = [this](const char* name, const QString& text, const QString& tip, const QRect& r) {
        return makeButton(configurationPage_, QLatin1String(name), text, tip, r);
    };
    auto* sysInfo =
        button("Command10", QStringLiteral("System Info"), QStringLiteral("View System Info"), QRect(16, 244, 100, 30));
    auto* format =
        button("Command5", QStringLiteral("Format"), QStringLiteral("Format this drive"), QRect(124, 244, 100, 30));
    auto* view = button("Command20", QStringLiteral("View Files"), QStringLiteral("View all files on this drive"),
                        QRect(232, 244, 100, 30));
    // Unplugging a stick that is still mounted leaves its file system marked dirty.
    auto* eject =
        button("cmdEject", QStringLiteral("Eject"),
               QStringLiteral("Eject this drive, so that it can be unplugged safely"), QRect(340, 244, 100, 30));
    // The Eject button passes configuredDrive_ to the ejector, and that value always ends in a
    // backslash.
    ejector_ = new DriveEjector(ctx_, this);
    auto* back = button("Command9", QStringLiteral("Back"), QStringLiteral("Go back"), QRect(336, 294, 85, 30));
    auto* exit = button("Command8", QStringLiteral("Exit"), QStringLiteral("Exit wizard"), QRect(428, 294, 85, 30));
    auto* finish = button("Command7", QStringLiteral("Finish"), QStringLiteral("Continue with the wizard's next step"),
                          QRect(520, 294, 85, 30));

    connect(sysInfo, &QPushButton::clicked, this, &Form4::StartSysInfo);
    // Format acts on the picker's current selection, not on configuredDrive_. FormatDrive
    // refreshes this page only when both name the same root.
    connect(format, &QPushButton::clicked, this, [this] { FormatDrive(drivePage_->selectedRoot()); });
    connect(view, &QPushButton::clicked, this, &Form4::viewFiles);
    connect(eject, &QPushButton::clicked, this, [this] { ejector_->eject(configuredDrive_); });
    // Back only hides this page; the stack then re-enables the picker as the current page.
    connect(back, &QPushButton::clicked, this, [this] { stack_->hide(configurationPage_); });
    connect(exit, &QPushButton::clicked, this, [this] {
        ctx_.main->Show();
        close();
    });
    connect(finish, &QPushButton::clicked, this, [this] {
        // The main link is read into a local before close(), so nothing of this window is read
        // after it closes.
        MainWindowLink* main = ctx_.main;
        close();
        main->Show();
    });
}

void Form4::showcontrol()
{
    drivePage_->showcontrol();
}

// Uses the picker's selected root, not configuredDrive_.
QString Form4::GetDriveSize()
{
    return drivePage_->drives().sizeOfDriveB(drivePage_->selectedRoot());
}

void Form4::showConfiguration(const QString& root)
{
    configuredDrive_ = root;
    // Shown before the checks; each failing check below hides it again, which leaves the picker
    // current.
    stack_->show(configurationPage_);
    // Example: "E:" becomes "E:\", and "E:\" stays as it is.
    if (!configuredDrive_.endsWith(QLatin1Char('\\')))
        configuredDrive_ += QLatin1Char('\\');

    Volumes& volumes = *ctx_.platform->volumes;
    Dialogs& dialogs = *ctx_.platform->dialogs;
    // A half-filled page would show another drive's figures: go back and say why instead.
    if (!probeWritable(volumes.toNative(configuredDrive_), QStringLiteral("Test.dat"), QByteArrayLiteral("Test\r\n"),
                       ctx_.platform->cursor)) {
        stack_->hide(configurationPage_);
        // Only this failure path has the picker test the drive again before the message appears.
        drivePage_->testDrive();
        dialogs.message(this,
                        QStringLiteral("Drive ") + configuredDrive_
                            + QStringLiteral(" could not be written to. Check the drive and its connection, then "
                                             "press Next again."),
                        QStringLiteral("Error"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
        return;
    }
    Volumes::SpaceCounts counts;
    // A drive whose space cannot be read stops here as well, with its own message.
    if (!volumes.spaceCounts(configuredDrive_, &counts)) {
        stack_->hide(configurationPage_);
        dialogs.message(this,
                        QStringLiteral("The size of drive ") + configuredDrive_
                            + QStringLiteral(" could not be read. Check the drive and its connection, then press "
                                             "Next again."),
                        QStringLiteral("Error"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
        return;
    }

    const Module2::Usage usage = drivePage_->drives().usage(configuredDrive_, configuredDrive_);
    // Maximum before value; a drive below half a megabyte gets an empty bar, never a busy one.
    if (usage.maximum > 0) {
        usageBar_->setMaximum(usage.maximum);
        // qBound keeps the value inside 0..maximum: a value of 700 with a maximum of 500 shows a
        // full bar.
        usageBar_->setValue(qBound(0, usage.value, usage.maximum));
    } else {
        usageBar_->setMaximum(1);
        usageBar_->setValue(0);
    }
    usageLabel_->setText(usage.caption);
    // This line names the picker's selection, while the probe and usage above used
    // configuredDrive_.
    driveLabel_->setText(QStringLiteral("Drive: ") + drivePage_->selectedRoot());
    // The name passes through shownText, so control and hidden formatting characters appear as
    // their code points.
    nameLabel_->setText(QStringLiteral("Name: ") + shownText(drivePage_->nameBoxText()));
    sizeLabel_->setText(QStringLiteral("Size: ") + GetDriveSize());
}

void Form4::closeEvent(QCloseEvent* event)
{
    // The format dialog belongs to this window and waits on the drive.
    if (formatting_) {
        // The close is ignored and this window stays open while the format dialog runs.
        event->ignore();
        return;
    }
    // Every accepted close shows the main window again, whether it comes from a button or the
    // title bar.
    ctx_.main->Show();
    event->accept();
}

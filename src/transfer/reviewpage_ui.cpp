/*
 * The review page (Frame4) shows the chosen drive and the files to copy, judges whether they fit
 * the free space of freeRoot, and counts files too large for the destination's file system. fill()
 * runs on arrival from the copy list and stores fit_, count_ and tooLarge_. The Copy button's
 * checkCopy() reads fit_ and count_ to refuse a copy with a message, and the copy callback runs
 * only when checkCopy() passes. The colour of the required-space label shows the fit: red when the
 * files do not fit, white when they do, kUnknown when the free space could not be read.
 */
#include "transfer/reviewpage_ui.h"

#include "app/pagecontrols_ui.h"
#include "app/showntext.h"

#include "controls/artwork_ui.h"
#include "app/pagesize.h"
#include "transfer/listsummary.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/volumes.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

const QColor ReviewPage::kRed = QColor(255, 0, 0);
const QColor ReviewPage::kWhite = QColor(255, 255, 255);

namespace {
// Neither red nor white: the fit was not computed.
const QColor kUnknown(255, 200, 80);
const QColor kPanel(16, 36, 84);
// The text colour of the too-large notice.
const QColor kWarning(160, 0, 0);

// The notice of files the destination's file system cannot hold; empty when there are none.
QString tooLargeText(int n, uint64_t largest, const QString& fileSystem)
{
    if (n <= 0)
        return {};
    // For example, largest = 4294967295 gives 4294967296 >> 30 = 4, so the limit reads "4 GB".
    const QString limit = QString::number((largest + 1) >> 30) + QStringLiteral(" GB");
    return n == 1
               ? QStringLiteral("1 file is %1 or larger: a %2 drive cannot hold it, so it will not be copied.")
                     .arg(limit, fileSystem)
               : QStringLiteral("%1 files are %2 or larger: a %3 drive cannot hold them, so they will not be copied.")
                     .arg(QString::number(n), limit, fileSystem);
}

void setTextColour(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    // QLabel draws its text in the WindowText role, so this changes only the label's text colour.
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}
}  // namespace

// Children are laid out at fixed positions inside one group box; each button's slot checks its
// config callback before calling it.
ReviewPage::ReviewPage(const AppContext& context, Config config, QWidget* window)
    : QFrame(window), ctx_(context), config_(std::move(config)), window_(window),
      drives_(*context.platform->volumes, *context.platform->dialogs)
{
    setObjectName(QStringLiteral("Frame4"));
    setAutoFillBackground(true);
    resize(PageSize::kWidth, PageSize::kHeight);
    box_ = new QGroupBox(config_.caption, this);
    box_->setGeometry(0, 0, PageSize::kWidth, PageSize::kHeight);

    auto* headingLabel = new QLabel(config_.heading, box_);
    headingLabel->setObjectName(QStringLiteral("Label12"));
    headingLabel->setGeometry(16, 22, 540, 30);
    headingLabel->setWordWrap(true);
    QFont bold = headingLabel->font();
    bold.setBold(true);
    headingLabel->setFont(bold);

    // Each details panel gets a dark background with white titles and a 48-pixel picture at its
    // left.
    auto group = [this](const char* name, const QString& title, const QRect& r, const QPixmap& picture) {
        auto* g = new QGroupBox(title, box_);
        g->setObjectName(QLatin1String(name));
        g->setGeometry(r);
        // The dark panel the white fit colour is read against.
        g->setAutoFillBackground(true);
        QPalette p = g->palette();
        p.setColor(QPalette::Window, kPanel);
        p.setColor(QPalette::WindowText, kWhite);
        g->setPalette(p);
        auto* pic = new QLabel(g);
        pic->setPixmap(picture);
        pic->setGeometry(10, 26, 48, 48);
        pic->setAccessibleName(title);
        return g;
    };
    QGroupBox* driveDetails =
        group("Frame6", QStringLiteral("Drive Details"), QRect(16, 56, 593, 92), artReviewDrive(48));
    QGroupBox* fileDetails =
        group("Frame5", QStringLiteral("Files to Copy Details"), QRect(16, 154, 593, 130), artReviewFiles(48));

    auto label = [](QGroupBox* g, const char* name, const QString& text, int y) {
        auto* l = new QLabel(text, g);
        l->setObjectName(QLatin1String(name));
        // Plain text, so drive names and file names are never read as markup.
        l->setTextFormat(Qt::PlainText);
        l->setGeometry(70, y, 513, 20);
        setTextColour(l, kWhite);
        return l;
    };
    nameLabel_ = label(driveDetails, "Label16", QStringLiteral("Name:"), 20);
    driveLabel_ = label(driveDetails, "Label15", QStringLiteral("Drive: "), 42);
    sizeLabel_ = label(driveDetails, "Label14", QStringLiteral("Size:"), 64);
    destinationLabel_ = label(fileDetails, "Label18", QStringLiteral("Destination: "), 20);
    countLabel_ = label(fileDetails, "Label17", QStringLiteral("Number of files:"), 44);
    availableLabel_ = label(fileDetails, "Label13", QStringLiteral("Avaliable Space:"), 68);
    requiredLabel_ = label(fileDetails, "Label10", QStringLiteral("Drive Space Required:"), 92);
    QFont requiredFont = requiredLabel_->font();
    requiredFont.setBold(true);
    requiredLabel_->setFont(requiredFont);

    tooLargeLabel_ = new QLabel(box_);
    tooLargeLabel_->setObjectName(QStringLiteral("LabelTooLarge"));
    tooLargeLabel_->setTextFormat(Qt::PlainText);
    tooLargeLabel_->setWordWrap(true);
    tooLargeLabel_->setGeometry(16, 286, 312, 44);
    setTextColour(tooLargeLabel_, kWarning);
    // The notice stays hidden until fill() finds a file that is too large.
    tooLargeLabel_->hide();

    auto nav = [this](const char* name, const QString& text, const QString& tip, int x) {
        return makeButton(box_, QLatin1String(name), text, tip, QRect(x, 294, 85, 30));
    };
    auto* backButton = nav("Command24", QStringLiteral("Back"), QStringLiteral("Go back"), 336);
    auto* exitButton = nav("Command22", QStringLiteral("Exit"), QStringLiteral("Exit this wizard"), 428);
    auto* copyButton = nav("Command23", config_.copyCaption, config_.copyTooltip, 520);
    connect(backButton, &QPushButton::clicked, this, [this] {
        if (config_.back)
            config_.back();
    });
    connect(exitButton, &QPushButton::clicked, this, [this] {
        if (config_.exit)
            config_.exit();
    });
    connect(copyButton, &QPushButton::clicked, this, [this] {
        if (checkCopy() && config_.copy)
            config_.copy();
    });
}

QString ReviewPage::title() const
{
    return box_->title();
}

QColor ReviewPage::fitColour() const
{
    // Reads back the colour fill() set: kRed, kWhite or kUnknown.
    return requiredLabel_->palette().color(QPalette::WindowText);
}

bool ReviewPage::fill(const Facts& f)
{
    Dialogs& dialogs = *ctx_.platform->dialogs;
    // With no files, the page is not shown; the caller gets false after the message.
    if (f.count <= 0) {
        dialogs.message(
            window_,
            QStringLiteral("You do not have any files! Please add some! If you need help click on the question mark."),
            QStringLiteral("Copy Error!"), Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
        return false;
    }
    FixedBytes free = 0;
    uint64_t clusterBytes = 0;
    QString required = f.listSizeText;
    // The fit is reset on every fill(), so a free-space read that fails leaves Unknown rather than
    // an earlier result.
    fit_ = Fit::Unknown;
    if (drives_.DriveFreeBytes(f.freeRoot, &free, &clusterBytes)) {
        // The drive gives every file whole clusters: 700 files of 1 KB take 700 clusters.
        const FixedBytes needed =
            spaceNeeded(f.files, clusterBytes, ctx_.platform->formatter->currentFileSystem(f.freeRoot));
        // Only strictly more than the free space is too big; an exact match fits.
        fit_ = needed > free ? Fit::TooBig : Fit::Fits;
        // When the free space is known, the required text shows the cluster-rounded space instead
        // of the list's own size text.
        required = listSummary(f.count, needed).sizeText;
    }
    setTextColour(requiredLabel_, fit_ == Fit::TooBig ? kRed : fit_ == Fit::Fits ? kWhite : kUnknown);
    count_ = f.count;
    QString fileSystem;
    const uint64_t largest = ctx_.platform->volumes->largestFile(f.freeRoot, &fileSystem);
    // A largest of 0 counts no file as too large; otherwise only files strictly larger than
    // largest count.
    tooLarge_ = largest == 0 ? 0 : int(std::count_if(f.files.cbegin(), f.files.cend(), [&](const FileToPlace& file) {
        return uint64_t(file.size) > largest;
    }));

    requiredLabel_->setText(QStringLiteral("Drive Space Required: ") + required);
    driveLabel_->setText(QStringLiteral("Drive: ") + f.driveRoot);
    nameLabel_->setText(QStringLiteral("Name: ") + shownText(f.driveName));
    sizeLabel_->setText(QStringLiteral("Size: ") + drives_.sizeOfDrive(f.chosenDrive));
    availableLabel_->setText(QStringLiteral("Avaliable Space: ")
                             + (fitKnown() ? drives_.spaceLeftOn(f.freeRoot) : QStringLiteral("cannot be read")));
    destinationLabel_->setText(f.destinationLine);
    countLabel_->setText(QStringLiteral("Number of files to copy: ") + QString::number(f.count));
    tooLargeLabel_->setText(tooLargeText(tooLarge_, largest, fileSystem));
    tooLargeLabel_->setVisible(tooLarge_ > 0);
    return true;
}

bool ReviewPage::checkCopy()
{
    Dialogs& dialogs = *ctx_.platform->dialogs;
    const auto refuse = [&](const QString& text) {
        dialogs.message(window_, text, QStringLiteral("Copy Error!"), Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
        return false;
    };
    // The space check comes first, then the file count, and then a fit that is unknown.
    if (fit_ == Fit::TooBig)
        return refuse(QStringLiteral("You do not have enough disk space! Please check files!"));
    if (count_ <= 0)
        return refuse(QStringLiteral("You do not have any files! Please go back and add some!"));
    if (fit_ == Fit::Unknown)
        return refuse(QStringLiteral("The free space of the drive could not be read, so the wizard cannot tell "
                                     "whether your files fit! Please check the drive and go back to try again."));
    return true;
}

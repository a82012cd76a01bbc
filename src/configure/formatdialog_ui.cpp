/*
 * A modal dialog that formats one drive root. The constructor lists every formattable file system
 * and disables those the platform formatter cannot make, noting why. It preselects the drive's
 * current file system when that one is available and fills the label box with the current label in
 * shown form. checkLabel runs on each file system or label change and enables Start only when the
 * chosen system's rules accept the label. start asks for confirmation, disables the controls, runs
 * the formatter and reports the outcome. reject is ignored while a format is under way.
 */
#include "configure/formatdialog_ui.h"

#include "app/showntext.h"

#include "devices/module2.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/fsrules.h"
#include "platform/platform.h"
#include "platform/volumes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

FormatDialog::FormatDialog(const AppContext& context, const QString& root, QWidget* owner)
    : QDialog(owner), ctx_(context), root_(root)
{
    setObjectName(QStringLiteral("FormatDialog"));
    setWindowTitle(QStringLiteral("Format ") + root_);
    setModal(true);
    setMinimumWidth(460);

    Platform& p = *ctx_.platform;
    // This local Module2 supplies the capacity text and the drive's current label during
    // construction.
    Module2 drives(*p.volumes, *p.dialogs);

    auto* form = new QFormLayout;
    capacity_ = new QLabel(drives.sizeOfDriveB(root_), this);
    capacity_->setObjectName(QStringLiteral("capacity"));
    form->addRow(QStringLiteral("Capacity:"), capacity_);

    fileSystem_ = new QComboBox(this);
    fileSystem_->setObjectName(QStringLiteral("fileSystem"));
    // A combo box's default model is a QStandardItemModel, which lets single entries be disabled
    // and given their own tooltip.
    auto* model = qobject_cast<QStandardItemModel*>(fileSystem_->model());
    QStringList missing;
    int firstAvailable = -1;
    for (const QString& type : formattableFileSystems()) {
        const FsRules* rules = fsRules(type);
        // Shows the rules' display name when the type has rules, otherwise the type itself. The
        // type is kept as item data for chosenFileSystem.
        fileSystem_->addItem(rules ? rules->displayName : type, type);
        QString why;
        if (!p.formatter->canFormat(type, &why)) {
            // The item just added is the last one, at count() - 1.
            QStandardItem* item = model->item(fileSystem_->count() - 1);
            item->setEnabled(false);
            item->setToolTip(why);
            missing << fileSystem_->itemText(fileSystem_->count() - 1) + QStringLiteral(": ") + why;
        } else if (firstAvailable < 0) {
            firstAvailable = fileSystem_->count() - 1;
        }
    }
    // The file system the drive holds now, when this computer can make it again.
    const int current = fileSystem_->findData(p.formatter->currentFileSystem(root_));
    // findData gives -1 for a type not in the list. That case and a disabled entry both fall back
    // to firstAvailable; when that is -1, nothing is selected.
    const bool currentAvailable = current >= 0 && model->item(current)->isEnabled();
    fileSystem_->setCurrentIndex(currentAvailable ? current : firstAvailable);
    form->addRow(QStringLiteral("File system:"), fileSystem_);
    fsNote_ = new QLabel(missing.join(QLatin1Char('\n')), this);
    fsNote_->setObjectName(QStringLiteral("fsNote"));
    fsNote_->setWordWrap(true);
    // The note is drawn greyed and stays hidden when every file system can be made.
    fsNote_->setEnabled(false);
    fsNote_->setVisible(!missing.isEmpty());
    form->addRow(QString(), fsNote_);

    labelBefore_ = drives.GetDriveName(root_);
    labelEdit_ = new QLineEdit(shownText(labelBefore_), this);
    labelEdit_->setObjectName(QStringLiteral("volumeLabel"));
    form->addRow(QStringLiteral("Volume label:"), labelEdit_);
    labelNote_ = new QLabel(this);
    labelNote_->setTextFormat(Qt::PlainText);  // reasons may quote a label
    labelNote_->setObjectName(QStringLiteral("labelNote"));
    labelNote_->setWordWrap(true);
    // Room for a two-line reason, so the dialog does not jump while the person types.
    labelNote_->setMinimumHeight(2 * labelNote_->fontMetrics().lineSpacing() + 2);
    labelNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->addRow(QString(), labelNote_);

    quick_ = new QCheckBox(QStringLiteral("Quick format (skip erasing every block)"), this);
    quick_->setObjectName(QStringLiteral("quickFormat"));
    quick_->setChecked(true);
    form->addRow(QString(), quick_);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    status_ = new QLabel(this);
    status_->setTextFormat(Qt::PlainText);  // reasons may quote a label
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);

    startButton_ = new QPushButton(QStringLiteral("Start"), this);
    startButton_->setObjectName(QStringLiteral("startButton"));
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startButton_);
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addLayout(buttons);

    // With no selectable file system, the status line says so before anything is tried.
    if (firstAvailable < 0)
        status_->setText(QStringLiteral("No file system can be made on this computer."));
    connect(fileSystem_, &QComboBox::currentIndexChanged, this, &FormatDialog::checkLabel);
    connect(labelEdit_, &QLineEdit::textChanged, this, &FormatDialog::checkLabel);
    connect(startButton_, &QPushButton::clicked, this, &FormatDialog::start);
    connect(closeButton_, &QPushButton::clicked, this, &FormatDialog::reject);
    // Runs once here so that Start and the note match the first selection before any change signal
    // fires.
    checkLabel();
}

QString FormatDialog::chosenFileSystem() const
{
    // With no selection, the type is empty.
    return fileSystem_->currentIndex() < 0 ? QString() : fileSystem_->currentData().toString();
}

QString FormatDialog::chosenLabel() const
{
    return nameFromShownText(labelEdit_->text(), labelBefore_);
}

void FormatDialog::checkLabel()
{
    const FsRules* rules = fsRules(chosenFileSystem());
    QString why;
    // With no rules for the chosen type, the label counts as not fitting and why stays empty.
    labelFits_ = rules && rules->checkLabel(chosenLabel(), &why);
    labelNote_->setText(labelFits_ ? QString() : why);
    // Start needs both a fitting label and no format under way.
    startButton_->setEnabled(labelFits_ && !busy_);
}

void FormatDialog::start()
{
    // Repeats the button's conditions, because start can also be called directly.
    if (busy_ || !labelFits_)
        return;
    Platform& p = *ctx_.platform;
    const QString title = QStringLiteral("Format ") + root_;
    if (p.dialogs->message(this,
                           QStringLiteral("Every file on drive ") + root_
                               + QStringLiteral(" will be erased. Format the drive now?"),
                           title, Dialogs::Icon::Question, Dialogs::Buttons::YesNo)
        != Dialogs::Answer::Yes)
        return;

    Formatter::Options options;
    options.fileSystem = chosenFileSystem();
    options.label = chosenLabel();
    options.quick = quick_->isChecked();

    busy_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{fileSystem_, labelEdit_, quick_, startButton_, closeButton_})
        w->setEnabled(false);
    // The tools tell no progress: a moving bar shows the work goes on.
    progress_->setRange(0, 0);
    status_->setText(QStringLiteral("Formatting drive ") + root_ + QStringLiteral(" ..."));
    p.cursor->setPointer(Cursor::Hourglass);

    QString why;
    // ok and why come from this single call; everything below runs only after it returns.
    const bool ok = p.formatter->format(root_, options, &why);
    p.cursor->setPointer(Cursor::Default);
    busy_ = false;
    // Start is left out here; checkLabel re-enables it only if the label still fits.
    for (QWidget* w : std::initializer_list<QWidget*>{fileSystem_, labelEdit_, quick_, closeButton_})
        w->setEnabled(true);
    checkLabel();
    progress_->setRange(0, 1);
    // The bar ends full on success and empty on failure.
    progress_->setValue(ok ? 1 : 0);
    if (ok) {
        formatted_ = true;
        // The capacity is read again through a fresh Module2 once the drive has been formatted.
        capacity_->setText(Module2(*p.volumes, *p.dialogs).sizeOfDriveB(root_));
        status_->setText(QStringLiteral("Drive ") + root_ + QStringLiteral(" has been formatted."));
        p.dialogs->message(this, QStringLiteral("Drive ") + root_ + QStringLiteral(" has been formatted."), title,
                           Dialogs::Icon::Information, Dialogs::Buttons::Ok);
    } else {
        status_->setText(QStringLiteral("Drive ") + root_ + QStringLiteral(" could not be formatted: ") + why);
        p.dialogs->message(this, QStringLiteral("Drive ") + root_ + QStringLiteral(" could not be formatted: ") + why,
                           title, Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
    }
}

void FormatDialog::reject()
{
    // A format half done must not lose its window: the outcome still has to be told.
    if (busy_)
        return;
    QDialog::reject();
}

/*
 * Builds and drives the copy list page: the constructor lays out the group box, a list view over a
 * CopyListModel, the four list buttons, the summary and usage displays and the navigation buttons,
 * and wires each button to a slot or a Config callback. Add File and Add from folder both end in
 * an add that first reads the drive on a thread of its own through askDrive. It then feeds the
 * model in slices through addInSlices while an InputHold and a busy pointer are in force, and
 * shows any refusals only after both are released. Each add guards itself with a QPointer, because
 * letting events run may delete the page; a false return tells callers to touch nothing more.
 */
#include "transfer/copylistpage_ui.h"

#include "platform/busypointer.h"
#include "platform/inputhold.h"
#include "app/pagecontrols_ui.h"

#include "controls/artwork_ui.h"
#include "app/pagesize.h"
#include "transfer/addrefusals.h"
#include "transfer/filelisting.h"
#include "platform/dialogs.h"
#include "platform/letterpath.h"
#include "platform/platform.h"
#include "platform/volumes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Longest stretch an add goes without letting events run; with the pass of events
// after it, still well under a frame.
constexpr qint64 kSliceMs = 5;
}  // namespace

CopyListPage::CopyListPage(const AppContext& context, Config config, QWidget* window)
    : QFrame(window), ctx_(context), config_(std::move(config)), window_(window)
{
    setObjectName(QStringLiteral("Frame3"));
    // Opaque: a page never shows the one it covers through it.
    setAutoFillBackground(true);
    resize(PageSize::kWidth, PageSize::kHeight);
    box_ = new QGroupBox(config_.caption, this);
    box_->setGeometry(0, 0, PageSize::kWidth, PageSize::kHeight);
    model_ = new CopyListModel(this);

    heading_ = new QLabel(config_.heading, box_);
    heading_->setObjectName(QStringLiteral("Label9"));
    heading_->setWordWrap(true);
    heading_->setGeometry(16, 22, 540, 38);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);

    auto* caption = new QLabel(QStringLiteral("Copy List"), box_);
    caption->setObjectName(QStringLiteral("Label11"));
    caption->setGeometry(16, 62, 200, 18);

    copyList_ = new QListView(box_);
    copyList_->setObjectName(QStringLiteral("List1"));
    copyList_->setModel(model_);
    // The model's current row and List1's are one: the user's pick goes in, a run's comes out.
    connect(copyList_->selectionModel(), &QItemSelectionModel::currentRowChanged, model_,
            [this](const QModelIndex& current) { model_->setCurrentRow(current.row()); });
    // The view's index is set only when it differs from the model's row. The view's own change
    // comes back through the connection above, and setCurrentRow returns on an unchanged row, so
    // the two never bounce a change back and forth.
    connect(model_, &CopyListModel::currentRowChanged, copyList_, [this](int row) {
        if (copyList_->currentIndex().row() != row)
            copyList_->setCurrentIndex(model_->index(row, 0));
    });
    copyList_->setGeometry(16, 80, 420, 168);
    copyList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Measuring thousands of entries at once would hold the window still; in batches
    // events run between them.
    copyList_->setLayoutMode(QListView::Batched);
    copyList_->setMouseTracking(true);
    // eventFilter gets the viewport's events: mouse moves refresh the tooltip, and drags and drops
    // over the list are taken there.
    copyList_->viewport()->installEventFilter(this);
    copyList_->setAccessibleName(QStringLiteral("Copy List"));
    copyList_->setAcceptDrops(true);
    // Dropped files and folders are accepted, but no entry can be dragged out of the list.
    copyList_->setDragDropMode(QAbstractItemView::DropOnly);

    // The four list buttons share x 448 and a 161 by 30 size, stacked 34 pixels apart from y 80.
    auto button = [this](const char* name, const QString& text, const QString& tip, const QPixmap& icon, int y) {
        auto* b = new QPushButton(QIcon(icon), text, box_);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setGeometry(448, y, 161, 30);
        return b;
    };
    auto* addFileButton =
        button("Command16", config_.addCaption,
               QStringLiteral("Click to add files to copy list. You may add multiple files from the same folder."),
               artAddFileIcon(16), 80);
    auto* eraseFileButton = button("Command17", QStringLiteral("Erase File"),
                                   QStringLiteral("Remove selected file on list"), artRemoveIcon(16), 114);
    auto* clearListButton = button("Command18", QStringLiteral("Clear List"),
                                   QStringLiteral("Remove all files from copy list."), artClearIcon(16), 148);
    auto* addFolderButton = button("Command19", QStringLiteral("Add from folder"),
                                   QStringLiteral("Add all files from a specific folder."), artAddFolderIcon(16), 182);

    summaryLabel_ = new QLabel(box_);
    summaryLabel_->setObjectName(QStringLiteral("Label20"));
    summaryLabel_->setGeometry(16, 252, 420, 20);
    summaryLabel_->setFont(bold);

    usageBar_ = new QProgressBar(box_);
    usageBar_->setObjectName(QStringLiteral("p1"));
    usageBar_->setGeometry(16, 276, 310, 14);
    // A 0..1 range at value 0 shows an empty bar until setUsage first fills it.
    usageBar_->setMinimum(0);
    usageBar_->setMaximum(1);
    usageBar_->setValue(0);
    usageBar_->setTextVisible(false);
    usageLabel_ = new QLabel(box_);
    usageLabel_->setObjectName(QStringLiteral("Label19"));
    usageLabel_->setGeometry(16, 292, 316, 36);
    usageLabel_->setWordWrap(true);

    auto nav = [this](const char* name, const QString& text, const QString& tip, int x) {
        return makeButton(box_, QLatin1String(name), text, tip, QRect(x, 294, 85, 30));
    };
    auto* backButton = nav("Command12", QStringLiteral("Back"), QStringLiteral("Go back"), 336);
    auto* exitButton = nav("Command15", QStringLiteral("Exit"), QStringLiteral("Exit this wizard"), 428);
    auto* nextButton = nav("Command13", QStringLiteral("Next"), QStringLiteral("Continue wizard's next step"), 520);

    connect(addFileButton, &QPushButton::clicked, this, &CopyListPage::AddFile);
    connect(eraseFileButton, &QPushButton::clicked, this, &CopyListPage::EraseFile);
    connect(clearListButton, &QPushButton::clicked, this, &CopyListPage::ClearList);
    connect(addFolderButton, &QPushButton::clicked, this, &CopyListPage::AddFromFolder);
    // A Config callback may be unset; its button then does nothing.
    connect(backButton, &QPushButton::clicked, this, [this] {
        if (config_.back)
            config_.back();
    });
    connect(nextButton, &QPushButton::clicked, this, [this] {
        if (config_.next)
            config_.next();
    });
    connect(exitButton, &QPushButton::clicked, this, [this] {
        if (config_.exit)
            config_.exit();
    });
    // A click can change the selection without a further mouse move, so the tooltip is refreshed
    // here too.
    connect(copyList_, &QListView::clicked, this, &CopyListPage::updateTooltip);
    showModel();
}

void CopyListPage::showModel()
{
    // Label20 stays blank until the model first emits summaryChanged, from clear() or
    // updateSummary().
    connect(model_, &CopyListModel::summaryChanged, summaryLabel_, &QLabel::setText);
}

bool CopyListPage::addInSlices(qsizetype count, const std::function<void(qsizetype)>& addOne)
{
    const QPointer<CopyListPage> self(this);
    QElapsedTimer slice;
    slice.start();
    for (qsizetype i = 0; i < count; ++i) {
        addOne(i);
        // Events run only once a slice has lasted 5 ms and items remain. For example, with three
        // adds of 6 ms each, events run after the first and second but not after the last, so an
        // add that fits in one slice never lets events run.
        if (slice.elapsed() >= kSliceMs && i + 1 < count) {
            QCoreApplication::processEvents();
            // A slot run by processEvents may delete the page. The model is its child and goes
            // with it, so nothing may be touched after this.
            if (!self)
                return false;
            slice.restart();
        }
    }
    return true;
}

QString CopyListPage::title() const
{
    return box_->title();
}

int CopyListPage::count() const
{
    return model_->count();
}

QString CopyListPage::entry(int i) const
{
    // An out-of-range index gives an empty string rather than reaching QList::at.
    return i >= 0 && i < model_->count() ? model_->at(i).letter : QString();
}

QString CopyListPage::entryNative(int i) const
{
    return i >= 0 && i < model_->count() ? model_->at(i).native : QString();
}

void CopyListPage::resetList()
{
    // clear() also drops the current row and sends the summary "No files" to Label20.
    model_->clear();
}

void CopyListPage::tellRefused(const AddRefusals& refused)
{
    // One box per kind of refusal, in the order messages() gives; when nothing was refused, no box
    // is shown.
    for (const QString& text : refused.messages())
        ctx_.platform->dialogs->message(window_, text, QStringLiteral("Error"), Dialogs::Icon::Exclamation,
                                        Dialogs::Buttons::Ok);
}

void CopyListPage::AddFile()
{
    QString initial;
    // Without keepPreviousChoice, the dialog always opens with an empty initial path.
    if (config_.keepPreviousChoice) {
        initial = previousChoice_;
        if (initial.isEmpty() && config_.firstDialogFolder) {
            const QString root = config_.firstDialogFolder();
            if (!root.isEmpty())
                initial = ctx_.platform->volumes->toNative(root);
        }
    }
    const QStringList files = ctx_.platform->dialogs->openFiles(
        window_, QStringLiteral("Add files - You may select several files from the same folder."), initial,
        QStringLiteral("All Files (*.*)|*.*"));
    // A cancelled dialog leaves the previous choice as it was.
    if (config_.keepPreviousChoice && !files.isEmpty())
        previousChoice_ = files.first();
    // A cancelled dialog gives an empty list, which addFiles still handles: nothing is read or
    // added, but the summary is brought up to date.
    addFiles(files);
}

DriveWait CopyListPage::waitOn(const QString& native) const
{
    Volumes& volumes = *ctx_.platform->volumes;
    // The wait is tied to the removable drive on which the file's letter form lies.
    return {driveBound::kQuery, ctx_.platform->cursor, volumes.removableRootOf(volumes.toLetter(native))};
}

DriveWait CopyListPage::addWait(const QString& native) const
{
    // Reading thousands of files lets events run after a slice's worth, not a few frames,
    // and the add's own busy pointer covers the read.
    DriveWait wait = waitOn(native);
    // This is the same span as kSliceMs, so waiting on the drive and adding to the model let
    // events run at the same pace.
    wait.atOnce = driveBound::Span(kSliceMs);
    wait.cursor = nullptr;
    return wait;
}

bool CopyListPage::addFiles(const QStringList& files)
{
    const QPointer<CopyListPage> self(this);
    AddRefusals refused;
    {
        // Many files take a while: the window keeps painting meanwhile, input held off.
        InputHold hold;
        BusyPointer busy(ctx_.platform->cursor, BusyPointer::kAfterMs);
        // Read on a thread of its own: a drive that stops answering adds nothing, as an
        // unreadable file adds nothing.
        const auto read = [files](const DriveAnswered& answered) {
            QFileInfoList infos;
            for (const QString& f : files) {
                infos << QFileInfo(f);
                infos.last().isFile();  // read now, and kept with it
                infos.last().size();
                // answered() is called once per file read, as each read finishes, not once at the
                // end.
                answered();
            }
            return infos;
        };
        const QFileInfoList infos =
            files.isEmpty() ? QFileInfoList()
                            : askDrive<QFileInfoList>(addWait(files.first()), read).value_or(QFileInfoList());
        if (!self)
            return false;
        Volumes& volumes = *ctx_.platform->volumes;
        // infos and files line up index by index, because the read appends exactly one QFileInfo
        // per file, in order.
        const bool stayed = addInSlices(infos.size(), [&](qsizetype i) {
            refused.note(model_->add(infos.at(i), files.at(i), volumes), files.at(i));
        });
        if (!stayed)
            return false;
        // The summary is refreshed once for the whole add and inside the held scope, so it is
        // shown before any refusal box.
        ShowListSummary();
    }
    // The boxes come after the hold and the busy pointer have ended, so the user can answer them.
    tellRefused(refused);
    return true;
}

void CopyListPage::EraseFile()
{
    // The list allows single selection only, so at most one row can be selected.
    const QModelIndexList selected = copyList_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        ctx_.platform->dialogs->message(window_, QStringLiteral("Please select a file!"),
                                        QStringLiteral("Delete file from list - Error!"), Dialogs::Icon::Critical,
                                        Dialogs::Buttons::Ok);
        return;
    }
    model_->erase(selected.first().row());
    copyList_->clearSelection();
    // Clearing the current index passes row -1 to the model through the connection, so no row
    // stays current and the next Erase File asks for a pick.
    copyList_->setCurrentIndex({});
}

void CopyListPage::ClearList()
{
    const auto answer =
        ctx_.platform->dialogs->message(window_, QStringLiteral("Remove all added files from list?"),
                                        QStringLiteral("Question"), Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
    // Any answer but Yes keeps the list.
    if (answer != Dialogs::Answer::Yes)
        return;
    resetList();
}

void CopyListPage::AddFromFolder()
{
    const QString folder =
        ctx_.platform->dialogs->browseFolder(window_, QStringLiteral("Select the folder to get files from"), QString());
    // An empty folder name means the dialog was cancelled.
    if (folder.isEmpty())
        return;
    addFolder(folder);
}

bool CopyListPage::addFolder(const QString& folder)
{
    Volumes& volumes = *ctx_.platform->volumes;
    const QString letterFolder = volumes.toLetter(folder);
    if (letterFolder.isEmpty()) {
        ctx_.platform->dialogs->message(
            window_,
            QStringLiteral(
                "This folder cannot be used because its name holds a backslash (\\)! Please select another folder."),
            QStringLiteral("Error"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
        // True here means only that the page is still there; nothing was added.
        return true;
    }
    const QPointer<CopyListPage> self(this);
    AddRefusals refused;
    {
        // A folder of tens of thousands of files takes a while: the window keeps painting
        // and its timers keep ticking meanwhile, with input held off.
        InputHold hold;
        BusyPointer busy(ctx_.platform->cursor, BusyPointer::kAfterMs);
        // Carries the result back from the reading thread. listed is false when the folder could
        // not be listed, and unreadable holds the names that are not valid text.
        struct Listing {
            bool listed = false;
            QList<ListedFile> files;
            QStringList unreadable;
        };
        const std::optional<Listing> listing =
            askDrive<Listing>(addWait(folder), [folder](const DriveAnswered& answered) {
                Listing l;
                l.listed = listOrdinaryFiles(folder, &l.files, answered, &l.unreadable);
                return l;
            });
        if (!self)
            return false;
        // A drive that did not answer, or a folder that could not be listed, ends the add silently
        // with nothing added.
        if (!listing || !listing->listed)
            return true;
        for (const QString& native : listing->unreadable)
            refused.unreadable << LetterPath::join(letterFolder, QFileInfo(native).fileName());
        // For example, "/media/stick" becomes "/media/stick/" before each name is appended, while
        // a folder already ending in '/', such as "/", keeps its single slash.
        const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        const QList<ListedFile>& files = listing->files;
        const bool stayed = addInSlices(files.size(), [&](qsizetype i) {
            // The size comes from the listing, so no file is read a second time.
            const CopyListModel::AddResult added = model_->add(base + files.at(i).name, files.at(i).size, volumes);
            // Only refusals are noted; the added files need no word.
            if (added.outcome != CopyListModel::AddOutcome::Added)
                refused.note(added, LetterPath::join(letterFolder, files.at(i).name));
        });
        if (!stayed)
            return false;
        // Unlike addFiles, an empty folder leaves the summary as it was.
        if (!files.isEmpty())
            ShowListSummary();
    }
    tellRefused(refused);
    return true;
}

void CopyListPage::ShowListSummary()
{
    model_->updateSummary();
}

void CopyListPage::setUsage(const Module2::Usage& usage)
{
    // A maximum of 0 would turn the bar into a busy indicator.
    const int maximum = usage.maximum > 0 ? usage.maximum : 1;
    usageBar_->setMaximum(maximum);
    // For example, a maximum of 100 with a value of 150 shows 100, and a value of -5 shows 0; a
    // maximum of 0 shows a 0..1 bar at 0.
    usageBar_->setValue(usage.maximum > 0 ? qBound(0, usage.value, maximum) : 0);
    usageLabel_->setText(usage.caption);
}

void CopyListPage::updateTooltip()
{
    const QModelIndexList selected = copyList_->selectionModel()->selectedRows();
    // The text is the row's display text, the entry's letter form as shownText gives it, or empty
    // when no row is selected.
    const QString shown = selected.isEmpty() ? QString() : selected.first().data().toString();
    copyList_->setToolTip(plainToolTip(QStringLiteral("Selected file: ") + shown));
}

/*
 * Shows a folder path as a flat list that looks like a tree: the drive root, each ancestor, the
 * open folder and its subfolders, each item carrying its letter path and depth in item data roles.
 * setPath checks the folder on the drive thread and then calls rebuild, which lists the subfolders
 * the same way. Clicks and arrow keys only move the highlight and emit Click. A double click or
 * Return goes through setPath.
 */
#include "controls/folderlist_ui.h"

#include "app/pagecontrols_ui.h"
#include "app/showntext.h"
#include "controls/artwork_ui.h"
#include "platform/volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {
constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentPixels = 14;

// Shifts icon and name right by the folder's depth, as a tree would.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the drawing rectangle moves, so depth 2 starts the icon 28 pixels (2 × 14) from the
    // left edge.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(index.data(kDepthRole).toInt() * kIndentPixels, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The hint is widened by the same indent so that deep names are not clipped and the scroll
        // width includes the indent.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(index.data(kDepthRole).toInt() * kIndentPixels, 0);
    }
};

// The subfolders a list may show, sorted as shown; links and mounts are left to the caller.
QStringList subfolderNames(const QString& native, const DriveAnswered& answered)
{
    const QDir dir(native);
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        // Called once per entry so the drive wait sees the listing still making progress.
        answered();
        // A name that is not valid text cannot be opened by it (it shows with U+FFFD).
        if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('\\'))
            || (name.contains(QChar::ReplacementCharacter) && !QFileInfo(dir.filePath(name)).isDir()))
            continue;
        names << name;
    }
    // Names are sorted without regard to case first, and ties fall back to a case-sensitive
    // compare, so the order is total: "Music" sorts before "music" because 'M' < 'm'.
    std::sort(names.begin(), names.end(), [](const QString& x, const QString& y) {
        const int c = x.compare(y, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : x < y;
    });
    return names;
}
}  // namespace

FolderList::FolderList(Volumes& volumes, QWidget* parent, Cursor* cursor)
    : QListWidget(parent), volumes_(volumes), cursor_(cursor)
{
    setObjectName(QStringLiteral("Dir1"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setAccessibleName(QStringLiteral("Folders"));
    setItemDelegate(new IndentDelegate(this));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        setCurrentItem(item);
        emit Click();
    });
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { setPath(item->data(kPathRole).toString()); });
}

bool FolderList::setPath(const QString& letterPath)
{
    const LetterPath wanted(letterPath);
    const QString native = wanted.toNative(volumes_);
    if (native.isEmpty())
        return false;
    // When the drive does not answer, the optional is empty and the folder counts as missing.
    const bool isFolder = askDrive<bool>(waitOn(wanted), [native] { return QFileInfo(native).isDir(); }).value_or(false);
    if (!isFolder || volumes_.leadsOffDrive(wanted.rootText(), native))
        return false;
    // The change is worked out before path_ is overwritten. The list is rebuilt even when nothing
    // changed, which also picks up new subfolders.
    const bool changed = wanted != path_;
    path_ = wanted;
    rebuild();
    if (changed)
        emit Change();
    return true;
}

void FolderList::Refresh()
{
    rebuild();
}

void FolderList::rebuild()
{
    clear();
    if (!path_.isValid())
        return;
    const QIcon closed(artFolderIcon(16));
    const QIcon open(artFolderOpenIcon(16));

    // The root, then every ancestor down to the open folder.
    const QString root = path_.rootText();
    const QStringList& parts = path_.names();
    LetterPath walk = path_.root();
    auto addItem = [this](const QIcon& icon, const QString& shown, const QString& path, int depth) {
        auto* item = new QListWidgetItem(icon, shownText(shown), this);
        item->setData(kPathRole, path);
        item->setData(kDepthRole, depth);
        item->setToolTip(plainToolTip(shownText(path)));
        return item;
    };
    // Every item from the root down uses the open icon. openItem ends on the open folder itself:
    // for "F:\Music\Rock" the root has depth 0, Music 1 and Rock 2.
    QListWidgetItem* openItem = addItem(open, root, root, 0);
    for (int i = 0; i < parts.size(); ++i) {
        walk = walk.joined(parts.at(i));
        openItem = addItem(open, parts.at(i), walk.text(), i + 1);
    }

    // Subfolders sit one level below the open folder; in the example above that is depth 3.
    const int depth = int(parts.size()) + 1;
    const QString native = path_.toNative(volumes_);
    const QStringList names = askDrive<QStringList>(waitOn(path_), [native](const DriveAnswered& answered) {
                                  return subfolderNames(native, answered);
                              }).value_or(QStringList());
    const QDir dir(native);
    for (const QString& name : names) {
        // Each subfolder is checked on its native path so that links and mounts inside the drive
        // are left out.
        if (volumes_.leadsOffDrive(root, dir.filePath(name)))
            continue;
        addItem(closed, name, path_.joined(name).text(), depth);
    }
    setCurrentItem(openItem);
}

DriveWait FolderList::waitOn(const LetterPath& path) const
{
    // The wait is tied to the removable drive that holds the path; cursor_ may be null.
    return {driveBound::kQuery, cursor_, volumes_.removableRootOf(path.text())};
}

QString FolderList::pathAt(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(kPathRole).toString() : QString();
}

int FolderList::depthAt(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(kDepthRole).toInt() : -1;
}

QString FolderList::highlightedPath() const
{
    return currentItem() ? currentItem()->data(kPathRole).toString() : QString();
}

int FolderList::rowOf(const QString& letterPath) const
{
    // The argument is passed through LetterPath so its separators match the stored item text.
    const QString wanted = LetterPath(letterPath).text();
    for (int r = 0; r < count(); ++r)
        if (item(r)->data(kPathRole).toString() == wanted)
            return r;
    return -1;
}

void FolderList::keyPressEvent(QKeyEvent* event)
{
    // Return opens the highlighted entry and is not passed on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        setPath(currentItem()->data(kPathRole).toString());
        return;
    }
    // The base class moves the highlight first, so Click handlers see the new current item.
    QListWidget::keyPressEvent(event);
    // Moving the highlight with the keys is a click, as in the mouse case.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        emit Click();
}

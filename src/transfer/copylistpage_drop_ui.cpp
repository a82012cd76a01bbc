#include "transfer/copylistpage_ui.h"

#include "platform/drivewait.h"

#include "platform/dialogs.h"
#include "platform/letterpath.h"
#include "platform/platform.h"
#include "platform/volumes.h"
#include "transfer/addrefusals.h"

#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QListView>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {
// The local files and folders a drag carries, in its order.
QStringList droppedPaths(const QMimeData* data)
{
    QStringList out;
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            out << url.toLocalFile();
    return out;
}
}  // namespace

void CopyListPage::dropped(const QStringList& natives)
{
    const QString only = config_.dropsOnlyFrom ? config_.dropsOnlyFrom() : QString();
    QStringList elsewhere;
    QStringList taken;
    for (const QString& native : natives) {
        const QString letter = ctx_.platform->volumes->toLetter(native);
        // A name with a backslash has no letter form: Add File and Add from folder refuse it.
        if (!only.isEmpty() && !letter.isEmpty() && !LetterPath(letter).onSameDrive(LetterPath(only)))
            elsewhere << letter;
        else
            taken << native;
    }
    // Which are folders, asked of the drive on a thread of its own; unanswered, none is.
    const QPointer<CopyListPage> self(this);
    const QList<bool> folders =
        taken.isEmpty() ? QList<bool>()
                        : askDrive<QList<bool>>(waitOn(taken.first()), [taken](const DriveAnswered& answered) {
                              QList<bool> isDir;
                              for (const QString& native : taken) {
                                  isDir << QFileInfo(native).isDir();
                                  answered();
                              }
                              return isDir;
                          }).value_or(QList<bool>(taken.size(), false));
    if (!self)
        return;
    QStringList files;
    // In the order dropped: a run of files is one Add File, a folder one Add from folder.
    // Each is false when the page went away meanwhile.
    auto flushFiles = [&] {
        const bool stayed = files.isEmpty() || addFiles(files);
        files.clear();
        return stayed;
    };
    for (qsizetype i = 0; i < taken.size(); ++i) {
        if (folders.at(i)) {
            if (!flushFiles() || !addFolder(taken.at(i)))
                return;
        } else {
            files << taken.at(i);
        }
    }
    if (!flushFiles())
        return;
    if (elsewhere.isEmpty())
        return;
    ctx_.platform->dialogs->message(window_, otherDriveRefusalText(only, elsewhere), QStringLiteral("Error"),
                                    Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
}

void CopyListPage::showDropTarget(bool on)
{
    // A dashed frame around the list says it takes what hovers over it.
    copyList_->setStyleSheet(on ? QStringLiteral("QListView#List1 { border: 2px dashed #2878e6; background: #eef4fd; }")
                                : QString());
}

bool CopyListPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != copyList_->viewport())
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: updateTooltip(); break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        const bool take = !droppedPaths(e->mimeData()).isEmpty();
        showDropTarget(take);
        if (take)
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::DragLeave: showDropTarget(false); return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        showDropTarget(false);
        const QStringList natives = droppedPaths(e->mimeData());
        if (natives.isEmpty()) {
            e->ignore();
            return true;
        }
        e->acceptProposedAction();
        // Added once the drop has returned to the program it came from.
        QTimer::singleShot(0, this, [this, natives] { dropped(natives); });
        return true;
    }
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

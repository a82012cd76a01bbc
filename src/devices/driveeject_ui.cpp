/*
 * Ejects a drive in two stages. eject first waits for the file copier to commit its pending
 * copies, then unmount runs the platform's eject work on a detached thread and posts the result
 * back to the main thread. The busy pointer and an InputHold stay in place from eject until that
 * result arrives. At that point running_ drops, a message reports the outcome and finished says
 * whether the drive was ejected.
 */
#include "devices/driveeject_ui.h"

#include "platform/inputhold.h"
#include "app/showntext.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/filecopier.h"
#include "platform/platform.h"
#include "platform/volumes.h"

#include <QCoreApplication>
#include <QWidget>

#include <thread>

namespace {
const QString kTitle = QStringLiteral("Eject Drive");

QString driveText(const QString& root, const QString& label)
{
    return label.isEmpty()
               ? QStringLiteral("Drive ") + root
               : QStringLiteral("Drive ") + root + QStringLiteral(" (") + shownText(label) + QLatin1Char(')');
}
}  // namespace

DriveEjector::DriveEjector(const AppContext& context, QWidget* owner) : QObject(owner), ctx_(context), owner_(owner) {}

DriveEjector::~DriveEjector()
{
    // If the object is destroyed mid-run, the posted result returns early, so the pointer is
    // restored here instead.
    if (running_)
        ctx_.platform->cursor->setPointer(Cursor::Default);
}

void DriveEjector::eject(const QString& root)
{
    // A second call while an eject is running is dropped.
    if (running_)
        return;
    running_ = true;
    hold_ = std::make_unique<InputHold>();
    Platform& p = *ctx_.platform;
    p.cursor->setPointer(Cursor::Hourglass);
    // Copies not yet at their names would be cut off by the unmount. Their failures
    // were the copy run's to report.
    p.fileCopier->commitPending(this, [this, root](const QList<FileCopier::Late>&) { unmount(root); });
}

void DriveEjector::unmount(const QString& root)
{
    Platform& p = *ctx_.platform;
    QPointer<DriveEjector> self(this);
    std::function<Volumes::EjectResult()> work = p.volumes->ejectWork(root);
    // The work runs off the main thread. Its result comes back through a queued call on the
    // application object, which stays alive even if this object is gone, and the QPointer tells
    // which case holds.
    std::thread([work = std::move(work), self, root] {
        const Volumes::EjectResult r = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, root, r] {
                if (!self)
                    return;
                DriveEjector& e = *self;
                e.ctx_.platform->cursor->setPointer(Cursor::Default);
                // The hold and the busy state end before the message is shown.
                e.hold_.reset();
                e.running_ = false;
                const QString drive = driveText(root, r.label);
                QStringList holders;
                for (const QString& h : r.holders)
                    holders << shownText(h);
                QString text;
                Dialogs::Icon icon = Dialogs::Icon::Exclamation;
                switch (r.outcome) {
                case Volumes::EjectResult::Ejected:
                    text = drive + QStringLiteral(" can be removed now.");
                    icon = Dialogs::Icon::Information;
                    break;
                case Volumes::EjectResult::Busy:
                    text = holders.isEmpty()
                               ? drive
                                     + QStringLiteral(" is in use. Close the files and programs that use it, then "
                                                      "eject it again.")
                               : drive + QStringLiteral(" is in use by:\n") + holders.join(QLatin1Char('\n'))
                                     + QStringLiteral("\n\nClose them, then eject the drive again.");
                    break;
                case Volumes::EjectResult::Failed:
                    text = drive + QStringLiteral(" could not be ejected. ") + r.why;
                    icon = Dialogs::Icon::Critical;
                    break;
                }
                e.ctx_.platform->dialogs->message(e.owner_, text, kTitle, icon, Dialogs::Buttons::Ok);
                // Checked again, since this object may have been deleted by the time the message
                // returns.
                if (self)
                    emit self->finished(r.outcome == Volumes::EjectResult::Ejected);
            },
            Qt::QueuedConnection);
    }).detach();
}

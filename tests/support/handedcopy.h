#pragma once
#include "platform/filecopier.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cerrno>
#include <utility>

// A copy handed to a test copier that waits for the one going.
struct HandedCopy {
    FileCopier::Ticket ticket;
    QString source, dest;
    FileCopier::Bounds bounds;
    QPointer<QObject> context;
    FileCopier::Progress progress;
    FileCopier::Done done;
};

// Gives up copies that never started: each is answered as cancelled, later, from the event
// loop, as a copier answers.
inline void answerCancelled(QList<HandedCopy>& waiting, QObject* timers)
{
    for (HandedCopy& c : std::exchange(waiting, {})) {
        QTimer::singleShot(0, timers, [ticket = c.ticket, context = c.context, done = std::move(c.done)] {
            if (context && done)
                done(ticket, {false, ECANCELED, QStringLiteral("The copy was stopped.")});
        });
    }
}

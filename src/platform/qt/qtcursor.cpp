/*
 * Shows the hourglass as one application-wide override cursor, and overridden_ tracks whether this
 * object has pushed one, so that it is popped exactly once.
 */
#include "platform/qt/qtcursor.h"

#include <QCursor>
#include <QGuiApplication>

QtCursor::~QtCursor()
{
    // qGuiApp is null once the application object is gone.
    if (overridden_ && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

void QtCursor::setPointer(Pointer pointer)
{
    pointer_ = pointer;
    // Keep at most one override on Qt's stack, whatever the calls' order.
    if (pointer == Hourglass) {
        if (overridden_)
            QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        overridden_ = true;
    } else if (overridden_) {
        QGuiApplication::restoreOverrideCursor();
        overridden_ = false;
    }
}

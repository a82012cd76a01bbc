/*
 * Puts up the hourglass on request or after a single-shot delay, restoring the replaced pointer on
 * destruction.
 */
#include "platform/busypointer.h"

#include "platform/cursor.h"

BusyPointer::BusyPointer(Cursor* cursor, int afterMs) : cursor_(cursor)
{
    if (!cursor_ || afterMs < 0)
        return;
    later_.setSingleShot(true);
    QObject::connect(&later_, &QTimer::timeout, [this] { show(); });
    later_.start(afterMs);
}

BusyPointer::~BusyPointer()
{
    // shown_ is set only after the cursor was checked, so a null cursor is never read here.
    if (shown_ && cursor_->pointer() == Cursor::Hourglass)
        cursor_->setPointer(before_);
}

void BusyPointer::show()
{
    later_.stop();
    if (shown_ || !cursor_ || cursor_->pointer() == Cursor::Hourglass)
        return;
    before_ = cursor_->pointer();
    cursor_->setPointer(Cursor::Hourglass);
    shown_ = true;
}

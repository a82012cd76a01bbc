#pragma once
#include "platform/cursor.h"

#include <QTimer>

// The busy pointer over work that lets events run. It shows on show(), or once the work
// has gone on for afterMs (counted in passes of events), unless it shows already; then
// the pointer before comes back at the end, unless a page has set one of its own
// meanwhile. A null cursor shows nothing.
class BusyPointer {
public:
    // Long enough that a quick piece of work never flashes the pointer.
    static constexpr int kAfterMs = 100;

    explicit BusyPointer(Cursor* cursor, int afterMs = -1);
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    void show();

private:
    Cursor* cursor_;
    QTimer later_;
    bool shown_ = false;
    Cursor::Pointer before_ = Cursor::Default;
};

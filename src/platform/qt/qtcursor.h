#pragma once
#include "platform/cursor.h"

// The pointer as an application-wide override cursor.
class QtCursor : public Cursor {
public:
    ~QtCursor() override;
    void setPointer(Pointer pointer) override;
    Pointer pointer() const override { return pointer_; }

private:
    Pointer pointer_ = Default;
    bool overridden_ = false;
};

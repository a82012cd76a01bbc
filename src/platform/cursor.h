#pragma once

// The screen's mouse pointer over every window of the program.
class Cursor {
public:
    // The system's pointer numbers: a pointer kept or shown as a number is this.
    enum class Pointer { Default = 0, Hourglass = 11 };
    // Cursor::Hourglass and Cursor::Default (`using enum` here trips g++ 12 inside templates).
    static constexpr Pointer Default = Pointer::Default, Hourglass = Pointer::Hourglass;
    virtual ~Cursor() = default;
    virtual void setPointer(Pointer pointer) = 0;
    virtual Pointer pointer() const = 0;
};

#pragma once
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class Cursor;

// How long a drive may keep the program waiting before it counts as unreadable.
namespace driveBound {
using Span = std::chrono::milliseconds;
// Free space, a label, a writability probe, the next entry of a listing: a healthy
// stick answers in well under a second even when it writes slowly, and a stalled one
// is given up after about as long as a person waits for a status line.
inline constexpr Span kQuery{3000};
// A rename through the disk service waits for udev to settle, and the unmount around
// it for the stick's cache to be written: tens of seconds are normal there.
inline constexpr Span kRename{60000};
// Work that must end on its own however long it takes (a format).
inline constexpr Span kNone{0};
// Most drives answer at once: for this long (a few frames) the caller simply blocks,
// so a quick answer lets no events run in between, even on a machine under load.
inline constexpr Span kAtOnce{50};
}  // namespace driveBound

// Work calls it each time the drive answers (one entry listed): the bound then counts
// from the last answer, so a long listing is not cut short while entries keep coming.
using DriveAnswered = std::function<void()>;

struct DriveWait {
    driveBound::Span bound = driveBound::kQuery;
    // Shows the busy pointer while a wait runs long; null: the pointer is left alone.
    Cursor* cursor = nullptr;
    // What is asked: the drive's native root, or its device node for what is read from
    // the device itself; empty: nothing in particular. While work given up on for it
    // still runs, further bounded work for it fails at once instead of waiting again.
    QString drive;
    // How long the caller blocks before events run. Work known to take a while (a
    // listing) waits less, so the window does not stand still that long first.
    driveBound::Span atOnce = driveBound::kAtOnce;
};

namespace drivewait_detail {
bool run(const DriveWait& wait, std::function<void(const DriveAnswered&)> work);
}

// Runs drive work on a thread of its own and gives back its result.
// - On the application's thread an answer within wait.atOnce (a few frames, ~50 ms)
//   comes back with no events run. After that the caller waits in a local event loop
//   while an InputHold drops clicks and keys: windows paint and timers tick, but nothing
//   new can start inside the wait. Past ~100 ms the busy pointer shows through wait.cursor (unless it
//   shows already), and the pointer before comes back afterwards.
// - On any other thread, or without an application, the caller's thread simply blocks.
// - Nothing when the drive has not answered within wait.bound: it counts as unreadable.
//   The work is left to finish alone and its result is dropped, so bounded work must
//   own everything it touches (capture by value, shared state through shared pointers).
// - With kNone the caller always gets the result and the work may use the caller's state.
template <typename T, typename Work>
std::optional<T> askDrive(const DriveWait& wait, Work work)
{
    auto result = std::make_shared<std::optional<T>>();
    auto job = [result, work = std::move(work)](const DriveAnswered& answered) mutable {
        if constexpr (std::is_invocable_v<Work&, const DriveAnswered&>)
            result->emplace(work(answered));
        else
            result->emplace(work());
    };
    if (!drivewait_detail::run(wait, std::move(job)))
        return std::nullopt;
    return std::move(*result);
}

// True while the application's thread is inside a wait of askDrive. Work a timer does
// that could ask a drive itself waits for the next tick rather than nest a second wait.
bool driveWaitRunning();

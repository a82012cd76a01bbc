#pragma once

// Every wizard page is this size in pixels; the windows place their pages at it and
// are built around it.
struct PageSize {
    static constexpr int kWidth = 625;
    static constexpr int kHeight = 337;
};

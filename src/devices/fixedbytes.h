#pragma once
#include <cstdint>

// A byte count times 10,000 (four decimal places, always whole bytes here): the
// type of drive capacities and of a copy list's running total, so they compare directly.
using FixedBytes = int64_t;
constexpr FixedBytes kFixedScale = 10000;
inline FixedBytes toFixed(int64_t bytes)
{
    return bytes * kFixedScale;
}
inline int64_t fromFixed(FixedBytes f)
{
    return f / kFixedScale;
}

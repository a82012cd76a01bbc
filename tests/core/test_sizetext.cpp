/*
 * Checks two size captions and the helpers behind them. sizeTextA takes a byte count as a double,
 * and sizeTextB takes a fixed-point value made by toFixed. The rounding helpers differ on halves,
 * and BytesToDouble joins two 32-bit halves into one byte count.
 */
#include "devices/module2.h"

#include <gtest/gtest.h>

namespace {

struct SizeRow {
    double bytes;
    const char* formatA;
    const char* formatB;
};

// 2621440 bytes is 2.5 MiB: format A rounds it up to 3 MB, while format B gives 2 MB, matching the
// half-away and half-even rules below; 1024.5 MiB likewise gives 1025 MB and 1024 MB. In this
// table format A adds the GB figure and a trailing blank only from 1025 MB, and format B from
// exactly 1 GiB.
const SizeRow kSizes[] = {
    {0, "0 Bytes", "0 KB"},
    {511, "511 Bytes", "0 MB"},
    {512, "1 KB", "0 MB"},
    {100000, "98 KB", "0 MB"},
    {524287, "512 KB", "0 MB"},
    {524288, "1 MB", "0 MB"},
    {2621440, "3 MB", "2 MB"},
    {1073741823, "1024 MB", "1024 MB"},
    {1073741824, "1024 MB", "1024 MB (1 GB)"},
    {1074266112, "1025 MB (1 GB) ", "1024 MB (1 GB)"},
    {2000000000, "1907 MB (2 GB) ", "1907 MB (2 GB)"},
    // Past the old 16-bit megabyte count and 32-bit sector count.
    {34359214080.0, "32768 MB (32 GB) ", "32768 MB (32 GB)"},
    {2000000000000.0, "1907349 MB (1863 GB) ", "1907349 MB (1863 GB)"},
};

TEST(SizeText, BothFormatsOverTheTable)
{
    for (const SizeRow& r : kSizes) {
        EXPECT_EQ(sizeTextA(r.bytes).toStdString(), r.formatA) << "bytes " << r.bytes;
        EXPECT_EQ(sizeTextB(toFixed(int64_t(r.bytes))).toStdString(), r.formatB) << "bytes " << r.bytes;
    }
}

TEST(SizeText, RoundingRulesDifferOnHalves)
{
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(3.5), 4);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(0.5), 0);
}

TEST(BytesToDouble, HalvesAreUnsigned)
{
    struct Row {
        int32_t low, high;
        double value;
    } rows[] = {
        {0, 0, 0},
        {5, 0, 5},
        {0, 1, 4294967296.0},
        {-1, 0, 4294967295.0},
        {int32_t(0x80000000u), 0, 2147483648.0},
        {-1, -1, 18446744073709551615.0},
        {7, 2, 2 * 4294967296.0 + 7},
    };
    // Both halves count as unsigned: a low half of -1 adds 4294967295, and the row {7, 2} gives 2
    // × 4294967296 + 7.
    for (const Row& r : rows)
        EXPECT_EQ(BytesToDouble(r.low, r.high), r.value) << r.low << " " << r.high;
}

}  // namespace

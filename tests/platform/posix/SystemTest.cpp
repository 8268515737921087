/*
 * Runs PosixClock, PosixRandom and ReadOsVersion against the running system and checks ranges
 * rather than exact values.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixRandom.h"
#include "platform/posix/ReadOsVersion.h"

namespace platform {
namespace {

TEST(PosixClockTest, SleepAdvancesTheMonotonicClockAndLocalTimeIsInRange)
{
    PosixClock clock;
    const std::uint64_t before = clock.NowMs();
    clock.SleepMs(30);
    // The difference of two monotonic readings must cover the whole sleep.
    EXPECT_GE(clock.NowMs() - before, 30u);

    const LocalTime now = clock.Now();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.minute, 59);
    // Allowing 60 leaves room for a leap second.
    EXPECT_LE(now.second, 60);
    EXPECT_LE(now.weekday, 6);
}

TEST(PosixRandomTest, StaysBelowTheBoundAndReachesEveryValue)
{
    PosixRandom random;
    // Bounds 0 and 1 both give 0.
    EXPECT_EQ(random.Next(0), 0u);
    EXPECT_EQ(random.Next(1), 0u);
    std::array<int, 3> seen{};
    // A thousand draws below 3 must each stay in range, and each of the three values must come up.
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t value = random.Next(3);
        ASSERT_LT(value, 3u);
        ++seen[value];
    }
    for (const int count : seen) {
        EXPECT_GT(count, 0);
    }
    // Even the largest bound keeps the result strictly below it.
    EXPECT_LT(random.Next(UINT32_MAX), UINT32_MAX);
}

TEST(ReadOsVersionTest, ReadsTheKernelRelease)
{
    const OsVersion version = ReadOsVersion();
    EXPECT_TRUE(version.known);
    EXPECT_GE(version.major, 3);
    EXPECT_GE(version.minor, 0);
}

}  // namespace
}  // namespace platform

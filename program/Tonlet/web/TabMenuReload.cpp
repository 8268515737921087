/*
 * Computes the delay until the next tab-menu reload from the second of the day. For example, at
 * 11:56:40 (43000) the next time is 19:00 (68400), giving 25400 plus the random seconds.
 */
#include "program/Tonlet/web/TabMenuReload.h"

#include <algorithm>

namespace {

constexpr int kReloadTimes[] = {8 * 3600, 11 * 3600 + 50 * 60, 19 * 3600};
constexpr int kDay = 24 * 3600;
constexpr std::int64_t kSoonest = 60;

}  // namespace

std::int64_t SecondsUntilTabMenuReload(int secondOfDay, int randomSeconds)
{
    // Used when no time is later today: from 70000 this gives 28800 + 86400 − 70000 = 45200.
    std::int64_t target = kReloadTimes[0] + kDay;
    for (const int time : kReloadTimes) {
        // The test is strictly later, so a call at exactly 08:00 waits for 11:50.
        if (time > secondOfDay) {
            target = time;
            break;
        }
    }
    // At 11:49:30 (42570) with random 0, the 30 seconds left are raised to 60.
    return std::max(kSoonest, target - secondOfDay + randomSeconds);
}

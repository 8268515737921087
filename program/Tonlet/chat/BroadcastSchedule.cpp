/*
 * Reads a room's broadcast times from the plan. Of takes the room's first start and the start that
 * follows today's programme. IsOnAir compares dates as text and times as numbers. StartMinute and
 * ClosingDelayMs turn the start into a minute of the day and a timer delay.
 */
#include "program/Tonlet/chat/BroadcastSchedule.h"

#include <cstdint>

#include "Lib/util/TextCase.h"
#include "Lib/util/Util.h"
#include "program/Tonlet/service/BroadcastPlan.h"

namespace {

constexpr std::size_t kStampLength = 12;
constexpr int kMidnight = 1440;
constexpr int kWarningMinutes = 3;

// A stamp is the first 12 characters of the sixth field; a shorter field gives an empty string,
// read as no stamp.
std::string Start(const BroadcastPlan::Program& programme)
{
    const std::string& stamp = programme.fields[5];
    return stamp.size() >= kStampLength ? stamp.substr(0, kStampLength) : std::string();
}

int Number(const std::string& digits)
{
    return util::ParseLeadingInt(digits);
}

}  // namespace

BroadcastSchedule BroadcastSchedule::Of(const BroadcastPlan& plan, const std::string& roomKey,
                                        const std::string& today)
{
    BroadcastSchedule schedule;
    if (!plan.HasPlan()) {
        return schedule;
    }
    for (const BroadcastPlan::Channel& channel : plan.Channels()) {
        const auto& programmes = channel.programs;
        bool found = false;
        for (std::size_t i = 0; i < programmes.size(); ++i) {
            // Room keys match without regard to case.
            if (!util::EqualsNoCase(programmes[i].RoomKey(), roomKey)) {
                continue;
            }
            if (!found) {
                found = true;
                if (const std::string s = Start(programmes[i]); !s.empty()) {
                    schedule.start = s;
                }
            }
            // Later matches in the same channel overwrite end, so the last programme dated today
            // wins, and only when its successor has a stamp.
            if (Start(programmes[i]).starts_with(today) && i + 1 < programmes.size() &&
                !Start(programmes[i + 1]).empty()) {
                schedule.end = Start(programmes[i + 1]);
            }
        }
        // Only the first channel that holds the room is read.
        if (found) {
            break;
        }
    }
    return schedule;
}

bool BroadcastSchedule::IsOnAir(const std::string& today, const std::string& now) const
{
    if (!start || !end) {
        return false;
    }
    const std::string startDate = start->substr(0, 8);
    const std::string endDate = end->substr(0, 8);
    const int nowTime = Number(now);
    // Times compare as numbers: "0930" gives 930, which lies between 900 and 1000.
    return startDate <= today && today <= endDate && Number(start->substr(8, 4)) <= nowTime &&
           nowTime <= Number(end->substr(8, 4));
}

std::optional<int> BroadcastSchedule::StartMinute() const
{
    if (!start) {
        return std::nullopt;
    }
    const int minute = Number(start->substr(8, 2)) * 60 + Number(start->substr(10, 2));
    // A start at 0000 gives 1440 rather than 0.
    return minute == 0 ? kMidnight : minute;
}

std::optional<std::uint32_t> BroadcastSchedule::ClosingDelayMs(int startMinute, int nowMinute, int nowSecond)
{
    // Only the three minutes before the start give a delay. For start 600, minute 598 and second
    // 20: 2 × 60000 + 20 − 60 = 119960 ms.
    if (nowMinute < startMinute - kWarningMinutes || nowMinute >= startMinute) {
        return std::nullopt;
    }
    // As the service's programme clock has it: the minutes left, with the second of the minute (less 60) as
    // milliseconds.
    return static_cast<std::uint32_t>((startMinute - nowMinute) * 60000 + nowSecond - 60);
}

#pragma once

#include <optional>
#include <string>

class BroadcastPlan;

// When a room's programme is broadcast, from the plan: a room cannot be entered while its programme is on air, and
// its members are sent out when the programme starts.
class BroadcastSchedule {
public:
    // S: the start ("YYYYMMDDhhmm") of the room's first programme in the first channel that has one; E: the start
    // of the programme that follows the room's programme of today.
    static BroadcastSchedule Of(const BroadcastPlan& plan, const std::string& roomKey, const std::string& today);

    // today "YYYYMMDD", now "hhmm".
    bool IsOnAir(const std::string& today, const std::string& now) const;
    // The minute of the day the broadcast starts (1440 for midnight); none without a start.
    std::optional<int> StartMinute() const;
    // When the closing timer ends the stay, in milliseconds, or none when the broadcast does not start within the
    // next three minutes.
    static std::optional<std::uint32_t> ClosingDelayMs(int startMinute, int nowMinute, int nowSecond);

    std::optional<std::string> start;
    std::optional<std::string> end;
};

#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "service/server/CivilStamp.h"

namespace obk {

// The broadcaster's weekly grid: for each channel of the broadcast plan and each kind of day, its programmes in
// the order they air. A broadcast day runs from 05:00 to 05:00 the next morning, the way radio schedules count
// their late-night hours to the day they began; every grid fills its day without a gap, so some programme is
// always on air and the late ones run across midnight.
class ProgrammeGrid {
public:
    struct Slot {
        int startMinute;    // after midnight of the broadcast day; from 1440 on it is the next calendar day
        const char* id;     // the programme id, the same wherever the programme airs
        const char* title;  // UTF-8
        bool visibleRadio;  // the studio can be watched while it airs
    };

    struct Airing {
        const Slot* slot;
        CivilStamp start;
        CivilStamp end;
    };

    // In the order of the plan's sections; the first two are the radio channels.
    static constexpr const char* kChannels[] = {"LarkFM", "PulseFM", "OBKTV", "ZIZArede"};

    static std::span<const Slot> Weekday(std::string_view channel);
    static std::span<const Slot> Weekend(std::string_view channel);
    // Each programme of the channel once, weekday ones first.
    static std::vector<const Slot*> Programmes(std::string_view channel);
    // The channel's airings from the broadcast day before the one holding "now" to the sixth after it, in time
    // order, each ending where the next begins.
    static std::vector<Airing> Week(std::string_view channel, std::string_view now);
    // The channel's airings of the broadcast day holding "now", in time order.
    static std::vector<Airing> Day(std::string_view channel, std::string_view now);
    // Empty when the id is on no channel.
    static std::string_view Title(std::string_view id);

    // The chat room and the board of a programme are named after its id.
    static std::string RoomKey(std::string_view id);
    static std::string BoardMenuId(std::string_view id);
};

}  // namespace obk

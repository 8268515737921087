#pragma once

#include <string>
#include <string_view>

#include "service/pages/programme/ProgrammeGrid.h"

namespace obk {

// How the panel pages write times, channels and airings, so that every page a listener sees says them alike.
// Every text is plain UTF-8, still to be escaped where it goes into markup.
class PanelText {
public:
    // "hh:mm".
    static std::string Clock(const CivilStamp& stamp);
    // "MM-DD".
    static std::string Day(const CivilStamp& stamp);
    // "MM-DD hh:mm".
    static std::string DayAndClock(const CivilStamp& stamp);
    // "hh:mm ~ hh:mm".
    static std::string Hours(const ProgrammeGrid::Airing& airing);
    // "방송 중", "방송 예정" or "지난 방송", seen from "now".
    static const char* State(const ProgrammeGrid::Airing& airing, std::string_view now);
    static bool IsOnAir(const ProgrammeGrid::Airing& airing, std::string_view now);
    // The name listeners know a channel of the plan by.
    static const char* ChannelName(std::string_view channel);
    // The memo receiver that reaches a programme's DJ.
    static std::string DjOf(std::string_view programmeId);
};

}  // namespace obk

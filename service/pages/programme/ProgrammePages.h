#pragma once

#include "service/server/ServerClock.h"
#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The broadcast plan and the programme tables, both drawn from the weekly grid.
//
// The plan, one section per channel ("[LarkFM]", "[PulseFM]", "[OBKTV]", "[ZIZArede]"), is made at every request
// around the service's "now", so that a programme is on air on every channel whatever "now" is pinned to. Each
// programme line has twelve fields:
//    1 chat room key             5 viewer programme id      9 visible radio, "on" or "off"
//    2 title                     6 start, YYYYMMDDhhmm      10 programme page, "...?progid=<id>" to add "&..." to
//    3 board menu id             7 end, YYYYMMDDhhmm        11 play-list page
//    4 programme id              8 board list page          12 page for listeners' messages and requests
//
// The tables, "[LarkFM-WeekDay]", "[LarkFM-WeekEnd]" and "[PulseFM]", list a day of each grid as
// "<hhmm>;<programme id>;<title>;". A row "----;-;-;" marks where the programmes after midnight begin; its
// fields are not empty, so that a client keeping only full rows keeps the separator too.
class ProgrammePages {
public:
    static constexpr const char* kPlanPath = "/tonlet/program.txt";
    static constexpr const char* kTablePath = "/tonlet/pgmtable.txt";

    ProgrammePages(const ServiceAddresses& addresses, ServerClock clock);

    void AddRoutes(RouteTable& routes) const;

private:
    ServiceAddresses m_addresses;
    ServerClock m_clock;
};

}  // namespace obk

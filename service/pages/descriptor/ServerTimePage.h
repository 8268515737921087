#pragma once

#include "service/server/ServerClock.h"

namespace obk {

class RouteTable;

// "tonlet.servertime=YYYYMMDDhhmmss", the time the client sets its programme clock by.
class ServerTimePage {
public:
    static constexpr const char* kPath = "/tonlet/servertime";

    explicit ServerTimePage(ServerClock clock) : m_clock(std::move(clock)) {}

    void AddRoutes(RouteTable& routes) const;

private:
    ServerClock m_clock;
};

}  // namespace obk

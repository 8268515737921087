#pragma once

#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The notices of the main window's scrolling text, "<text>;<link>;" a line. The client asks with "channel" set to
// "L", "P" or "T" for the channel it plays, or without it; each channel gets its own notices and then the
// broadcaster's general ones, which are all that an unknown or missing channel gets. The client skips a notice
// of five bytes or fewer, so every text here is longer.
class NoticePage {
public:
    explicit NoticePage(const ServiceAddresses& addresses) : m_addresses(addresses) {}

    void AddRoutes(RouteTable& routes) const;

private:
    ServiceAddresses m_addresses;
};

}  // namespace obk

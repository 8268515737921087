#pragma once

#include "service/server/ServerClock.h"
#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The main window's timed lists, made at every request around the service's "now", so that a client always finds
// an entry that is running or falls due within minutes, and a test that pins "now" knows which. Times of day are
// written "hhmmss": a date and a time together then make the service's own 14-digit stamp, which the client
// reads to the second.
//
// Five fields, "<first date>;<last date>;<time of day>;<text>;<link>;": balloons and timed advertisements. The
// entry is due every day from the first date to the last at the time of day. A balloon's text breaks its lines
// at "\n" written as backslash and n; an advertisement's text only names it, and its link is the page shown.
//
// Six fields, "<start date>;<start time>;<end date>;<end time>;<text>;<link>;": the keyword schedule (text the
// search hint, link the page a search for the hint opens) and the login and logout advertisements (text a name,
// link the page shown).
//
// The tab menu schedule, "<start>;<end>;<tab name>;<link>;": start and end each a stamp, or a date whose end
// counts to the end of that day; the tab names are those of the tab menu list, the links the tab links the side
// panel acts on.
class TimedListPages {
public:
    TimedListPages(const ServiceAddresses& addresses, ServerClock clock);

    void AddRoutes(RouteTable& routes) const;

private:
    ServiceAddresses m_addresses;
    ServerClock m_clock;
};

}  // namespace obk

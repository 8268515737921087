#pragma once

#include "service/server/ServerClock.h"
#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The popups the panel pages open that act for nobody in particular, each with the buttons popups answer with
// ("app://ok" closes, with "?refresh=yes" the opener reloads; "app://close/" closes) and a link that opens the
// next popup over it:
//   "/popup/programme.html?progid=<id>": about the programme, leading to the request guide;
//   "/popup/request.html?progid=<id>": how to send a request to the programme;
//   "/popup/kiwi-guide.html": what gifts are and how they are earned.
class PopupPages {
public:
    static constexpr const char* kProgrammePath = "/popup/programme.html";
    static constexpr const char* kRequestPath = "/popup/request.html";
    static constexpr const char* kKiwiGuidePath = "/popup/kiwi-guide.html";

    PopupPages(const ServiceAddresses& addresses, ServerClock clock);

    void AddRoutes(RouteTable& routes) const;

private:
    ServiceAddresses m_addresses;
    ServerClock m_clock;
};

}  // namespace obk

#pragma once

#include "service/server/ServerClock.h"

namespace obk {

class RouteTable;

// The small page of the main window's title view, "/page/title.html?ProgId=<id>&chnid=<channel>&rvalue=<n>":
// the programme's title and its hours from the weekly grid, at its airing on air or next on that channel.
// "rvalue" only keeps the view from showing a cached page and is not read.
class TitlePage {
public:
    static constexpr const char* kPath = "/page/title.html";

    explicit TitlePage(ServerClock clock);

    void AddRoutes(RouteTable& routes) const;

private:
    ServerClock m_clock;
};

}  // namespace obk

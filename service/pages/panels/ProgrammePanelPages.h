#pragma once

#include "service/server/ServerClock.h"
#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The pages of one programme, each "...?progid=<programme id>", the programme's airing the one on air or next:
//   "/program/mutable.html" (with "&view=playlist" or "&view=board" and the tab's parameters): the side panel's
//     programme tab, the day's play-list or the listeners' board, with the links by which the panel opens the
//     viewer, the memo window, the programme's popup and the other tabs;
//   "/program/playlist.html" and "/program/message.html": the play-lists and the listeners' messages in full,
//     for the listener's browser.
// A programme the grid does not know gets a page that says so, answered 404.
class ProgrammePanelPages {
public:
    static constexpr const char* kMutablePath = "/program/mutable.html";
    static constexpr const char* kPlaylistPath = "/program/playlist.html";
    static constexpr const char* kMessagePath = "/program/message.html";

    ProgrammePanelPages(const ServiceAddresses& addresses, ServerClock clock);

    void AddRoutes(RouteTable& routes) const;

private:
    ServiceAddresses m_addresses;
    ServerClock m_clock;
};

}  // namespace obk

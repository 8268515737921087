#pragma once

#include "service/pages/panels/MemberSession.h"
#include "service/server/ServerClock.h"
#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The side panel's member tabs and the popups they open, each for the member whose session the client appends:
//   "/tab/memo.html": the member's memos, each opening in the memo popup, with links to the received memos
//     and to the memo window;
//   "/memo/read.html?id=<n>": one memo, with its reply link;
//   "/tab/gift.html": the member's gifts, with links to the gift pages and the exchange popup;
//   "/popup/kiwi.html": what the member's gifts can be exchanged for.
class MemberPanelPages {
public:
    static constexpr const char* kMemoTabPath = "/tab/memo.html";
    static constexpr const char* kMemoPath = "/memo/read.html";
    static constexpr const char* kGiftTabPath = "/tab/gift.html";
    static constexpr const char* kExchangePath = "/popup/kiwi.html";

    MemberPanelPages(Store& store, const SessionKeys& keys, const ServiceAddresses& addresses, ServerClock clock);

    // The routes use the store for as long as they are served.
    void AddRoutes(RouteTable& routes) const;

private:
    Store& m_store;
    MemberSession m_session;
    ServiceAddresses m_addresses;
    ServerClock m_clock;
};

}  // namespace obk

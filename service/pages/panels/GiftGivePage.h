#pragma once

#include "service/pages/panels/MemberSession.h"

namespace obk {

class NotifyServer;
class RouteTable;

// Giving kiwis to another member, "/gift/give.html" with the member's session: the page shows a form (receiver,
// 1 to 10 kiwis) that posts back to it; the post moves the kiwis in the store when the giver has enough, pushes
// the receiver's new count to its notification connection and shows what happened. Without a current session the
// page asks for the login and nothing moves.
class GiftGivePage {
public:
    static constexpr const char* kPath = "/gift/give.html";
    static constexpr int kMostKiwis = 10;

    GiftGivePage(Store& store, const SessionKeys& keys, NotifyServer& notify);

    // The routes use the store and the notification server for as long as they are served.
    void AddRoutes(RouteTable& routes) const;

private:
    Store& m_store;
    MemberSession m_session;
    NotifyServer& m_notify;
};

}  // namespace obk

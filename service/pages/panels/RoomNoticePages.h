#pragma once

#include "service/pages/panels/MemberSession.h"

namespace obk {

class NotifyServer;
class RouteTable;

// The chat room's pages that tell another member something through the notification connection, each with the
// member's session:
//   "/friend/add.html?programID=<room key>&friendID=<id>": adds the friend and pushes the notice to them, naming
//     the room (empty when added outside a room) and the member;
//   "/chat/invite.html?prgID=<room key>": a form naming the friend to invite, posting back to it; the post pushes
//     the invitation to the room to the friend.
// The friend must be a member other than the one acting, and a room one of the room list's. Without a current
// session the pages ask for the login and nothing is pushed.
class RoomNoticePages {
public:
    static constexpr const char* kFriendAddPath = "/friend/add.html";
    static constexpr const char* kInvitePath = "/chat/invite.html";

    RoomNoticePages(Store& store, const SessionKeys& keys, NotifyServer& notify);

    // The routes use the store and the notification server for as long as they are served.
    void AddRoutes(RouteTable& routes) const;

private:
    Store& m_store;
    MemberSession m_session;
    NotifyServer& m_notify;
};

}  // namespace obk

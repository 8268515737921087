#pragma once

#include <vector>

#include "service/pages/programme/ChatRoomPlan.h"
#include "service/server/AnswerText.h"

namespace obk {

class RoomServer;
class RouteTable;

// The head-count list the chat introduction reads, served on a listener of its own beside the chat servers:
// one line "<room key>;<members now>;<room title>;" per room of the room list, in its order, the counts taken
// from the room servers at each request.
class HeadCountPage {
public:
    static constexpr const char* kPath = "/tonlet/mancount.txt";

    // The room servers in the plan's order; they must outlive the routes.
    explicit HeadCountPage(std::vector<const RoomServer*> servers);

    void AddRoutes(RouteTable& routes) const;
    // The list as it stands now.
    AnswerText Answer() const;

private:
    std::vector<ChatRoomPlan::Room> m_rooms;
    std::vector<const RoomServer*> m_servers;
};

}  // namespace obk

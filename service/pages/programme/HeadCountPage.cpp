/*
 * Serves a live member count for each planned room by asking the room server that room was dealt
 * to, at every request.
 */
#include "service/pages/programme/HeadCountPage.h"

#include <string>

#include <httplib.h>

#include "service/chat/RoomServer.h"
#include "service/server/RouteTable.h"

namespace obk {

HeadCountPage::HeadCountPage(std::vector<const RoomServer*> servers)
    : m_rooms(ChatRoomPlan::Rooms(servers.size())), m_servers(std::move(servers))
{
}

void HeadCountPage::AddRoutes(RouteTable& routes) const
{
    // The lambda holds a copy of the page, so the route keeps the rooms and server pointers after
    // this object is gone.
    routes.Get(kPath, [page = *this](const httplib::Request&, httplib::Response& response) {
        page.Answer().Send(response);
    });
}

AnswerText HeadCountPage::Answer() const
{
    AnswerText list;
    for (const ChatRoomPlan::Room& room : m_rooms) {
        // With no servers every room is dealt to index 0 while m_servers is empty, so the guard
        // reports 0 instead of indexing past the end.
        const int members = room.server < m_servers.size() ? m_servers[room.server]->HeadCount(room.key) : 0;
        list.Fields({room.key, std::to_string(members), room.title});
    }
    return list;
}

}  // namespace obk

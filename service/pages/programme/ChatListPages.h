#pragma once

#include <string>
#include <vector>

#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The lists the client reads for the chat rooms, one room per programme of the two radio channels:
//   the rooms, a section per channel, "count=<n>" and n lines "<room key>;<title>;<forbidden word list>;
//     <room server address>;<port>;", each naming the port its room server is bound to;
//   the room administrators, "<room key>;<title>;<n>;<id 1>;...;<id n>;";
//   the forbidden words, one per line: the general list, and for the few rooms that name one, a room's own list
//     (the general words and the room's own).
// Rooms, administrators and the rooms' words come from ChatRoomPlan, as the room servers' do.
class ChatListPages {
public:
    static constexpr const char* kRoomsPath = "/tonlet/chatchannels.txt";
    static constexpr const char* kAdministratorsPath = "/tonlet/chatadmins.txt";
    static constexpr const char* kForbiddenWordsPath = "/tonlet/blackwords.txt";
    static std::string RoomForbiddenWordsPath(const std::string& roomKey)
    {
        return "/tonlet/blackwords/" + roomKey + ".txt";
    }

    // The bound ports of the room servers, in the plan's order.
    ChatListPages(const ServiceAddresses& addresses, std::vector<int> roomPorts)
        : m_addresses(addresses), m_roomPorts(std::move(roomPorts))
    {
    }

    void AddRoutes(RouteTable& routes) const;

private:
    ServiceAddresses m_addresses;
    std::vector<int> m_roomPorts;
};

}  // namespace obk

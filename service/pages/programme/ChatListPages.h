#pragma once

#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The lists the client reads for the chat rooms, one room per programme of the two radio channels:
//   the rooms, a section per channel, "count=<n>" and n lines "<room key>;<title>;<forbidden word list>;
//     <chat server address>;<port>;";
//   the room administrators, "<room key>;<title>;<n>;<id 1>;...;<id n>;": the channel's DJ and the
//     broadcaster's operator, and on the morning show the demo listener, so that a demo can use the
//     administrator's commands;
//   the forbidden words, one per line.
class ChatListPages {
public:
    static constexpr const char* kRoomsPath = "/tonlet/chatchannels.txt";
    static constexpr const char* kAdministratorsPath = "/tonlet/chatadmins.txt";
    static constexpr const char* kForbiddenWordsPath = "/tonlet/blackwords.txt";

    explicit ChatListPages(const ServiceAddresses& addresses) : m_addresses(addresses) {}

    void AddRoutes(RouteTable& routes) const;

private:
    ServiceAddresses m_addresses;
};

}  // namespace obk

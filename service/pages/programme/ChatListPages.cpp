/*
 * Builds the text lists the client reads for chat rooms, administrators and forbidden words. All
 * of them are built once in AddRoutes and registered with GetFixed. Rooms come from ChatRoomPlan,
 * grouped by channel, with each room's word list address and the port of its server. Rooms with
 * their own words also get a word list route of their own.
 */
#include "service/pages/programme/ChatListPages.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "service/pages/programme/ChatRoomPlan.h"
#include "service/server/AnswerText.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

// The general words, which start every forbidden word list served here.
constexpr const char* kForbiddenWords[] = {
    "바보", "멍청이", "꺼져", "닥쳐", "도배", "광고문의", "stupid", "idiot", "shut up", "spam",
};

// A room with its own words points to its own list, a room with no words gets an empty field, and
// every other room points to the general list.
std::string WordListOf(const ServiceAddresses& addresses, const ChatRoomPlan::Room& room)
{
    switch (room.words) {
    case ChatRoomPlan::Room::Words::Own:
        return addresses.Http(ChatListPages::RoomForbiddenWordsPath(room.key));
    case ChatRoomPlan::Room::Words::None:
        return {};
    case ChatRoomPlan::Room::Words::General:
        break;
    }
    return addresses.Http(ChatListPages::kForbiddenWordsPath);
}

AnswerText Rooms(const ServiceAddresses& addresses, const std::vector<int>& roomPorts)
{
    // The plan is asked for as many servers as there are bound ports.
    const std::vector<ChatRoomPlan::Room> plan = ChatRoomPlan::Rooms(roomPorts.size());
    AnswerText rooms;
    for (const char* channel : ChatRoomPlan::kChannels) {
        const auto inChannel = [channel](const ChatRoomPlan::Room& room) { return std::string_view(room.channel) == channel; };
        rooms.Line("[" + std::string(channel) + "]");
        // The count is written before the room lines, so it counts the same rooms the loop below
        // writes for this channel.
        rooms.Line("count=" + std::to_string(std::count_if(plan.begin(), plan.end(), inChannel)));
        for (const ChatRoomPlan::Room& room : plan) {
            if (inChannel(room)) {
                // Each room takes the port of its server's entry; for example, ports {7001, 7002}
                // and server 1 give "7002". With no ports at all, every room gets 0.
                const std::string port = std::to_string(roomPorts.empty() ? 0 : roomPorts[room.server]);
                rooms.Fields({room.key, room.title, WordListOf(addresses, room), addresses.Host(), port});
            }
        }
    }
    return rooms;
}

AnswerText Administrators()
{
    AnswerText administrators;
    for (const ChatRoomPlan::Room& room : ChatRoomPlan::Rooms(1)) {
        // A room with two administrators a and b gives "key;title;2;a;b;".
        std::string line = room.key + ";" + room.title + ";" + std::to_string(room.administrators.size()) + ";";
        for (const std::string& administrator : room.administrators) {
            line += administrator + ";";
        }
        administrators.Line(line);
    }
    return administrators;
}

AnswerText ForbiddenWords(const std::vector<std::string>& ownWords)
{
    AnswerText words;
    for (const char* word : kForbiddenWords) {
        words.Line(word);
    }
    // A room's own words follow the general ones, so its list holds both.
    for (const std::string& word : ownWords) {
        words.Line(word);
    }
    return words;
}

}  // namespace

void ChatListPages::AddRoutes(RouteTable& routes) const
{
    routes.GetFixed(kRoomsPath, Rooms(m_addresses, m_roomPorts));
    routes.GetFixed(kAdministratorsPath, Administrators());
    // The general list is the table alone, with no room words added.
    routes.GetFixed(kForbiddenWordsPath, ForbiddenWords({}));
    for (const ChatRoomPlan::Room& room : ChatRoomPlan::Rooms(1)) {
        if (room.words == ChatRoomPlan::Room::Words::Own) {
            // Each room with its own words is served at the same path that WordListOf advertises
            // for it.
            routes.GetFixed(RoomForbiddenWordsPath(room.key), ForbiddenWords(room.ownWords));
        }
    }
}

}  // namespace obk

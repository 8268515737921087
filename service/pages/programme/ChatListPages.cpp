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

constexpr const char* kForbiddenWords[] = {
    "바보", "멍청이", "꺼져", "닥쳐", "도배", "광고문의", "stupid", "idiot", "shut up", "spam",
};

AnswerText Rooms(const ServiceAddresses& addresses, const std::vector<int>& roomPorts)
{
    const std::string words = addresses.Http(ChatListPages::kForbiddenWordsPath);
    const std::vector<ChatRoomPlan::Room> plan = ChatRoomPlan::Rooms(roomPorts.size());
    AnswerText rooms;
    for (const char* channel : ChatRoomPlan::kChannels) {
        const auto inChannel = [channel](const ChatRoomPlan::Room& room) { return std::string_view(room.channel) == channel; };
        rooms.Line("[" + std::string(channel) + "]");
        rooms.Line("count=" + std::to_string(std::count_if(plan.begin(), plan.end(), inChannel)));
        for (const ChatRoomPlan::Room& room : plan) {
            if (inChannel(room)) {
                const std::string port = std::to_string(roomPorts.empty() ? 0 : roomPorts[room.server]);
                rooms.Fields({room.key, room.title, words, addresses.Host(), port});
            }
        }
    }
    return rooms;
}

AnswerText Administrators()
{
    AnswerText administrators;
    for (const ChatRoomPlan::Room& room : ChatRoomPlan::Rooms(1)) {
        std::string line = room.key + ";" + room.title + ";" + std::to_string(room.administrators.size()) + ";";
        for (const std::string& administrator : room.administrators) {
            line += administrator + ";";
        }
        administrators.Line(line);
    }
    return administrators;
}

AnswerText ForbiddenWords()
{
    AnswerText words;
    for (const char* word : kForbiddenWords) {
        words.Line(word);
    }
    return words;
}

}  // namespace

void ChatListPages::AddRoutes(RouteTable& routes) const
{
    routes.GetFixed(kRoomsPath, Rooms(m_addresses, m_roomPorts));
    routes.GetFixed(kAdministratorsPath, Administrators());
    routes.GetFixed(kForbiddenWordsPath, ForbiddenWords());
}

}  // namespace obk

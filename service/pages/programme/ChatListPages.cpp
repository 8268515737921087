#include "service/pages/programme/ChatListPages.h"

#include <string>
#include <vector>

#include "service/pages/programme/ProgrammeGrid.h"
#include "service/server/AnswerText.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

struct RadioChannel {
    const char* name;
    const char* dj;
};

constexpr RadioChannel kRadioChannels[] = {
    {"LarkFM", "larkdj"},
    {"PulseFM", "pulsedj"},
};

constexpr const char* kOperator = "obkadmin";
constexpr const char* kDemoAdministratorRoom = "LK102";
constexpr const char* kDemoListener = "demo";

constexpr const char* kForbiddenWords[] = {
    "바보", "멍청이", "꺼져", "닥쳐", "도배", "광고문의", "stupid", "idiot", "shut up", "spam",
};

AnswerText Rooms(const ServiceAddresses& addresses)
{
    const std::string server = addresses.ChatServer();
    const std::size_t colon = server.rfind(':');
    const std::string host = server.substr(0, colon);
    const std::string port = server.substr(colon + 1);
    const std::string words = addresses.Http(ChatListPages::kForbiddenWordsPath);
    AnswerText rooms;
    for (const RadioChannel& channel : kRadioChannels) {
        const std::vector<const ProgrammeGrid::Slot*> programmes = ProgrammeGrid::Programmes(channel.name);
        rooms.Line("[" + std::string(channel.name) + "]");
        rooms.Line("count=" + std::to_string(programmes.size()));
        for (const ProgrammeGrid::Slot* programme : programmes) {
            rooms.Fields({ProgrammeGrid::RoomKey(programme->id), programme->title, words, host, port});
        }
    }
    return rooms;
}

AnswerText Administrators()
{
    AnswerText administrators;
    for (const RadioChannel& channel : kRadioChannels) {
        for (const ProgrammeGrid::Slot* programme : ProgrammeGrid::Programmes(channel.name)) {
            const std::string key = ProgrammeGrid::RoomKey(programme->id);
            if (std::string_view(programme->id) == kDemoAdministratorRoom) {
                administrators.Fields({key, programme->title, "3", channel.dj, kOperator, kDemoListener});
            } else {
                administrators.Fields({key, programme->title, "2", channel.dj, kOperator});
            }
        }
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
    routes.GetFixed(kRoomsPath, Rooms(m_addresses));
    routes.GetFixed(kAdministratorsPath, Administrators());
    routes.GetFixed(kForbiddenWordsPath, ForbiddenWords());
}

}  // namespace obk

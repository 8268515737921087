/*
 * Builds the chat-room list from the programme grid. For each radio channel in kChannels order,
 * each programme the grid lists once gets a room keyed by its id, with its administrators, its
 * forbidden-word choice and a server index dealt in turn. WordsOf and AdministratorsOf read only
 * fixed tables keyed by programme id, so the same plan comes out on every call with the same
 * server count.
 */
#include "service/pages/programme/ChatRoomPlan.h"

#include <algorithm>
#include <string_view>

#include "service/pages/programme/ProgrammeGrid.h"

namespace obk {

namespace {

constexpr const char* kOperator = "obkadmin";
constexpr const char* kDemoAdministratorRoom = "LK102";
constexpr const char* kDemoListener = "demo";

struct RoomWords {
    std::string_view programmeId;
    std::vector<std::string> words;
};

// Words each show's listeners would rather not read, in Korean and in English.
const RoomWords kRoomWords[] = {
    {"LK102", {"늦잠", "Snooze"}},
    {"LK110", {"스포일러", "Spoiler"}},
    {"PS207", {"직캠", "Fancam"}},
};
constexpr std::string_view kRoomWithoutWords = "PS210";

// The no-words room is checked before the table. Only a table match fills ownWords, so ownWords
// stays empty for General and None.
ChatRoomPlan::Room::Words WordsOf(std::string_view programmeId, std::vector<std::string>& ownWords)
{
    if (programmeId == kRoomWithoutWords) {
        return ChatRoomPlan::Room::Words::None;
    }
    for (const RoomWords& room : kRoomWords) {
        if (room.programmeId == programmeId) {
            ownWords = room.words;
            return ChatRoomPlan::Room::Words::Own;
        }
    }
    return ChatRoomPlan::Room::Words::General;
}

std::vector<std::string> AdministratorsOf(std::string_view channel, std::string_view programmeId)
{
    // Any channel name other than LarkFM gets the PulseFM DJ.
    std::vector<std::string> administrators = {channel == "LarkFM" ? "larkdj" : "pulsedj", kOperator};
    if (programmeId == kDemoAdministratorRoom) {
        administrators.emplace_back(kDemoListener);
    }
    return administrators;
}

}  // namespace

std::vector<ChatRoomPlan::Room> ChatRoomPlan::Rooms(std::size_t serverCount)
{
    // Clamping to one keeps the modulo below from dividing by zero.
    const std::size_t servers = std::max<std::size_t>(serverCount, 1);
    std::vector<Room> rooms;
    for (const char* channel : kChannels) {
        for (const ProgrammeGrid::Slot* programme : ProgrammeGrid::Programmes(channel)) {
            std::vector<std::string> ownWords;
            const Room::Words words = WordsOf(programme->id, ownWords);
            // rooms.size() is read before push_back, so the indices run 0, 1, 2 and so on; with 3
            // servers the fourth room lands on server 0.
            rooms.push_back({channel, ProgrammeGrid::RoomKey(programme->id), programme->title,
                             AdministratorsOf(channel, programme->id), rooms.size() % servers, words,
                             std::move(ownWords)});
        }
    }
    return rooms;
}

}  // namespace obk

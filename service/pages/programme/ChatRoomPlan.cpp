#include "service/pages/programme/ChatRoomPlan.h"

#include <algorithm>
#include <string_view>

#include "service/pages/programme/ProgrammeGrid.h"

namespace obk {

namespace {

constexpr const char* kOperator = "obkadmin";
constexpr const char* kDemoAdministratorRoom = "LK102";
constexpr const char* kDemoListener = "demo";

std::vector<std::string> AdministratorsOf(std::string_view channel, std::string_view programmeId)
{
    std::vector<std::string> administrators = {channel == "LarkFM" ? "larkdj" : "pulsedj", kOperator};
    if (programmeId == kDemoAdministratorRoom) {
        administrators.emplace_back(kDemoListener);
    }
    return administrators;
}

}  // namespace

std::vector<ChatRoomPlan::Room> ChatRoomPlan::Rooms(std::size_t serverCount)
{
    const std::size_t servers = std::max<std::size_t>(serverCount, 1);
    std::vector<Room> rooms;
    for (const char* channel : kChannels) {
        for (const ProgrammeGrid::Slot* programme : ProgrammeGrid::Programmes(channel)) {
            rooms.push_back({channel, ProgrammeGrid::RoomKey(programme->id), programme->title,
                             AdministratorsOf(channel, programme->id), rooms.size() % servers});
        }
    }
    return rooms;
}

}  // namespace obk

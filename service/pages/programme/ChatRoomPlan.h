#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace obk {

// The chat rooms, one per programme of the two radio channels, with their administrators and the room server
// each is on. The lists the client reads and the room servers are made from this one plan, so a room is
// served where the list says and run by the administrators the list names.
class ChatRoomPlan {
public:
    struct Room {
        const char* channel;  // the list's section: "LarkFM" or "PulseFM"
        std::string key;
        const char* title;  // UTF-8
        // The channel's DJ and the broadcaster's operator, and on the morning show the demo listener, so that a
        // demo can use the administrator's commands.
        std::vector<std::string> administrators;
        // Which of the room servers holds it: the rooms are dealt to the servers in turn, in the list's order.
        std::size_t server;
        // The forbidden-word list the room names: most name the general one; a few name one of their own, the
        // general words and the room's own (UTF-8); one names none, so the client goes by its general list there.
        enum class Words { General, Own, None } words;
        std::vector<std::string> ownWords;
    };

    static constexpr const char* kChannels[] = {"LarkFM", "PulseFM"};

    // Every room in the list's order, dealt to this many room servers (one when 0).
    static std::vector<Room> Rooms(std::size_t serverCount);
};

}  // namespace obk

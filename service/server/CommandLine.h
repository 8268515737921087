#pragma once

#include <optional>
#include <string>
#include <vector>

#include "service/server/ServiceConfig.h"

namespace obk {

// The options of obk-service. Only the form of each value is checked here; whether the values make a
// service that can run is for ObkService::Start to say.
class CommandLine {
public:
    // Where the client looks for the notification chat server when the descriptor names no port.
    static constexpr int kDefaultChatPort = 22220;
    // Where the room list puts the chat rooms by default.
    static constexpr int kDefaultRoomPort = 22230;
    // Where the client's built-in descriptor looks for the head-count list.
    static constexpr int kDefaultHeadCountPort = 12380;

    // The arguments after the program name. An empty optional with the reason in `error` when they do not
    // parse or --data is missing.
    static std::optional<ServiceConfig> Parse(const std::vector<std::string>& arguments, std::string& error);
    static const char* Usage();
};

}  // namespace obk

#pragma once

#include "service/server/ServerClock.h"

namespace obk {

class RouteTable;

// The chat tab's introduction, "/chat/intro.html": what the chat is and the day's rooms of the two radio
// channels, one per programme of the broadcast day, the rooms open now marked.
class ChatIntroPage {
public:
    static constexpr const char* kPath = "/chat/intro.html";

    explicit ChatIntroPage(ServerClock clock) : m_clock(std::move(clock)) {}

    void AddRoutes(RouteTable& routes) const;

private:
    ServerClock m_clock;
};

}  // namespace obk

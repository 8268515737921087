#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "service/chat/ChatIdentity.h"
#include "service/chat/FloodGate.h"
#include "service/chat/HubThread.h"
#include "service/chat/RoomHeadCounts.h"

namespace obk {

class RoomHub;

// A chat room server: the rooms of the room list that name its port, each with its members, its administrators'
// freeze and mutes, on a plexer thread of its own. Start and Stop come from one thread, HeadCount from any.
class RoomServer {
public:
    static constexpr int kDefaultCapacity = 200;

    struct Room {
        std::string key;
        std::vector<std::string> administrators;
    };

    struct Options {
        std::string host = "127.0.0.1";
        // 0 listens on any free port.
        int port = 0;
        std::vector<Room> rooms;
        // Members a room takes at once.
        int capacity = kDefaultCapacity;
        // How fast one member's lines may come.
        FloodGate::Rate lineRate;
        // A connection that has not entered a room by then is closed.
        std::chrono::milliseconds loginLimit {30000};
    };

    RoomServer();
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // True once it listens; false, with nothing left running, when it cannot.
    bool Start(const Options& options, ChatIdentity identity);
    // Says MtClose to every connection and closes them, then ends the thread.
    void Stop();
    // The bound port; 0 while stopped.
    int Port() const { return m_thread.Port(); }
    // The members in the room now: 0 for an empty room, a room this server does not hold, and while stopped.
    int HeadCount(const std::string& roomKey) const { return m_headCounts.Of(roomKey); }

private:
    RoomHeadCounts m_headCounts;
    // Declared before the thread, which calls it until the thread has ended.
    std::unique_ptr<RoomHub> m_hub;
    HubThread m_thread;
};

}  // namespace obk

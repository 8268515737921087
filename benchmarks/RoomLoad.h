#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "benchmarks/RoomProtocol.h"

// Many clients of one chat room on loopback, driven from one thread on epoll: they enter the room, then each says
// a line at a fixed period, staggered so the room hears an even stream, and every member times every line it
// receives from the others.
class RoomLoad {
public:
    struct Result {
        long linesSent = 0;
        // Lines that reached members other than their sender, and lines that came back to their sender.
        long deliveries = 0;
        long echoes = 0;
        std::vector<std::int64_t> delaysNs;
    };

    RoomLoad(RoomProtocol& protocol, int port, int clients);
    ~RoomLoad();
    RoomLoad(const RoomLoad&) = delete;
    RoomLoad& operator=(const RoomLoad&) = delete;

    // Connects every client and waits until all are in the room; false, with the reason, when some could not.
    bool Enter(std::chrono::seconds limit, std::string& error);
    // Reads for the time given, so the notices of the entries are gone before the lines start.
    void Quiet(std::chrono::milliseconds time);
    // Every client says a line each period for the duration, then the lines still under way are awaited for at
    // most the drain time.
    Result Exchange(std::chrono::milliseconds period, std::chrono::milliseconds duration,
                    std::chrono::milliseconds drain);

private:
    struct Client {
        int fd = -1;
        bool entered = false;
        std::string received;
        std::string pending;
        bool watchingWrites = false;
    };

    bool Connect(int index, std::string& error);
    void Send(int index, const std::string& bytes);
    void Flush(int index);
    // Waits at most the time given for events and handles them; the events of lines go to the result.
    void Poll(std::chrono::milliseconds wait, Result* result);
    void Read(int index, Result* result);

    RoomProtocol& m_protocol;
    int m_port;
    int m_epoll = -1;
    std::vector<Client> m_clients;
    int m_entered = 0;
    int m_refused = 0;
};

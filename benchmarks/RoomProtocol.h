#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a chat room's load driver needs of one wire: how a client enters the room, how it says a line, and what it
// makes of the bytes that come. A line's text carries its send time and sender, so every member can time it.
class RoomProtocol {
public:
    struct Event {
        enum class Kind { Entered, Line, Answer, Refused };
        Kind kind = Kind::Line;
        // Line: when it was sent (steady clock, ns) and by which client.
        std::int64_t sentAt = 0;
        int sender = -1;
        // Answer: bytes to send back at once.
        std::string bytes;
    };

    virtual ~RoomProtocol() = default;

    virtual const char* Name() const = 0;
    // What client number `client` sends once connected.
    virtual std::string Greeting(int client) = 0;
    // One line of the client, with its text.
    virtual std::string LineOf(int client, const std::string& text) = 0;
    // Takes whole messages off the front of what the client has received, leaving a partial one.
    virtual void Consume(int client, std::string& received, std::vector<Event>& events) = 0;

    // The text of a line: its send time and its sender, then a sequence number.
    static std::string TextOf(std::int64_t sentAt, int sender, int sequence);
    // False for a text not made by TextOf.
    static bool ParseText(const std::string& text, std::int64_t& sentAt, int& sender);
};

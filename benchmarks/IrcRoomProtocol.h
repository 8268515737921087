#pragma once

#include <string>
#include <vector>

#include "benchmarks/RoomProtocol.h"

// IRC as the peer speaks it: NICK and USER, JOIN of one channel once welcomed, PRIVMSG to the channel, PONG to
// the server's PING. The server does not send a member's own lines back to it.
class IrcRoomProtocol : public RoomProtocol {
public:
    explicit IrcRoomProtocol(std::string channel) : m_channel(std::move(channel)) {}

    const char* Name() const override { return "ngircd"; }
    std::string Greeting(int client) override;
    std::string LineOf(int client, const std::string& text) override;
    void Consume(int client, std::string& received, std::vector<Event>& events) override;

private:
    void OnLine(const std::string& line, std::vector<Event>& events) const;

    std::string m_channel;
};

#pragma once

#include <string>
#include <vector>

#include "benchmarks/RoomProtocol.h"

// The room link of the program against obk-service's room server: the room login with the listener's web
// session, then MtChatSend with the seat; lines come back as MtChatLine to every member, the sender too.
class VelomiraRoomProtocol : public RoomProtocol {
public:
    // The listeners' ids and session keys, a client each.
    VelomiraRoomProtocol(std::string roomKey, std::vector<std::string> userIds, std::vector<std::string> keys);

    const char* Name() const override { return "velomira"; }
    std::string Greeting(int client) override;
    std::string LineOf(int client, const std::string& text) override;
    void Consume(int client, std::string& received, std::vector<Event>& events) override;

private:
    std::string m_roomKey;
    std::vector<std::string> m_userIds;
    std::vector<std::string> m_keys;
    std::vector<int> m_seats;
};

#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "service/chat/ChatIdentity.h"
#include "service/chat/ChatRoom.h"
#include "service/chat/ListeningHub.h"
#include "service/chat/RoomHeadCounts.h"
#include "service/chat/RoomLinks.h"

class UserRecordProfile;

namespace obk {

// A room server's side on its plexer thread: it listens, lets listeners into the rooms it holds with their web
// session, carries their lines to every member, enforces the administrators' freeze and mutes, tells members who
// comes and goes, keeps the rooms' head-counts where other threads read them, closes links that never log in, and
// says farewell at shutdown.
class RoomHub : public ListeningHub<RoomLinks> {
public:
    struct RoomSetup {
        std::string key;
        std::vector<std::string> administrators;
    };

    struct Setup {
        std::string host;
        int port = 0;
        std::vector<RoomSetup> rooms;
        ChatRoom::Limits limits;
        std::chrono::milliseconds loginLimit {30000};
        std::chrono::milliseconds muteTime {std::chrono::minutes(15)};
    };

    // The head-counts outlive the hub.
    RoomHub(Setup setup, ChatIdentity identity, RoomHeadCounts& headCounts);

    void OnSinkMessage(int ctrlId, CApiPlexerItem* item) override;

private:
    void OnLinkPacket(std::int64_t token, const RoomLinks::Link& link, const std::uint8_t* packet,
                      int size) override;
    // Takes the link's member out of its room and tells the others.
    void OnLinkEnding(std::int64_t token) override;
    void OnLogin(std::int64_t token, const std::uint8_t* packet, int size);
    void OnChat(std::int64_t token, const std::uint8_t* packet, int size);
    void OnAdmin(std::int64_t token, const std::uint8_t* packet, int size);
    // Answers a refused login with its result and ends the link once the answer has gone out.
    void Refuse(std::int64_t token, const std::string& userId, std::int32_t result);
    // Ends the link of the member the user already has in the room, without a farewell.
    void Evict(ChatRoom& room, const std::string& userId);
    // The room the link is seated in, with its member; false for a link that is not.
    bool SeatedMember(std::int64_t token, ChatRoom*& room, ChatRoom::Member*& member);
    // The target of a mute as this server knows it; false for a user it does not know.
    bool MuteTarget(ChatRoom& room, const std::string& userId, UserRecordProfile& target) const;
    ChatRoom* RoomOf(const std::string& key);

    void SendAll(const std::vector<void*>& connections, ChatMessage& message);

    Setup m_setup;
    ChatIdentity m_identity;
    RoomHeadCounts& m_headCounts;
    // By the room key in upper case, as keys are compared without regard to case.
    std::map<std::string, ChatRoom> m_rooms;
};

}  // namespace obk

#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Lib/socket/CApiPlexerOwner.h"
#include "Lib/socket/CApiSockManager.h"
#include "Lib/thread/CApiTcpEventSink.h"
#include "service/chat/ChatHubSignals.h"
#include "service/chat/ChatIdentity.h"
#include "service/chat/ChatRoom.h"
#include "service/chat/RoomLinks.h"

class CApiBaseMplexer;
class ChatMessage;
class UserRecordProfile;

namespace obk {

// A room server's side on its plexer thread: it listens, lets listeners into the rooms it holds with their web
// session, carries their lines to every member, enforces the administrators' freeze and mutes, tells members who
// comes and goes, closes links that never log in, and says farewell at shutdown.
class RoomHub : public CApiPlexerOwner, public CApiTcpEventSink {
public:
    // The control id of the listening socket manager: orders go to it.
    static constexpr int kControlId = 1;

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

    RoomHub(Setup setup, ChatIdentity identity);

    // Any thread: how the start and the farewell went.
    ChatHubSignals& Signals() { return m_signals; }

    void OnPlexerStarted(std::uint32_t plexerId, CApiPlexerHandle* handle) override;
    void OnPlexerClosed(std::uint32_t plexerId) override;
    bool OnPlexerMessage(std::uint32_t plexerId, CApiPlexerItem* item) override;
    void OnPlexerTimer(std::uint32_t plexerId, int timerId) override;

    void* OnSinkAccept(int ctrlId, void* conn, const char* peerIp) override;
    void OnSinkPacket(int ctrlId, void* linkObj, const std::uint8_t* packet, int size, std::int32_t batch) override;
    void OnSinkConnClosed(int ctrlId, void* linkObj) override;
    void OnSinkConnected(int ctrlId, void* linkObj) override;
    int OnSinkTimer(int ctrlId, int timerId) override;
    void OnSinkClosed(int ctrlId) override;
    void OnSinkMessage(int ctrlId, CApiPlexerItem* item) override;
    bool OnSinkTrace(int ctrlId, char* buffer, int size) override;

private:
    void OnLogin(std::int64_t token, const std::uint8_t* packet, int size);
    void OnChat(std::int64_t token, const std::uint8_t* packet, int size);
    void OnAdmin(std::int64_t token, const std::uint8_t* packet, int size);
    // Answers a refused login with its result and ends the link once the answer has gone out.
    void Refuse(std::int64_t token, const std::string& userId, std::int32_t result);
    // Ends the link of the member the user already has in the room, without a farewell.
    void Evict(ChatRoom& room, const std::string& userId);
    // Takes the link's member out of its room and tells the others.
    void Vacate(std::int64_t token);
    // The room the link is seated in, with its member; false for a link that is not.
    bool SeatedMember(std::int64_t token, ChatRoom*& room, ChatRoom::Member*& member);
    // The target of a mute as this server knows it; false for a user it does not know.
    bool MuteTarget(ChatRoom& room, const std::string& userId, UserRecordProfile& target) const;
    ChatRoom* RoomOf(const std::string& key);
    void SweepWaiting();
    void SayFarewell();

    bool Send(std::int64_t token, ChatMessage& message);
    void SendAll(const std::vector<void*>& connections, ChatMessage& message);
    // Ends the link once what was sent to it has gone out, so the client reads it first.
    void Finish(std::int64_t token);
    // Ends the link now.
    void Drop(std::int64_t token);
    void SignalDrainedWhenEmpty();

    Setup m_setup;
    ChatIdentity m_identity;
    CApiBaseMplexer* m_plexer = nullptr;
    CApiSockManager m_manager;
    RoomLinks m_links;
    // By the room key in upper case, as keys are compared without regard to case.
    std::map<std::string, ChatRoom> m_rooms;
    bool m_closingAll = false;
    ChatHubSignals m_signals;
};

}  // namespace obk

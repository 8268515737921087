#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "Lib/socket/CApiPlexerOwner.h"
#include "Lib/socket/CApiSockManager.h"
#include "Lib/thread/CApiTcpEventSink.h"
#include "service/chat/ChatHubSignals.h"
#include "service/chat/ChatIdentity.h"
#include "service/chat/NotifyLinks.h"

class CApiBaseMplexer;
class ChatMessage;
class UserRecord;

namespace obk {

// The notification server's side on its plexer thread: it listens, logs listeners in with their web session,
// keeps one live link per listener, closes links that never log in, and carries pushes and the shutdown's
// farewell. Only the calls marked so may come from other threads.
class NotifyHub : public CApiPlexerOwner, public CApiTcpEventSink {
public:
    // The control id of the listening socket manager: orders go to it.
    static constexpr int kControlId = 1;

    struct Setup {
        std::string host;
        int port = 0;
        std::chrono::milliseconds loginLimit {30000};
    };

    NotifyHub(Setup setup, ChatIdentity identity);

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
    void OnRelogin(std::int64_t token, const std::uint8_t* packet, int size);
    // Makes the link its member's live one, telling a link it replaces that the member logged in elsewhere.
    void Admit(std::int64_t token, const ChatIdentity::Member& member);
    // The record an accepted login is answered with.
    static UserRecord Answered(const UserRecord& sent, const ChatIdentity::Member& member);
    void SweepWaiting();
    void SayFarewell();

    bool Send(std::int64_t token, ChatMessage& message);
    // Ends the link once what was sent to it has gone out, so the client reads it first.
    void Finish(std::int64_t token);
    // Ends the link now.
    void Drop(std::int64_t token);
    void SignalDrainedWhenEmpty();

    Setup m_setup;
    ChatIdentity m_identity;
    CApiBaseMplexer* m_plexer = nullptr;
    CApiSockManager m_manager;
    NotifyLinks m_links;
    bool m_closingAll = false;
    ChatHubSignals m_signals;
};

}  // namespace obk

#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtClose.h"
#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/socket/CApiPlexerOwner.h"
#include "Lib/socket/CApiSockManager.h"
#include "Lib/thread/CApiTcpEventSink.h"
#include "Lib/util/CApiSerial.h"
#include "service/chat/ChatHubSignals.h"
#include "service/chat/ChatListening.h"

class ChatMessage;

namespace obk {

// What a chat server's hub does on its plexer thread whatever its links carry: it listens, keeps each accepted
// connection as a link of Links under a token until it closes, ends links that never log in, and says farewell
// at shutdown, signalling once the last link has closed. The hub says what packets and orders mean. Links keeps
// the links: Add, Find, Remove, MarkClosing, WaitingSince, Open and Empty, with a Link that has its conn and a
// state of which Closing is one.
template <class Links>
class ListeningHub : public CApiPlexerOwner, public CApiTcpEventSink {
public:
    // The control id of the listening socket manager: orders go to it.
    static constexpr int kControlId = 1;

    struct Listening {
        std::string host;
        int port = 0;
        const char* managerName = "";
        ChatListening::Limits limits;
        std::chrono::milliseconds loginLimit {30000};
    };

    // Any thread: how the start and the farewell went.
    ChatHubSignals& Signals() { return m_signals; }

    void OnPlexerStarted(std::uint32_t, CApiPlexerHandle* handle) final
    {
        m_plexer = static_cast<CApiBaseMplexer*>(handle);
        const CApiTcpSetting setting = ChatListening::Setting(m_listening.host, m_listening.port,
                                                              m_listening.managerName, m_listening.limits);
        if (!m_manager.Attach(kControlId, m_plexer, -1, &setting)) {
            m_signals.Failed();
            return;
        }
        m_plexer->SetTimer(kControlId, kSweepTimer, ChatListening::SweepInterval(m_listening.loginLimit));
        m_signals.Listening(ChatListening::BoundPort(*m_plexer));
    }

    void OnPlexerClosed(std::uint32_t) final { m_plexer = nullptr; }
    bool OnPlexerMessage(std::uint32_t, CApiPlexerItem*) final { return false; }
    void OnPlexerTimer(std::uint32_t, int) final {}

    void* OnSinkAccept(int, void* conn, const char*) final
    {
        if (m_closingAll) {
            return nullptr;
        }
        return LinkObjOf(m_links.Add(conn, Links::Clock::now()));
    }

    void OnSinkPacket(int, void* linkObj, const std::uint8_t* packet, int size, std::int32_t) final
    {
        const std::int64_t token = TokenOf(linkObj);
        const typename Links::Link* link = m_links.Find(token);
        if (link != nullptr && link->state != Links::State::Closing) {
            OnLinkPacket(token, *link, packet, size);
        }
    }

    void OnSinkConnClosed(int, void* linkObj) final
    {
        const std::int64_t token = TokenOf(linkObj);
        OnLinkEnding(token);
        m_links.Remove(token);
        SignalDrainedWhenEmpty();
    }

    void OnSinkConnected(int, void*) final {}

    int OnSinkTimer(int, int timerId) final
    {
        if (timerId == kSweepTimer) {
            SweepWaiting();
        }
        return 0;
    }

    void OnSinkClosed(int) final
    {
        m_links = Links();
        SignalDrainedWhenEmpty();
    }

    bool OnSinkTrace(int, char*, int) final { return false; }

protected:
    explicit ListeningHub(Listening listening) : m_listening(std::move(listening)), m_manager(GetRelay()) {}
    ~ListeningHub() = default;

    // A packet on a link that is not closing.
    virtual void OnLinkPacket(std::int64_t token, const typename Links::Link& link, const std::uint8_t* packet,
                              int size) = 0;
    // The link is about to end, by this side or the peer's; it is still kept.
    virtual void OnLinkEnding(std::int64_t) {}

    Links& Kept() { return m_links; }
    CApiSockManager& Manager() { return m_manager; }
    bool ClosingAll() const { return m_closingAll; }

    bool Send(std::int64_t token, ChatMessage& message)
    {
        const typename Links::Link* link = m_links.Find(token);
        CApiSerial packet;
        return link != nullptr && ChatPacket::Build(packet, message, ChatPacket::kNoSeat) &&
               m_manager.SendOne(link->conn, packet.GetData(), packet.GetSize(), false);
    }

    // Ends the link once what was sent to it has gone out, so the client reads it first.
    void Finish(std::int64_t token)
    {
        OnLinkEnding(token);
        if (const typename Links::Link* link = m_links.Find(token)) {
            m_manager.Shutdown(link->conn);
            m_links.MarkClosing(token);
        }
    }

    // Ends the link now.
    void Drop(std::int64_t token)
    {
        OnLinkEnding(token);
        if (const typename Links::Link* link = m_links.Find(token)) {
            m_links.MarkClosing(token);
            m_manager.CloseSock(link->conn);
        }
    }

    void SayFarewell()
    {
        m_closingAll = true;
        for (const std::int64_t token : m_links.Open()) {
            MtClose farewell;
            Send(token, farewell);
            Finish(token);
        }
        SignalDrainedWhenEmpty();
    }

private:
    static constexpr int kSweepTimer = 20;

    static std::int64_t TokenOf(void* linkObj)
    {
        return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(linkObj));
    }

    static void* LinkObjOf(std::int64_t token) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(token)); }

    void SweepWaiting()
    {
        for (const std::int64_t token : m_links.WaitingSince(Links::Clock::now() - m_listening.loginLimit)) {
            Drop(token);
        }
    }

    void SignalDrainedWhenEmpty()
    {
        if (m_closingAll && m_links.Empty()) {
            m_signals.Drained();
        }
    }

    Listening m_listening;
    CApiBaseMplexer* m_plexer = nullptr;
    CApiSockManager m_manager;
    Links m_links;
    bool m_closingAll = false;
    ChatHubSignals m_signals;
};

}  // namespace obk

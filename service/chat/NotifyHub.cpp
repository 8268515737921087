#include "service/chat/NotifyHub.h"

#include <openssl/rand.h>

#include <algorithm>

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtClose.h"
#include "Lib/chat/MtDuplicateLogin.h"
#include "Lib/chat/MtLoginAck.h"
#include "Lib/chat/MtLoginReq.h"
#include "Lib/chat/MtReloginAck.h"
#include "Lib/chat/MtReloginReq.h"
#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/util/CApiSerial.h"
#include "service/chat/ChatListening.h"
#include "service/chat/NotifyOrder.h"

namespace obk {

namespace {

constexpr int kSweepTimer = 20;
// Logins and their answers are a few hundred bytes; nothing a client sends this server is larger.
constexpr int kMostPacketBytes = 16 * 1024;
// A client that stops reading cannot make pushes pile up without end.
constexpr int kMostQueuedBytes = 1024 * 1024;

std::int64_t TokenOf(void* linkObj)
{
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(linkObj));
}

void* LinkObjOf(std::int64_t token)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(token));
}

// A fresh token for the listener's record; never all zeros, which the client holds before its first answer.
void FillUnique(UserRecord& record)
{
    do {
        if (RAND_bytes(reinterpret_cast<unsigned char*>(record.unique.data()),
                       static_cast<int>(record.unique.size() * sizeof(record.unique[0]))) != 1) {
            record.unique = {1, 0, 0, 0, 0};
        }
    } while (std::all_of(record.unique.begin(), record.unique.end(), [](std::int32_t word) { return word == 0; }));
}

}  // namespace

NotifyHub::NotifyHub(Setup setup, ChatIdentity identity)
    : m_setup(std::move(setup)), m_identity(std::move(identity)), m_manager(GetRelay())
{
}

void NotifyHub::OnPlexerStarted(std::uint32_t, CApiPlexerHandle* handle)
{
    m_plexer = static_cast<CApiBaseMplexer*>(handle);
    const CApiTcpSetting setting = ChatListening::Setting(m_setup.host, m_setup.port, "NotifyServer",
                                                          {kMostPacketBytes, kMostQueuedBytes});
    if (!m_manager.Attach(kControlId, m_plexer, -1, &setting)) {
        m_signals.Failed();
        return;
    }
    m_plexer->SetTimer(kControlId, kSweepTimer, ChatListening::SweepInterval(m_setup.loginLimit));
    m_signals.Listening(ChatListening::BoundPort(*m_plexer));
}

void NotifyHub::OnPlexerClosed(std::uint32_t)
{
    m_plexer = nullptr;
}

bool NotifyHub::OnPlexerMessage(std::uint32_t, CApiPlexerItem*)
{
    return false;
}

void NotifyHub::OnPlexerTimer(std::uint32_t, int)
{
}

void* NotifyHub::OnSinkAccept(int, void* conn, const char*)
{
    if (m_closingAll) {
        return nullptr;
    }
    return LinkObjOf(m_links.Add(conn, NotifyLinks::Clock::now()));
}

void NotifyHub::OnSinkPacket(int, void* linkObj, const std::uint8_t* packet, int size, std::int32_t)
{
    const std::int64_t token = TokenOf(linkObj);
    const NotifyLinks::Link* link = m_links.Find(token);
    if (link == nullptr || link->state == NotifyLinks::State::Closing) {
        return;
    }
    switch (ChatPacket::TypeOf(packet, size)) {
    case MtLoginReq::kId:
        OnLogin(token, packet, size);
        break;
    case MtReloginReq::kId:
        OnRelogin(token, packet, size);
        break;
    default:
        // A logged-in client has nothing else to say here; one that has not logged in is no client of ours.
        if (link->state != NotifyLinks::State::Live) {
            Drop(token);
        }
        break;
    }
}

void NotifyHub::OnSinkConnClosed(int, void* linkObj)
{
    m_links.Remove(TokenOf(linkObj));
    SignalDrainedWhenEmpty();
}

void NotifyHub::OnSinkConnected(int, void*)
{
}

int NotifyHub::OnSinkTimer(int, int timerId)
{
    if (timerId == kSweepTimer) {
        SweepWaiting();
    }
    return 0;
}

void NotifyHub::OnSinkClosed(int)
{
    m_links = NotifyLinks();
    SignalDrainedWhenEmpty();
}

void NotifyHub::OnSinkMessage(int, CApiPlexerItem* item)
{
    const auto* order = static_cast<const NotifyOrder*>(item);
    if (order->GetKind() == NotifyOrder::Kind::CloseAll) {
        SayFarewell();
        return;
    }
    const NotifyLinks::Link* live = m_links.LiveOf(order->UserId());
    if (live != nullptr) {
        m_manager.SendOne(live->conn, order->Packet().data(), static_cast<int>(order->Packet().size()), false);
    }
}

bool NotifyHub::OnSinkTrace(int, char*, int)
{
    return false;
}

// A request that does not read to its end is no login: the link ends without an answer.
void NotifyHub::OnLogin(std::int64_t token, const std::uint8_t* packet, int size)
{
    MtLoginReq request;
    if (!ChatPacket::Read(packet, size, request) || request.WasTruncated()) {
        Drop(token);
        return;
    }
    MtLoginAck answer;
    const std::optional<ChatIdentity::Member> member =
        m_identity.Check(request.record.id, request.record.sessionKey);
    if (!member) {
        answer.result = 1;
        answer.record.id = request.record.id;
        Send(token, answer);
        Finish(token);
        return;
    }
    Admit(token, *member);
    answer.result = 0;
    answer.record = Answered(request.record, *member);
    FillUnique(answer.record);
    Send(token, answer);
}

// The token the client echoes is not checked: after a restart of this server no token is known, and the current
// session key is what proves the listener.
void NotifyHub::OnRelogin(std::int64_t token, const std::uint8_t* packet, int size)
{
    MtReloginReq request;
    if (!ChatPacket::Read(packet, size, request) || request.WasTruncated()) {
        Drop(token);
        return;
    }
    MtReloginAck answer;
    const std::optional<ChatIdentity::Member> member =
        m_identity.Check(request.record.id, request.record.sessionKey);
    if (!member) {
        answer.result = 1;
        answer.record.id = request.record.id;
        Send(token, answer);
        Finish(token);
        return;
    }
    Admit(token, *member);
    answer.result = 0;
    answer.record = Answered(request.record, *member);
    answer.record.unique = request.record.unique;
    Send(token, answer);
}

void NotifyHub::Admit(std::int64_t token, const ChatIdentity::Member& member)
{
    const std::int64_t replaced = m_links.MakeLive(token, member.userId);
    if (replaced == 0) {
        return;
    }
    MtDuplicateLogin duplicate;
    Send(replaced, duplicate);
    Finish(replaced);
}

UserRecord NotifyHub::Answered(const UserRecord& sent, const ChatIdentity::Member& member)
{
    UserRecord record;
    record.id = member.userId;
    record.text3 = member.displayName;
    record.attempt = sent.attempt;
    record.sessionKey = sent.sessionKey;
    return record;
}

void NotifyHub::SweepWaiting()
{
    for (const std::int64_t token : m_links.WaitingSince(NotifyLinks::Clock::now() - m_setup.loginLimit)) {
        Drop(token);
    }
}

void NotifyHub::SayFarewell()
{
    m_closingAll = true;
    for (const std::int64_t token : m_links.Open()) {
        MtClose farewell;
        Send(token, farewell);
        Finish(token);
    }
    SignalDrainedWhenEmpty();
}

bool NotifyHub::Send(std::int64_t token, ChatMessage& message)
{
    const NotifyLinks::Link* link = m_links.Find(token);
    CApiSerial packet;
    return link != nullptr && ChatPacket::Build(packet, message, ChatPacket::kNoSeat) &&
           m_manager.SendOne(link->conn, packet.GetData(), packet.GetSize(), false);
}

void NotifyHub::Finish(std::int64_t token)
{
    if (const NotifyLinks::Link* link = m_links.Find(token)) {
        m_manager.Shutdown(link->conn);
        m_links.MarkClosing(token);
    }
}

void NotifyHub::Drop(std::int64_t token)
{
    if (const NotifyLinks::Link* link = m_links.Find(token)) {
        m_links.MarkClosing(token);
        m_manager.CloseSock(link->conn);
    }
}

void NotifyHub::SignalDrainedWhenEmpty()
{
    if (m_closingAll && m_links.Empty()) {
        m_signals.Drained();
    }
}

}  // namespace obk

#include "service/chat/NotifyHub.h"

#include <openssl/rand.h>

#include <algorithm>

#include "Lib/chat/MtDuplicateLogin.h"
#include "Lib/chat/MtLoginAck.h"
#include "Lib/chat/MtLoginReq.h"
#include "Lib/chat/MtReloginAck.h"
#include "Lib/chat/MtReloginReq.h"
#include "service/chat/NotifyOrder.h"

namespace obk {

namespace {

// Logins and their answers are a few hundred bytes; nothing a client sends this server is larger.
constexpr int kMostPacketBytes = 16 * 1024;
// A client that stops reading cannot make pushes pile up without end.
constexpr int kMostQueuedBytes = 1024 * 1024;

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

NotifyHub::NotifyHub(const Setup& setup, ChatIdentity identity)
    : ListeningHub({setup.host, setup.port, "NotifyServer", {kMostPacketBytes, kMostQueuedBytes}, setup.loginLimit}),
      m_identity(std::move(identity))
{
}

void NotifyHub::OnSinkMessage(int, CApiPlexerItem* item)
{
    const auto* order = static_cast<const NotifyOrder*>(item);
    if (order->GetKind() == NotifyOrder::Kind::CloseAll) {
        SayFarewell();
        return;
    }
    const NotifyLinks::Link* live = Kept().LiveOf(order->UserId());
    if (live != nullptr) {
        Manager().SendOne(live->conn, order->Packet().data(), static_cast<int>(order->Packet().size()), false);
    }
}

void NotifyHub::OnLinkPacket(std::int64_t token, const NotifyLinks::Link& link, const std::uint8_t* packet, int size)
{
    switch (ChatPacket::TypeOf(packet, size)) {
    case MtLoginReq::kId:
        OnLogin(token, packet, size);
        break;
    case MtReloginReq::kId:
        OnRelogin(token, packet, size);
        break;
    default:
        // A logged-in client has nothing else to say here; one that has not logged in is no client of ours.
        if (link.state != NotifyLinks::State::Live) {
            Drop(token);
        }
        break;
    }
}

// A request that does not read to its end is no login: the link ends without an answer. A login or relogin without
// a valid session is refused and the link ends; otherwise the link is admitted and the answer's record filled, to
// be sent by the caller. True when admitted.
template <typename Request, typename Answer>
bool NotifyHub::CheckLogin(std::int64_t token, const std::uint8_t* packet, int size, Request& request,
                           Answer& answer)
{
    if (!ChatPacket::Read(packet, size, request) || request.WasTruncated()) {
        Drop(token);
        return false;
    }
    const std::optional<ChatIdentity::Member> member =
        m_identity.Check(request.record.id, request.record.sessionKey);
    if (!member) {
        answer.result = 1;
        answer.record.id = request.record.id;
        Send(token, answer);
        Finish(token);
        return false;
    }
    Admit(token, *member);
    answer.result = 0;
    answer.record = Answered(request.record, *member);
    return true;
}

void NotifyHub::OnLogin(std::int64_t token, const std::uint8_t* packet, int size)
{
    MtLoginReq request;
    MtLoginAck answer;
    if (CheckLogin(token, packet, size, request, answer)) {
        FillUnique(answer.record);
        Send(token, answer);
    }
}

// The token the client echoes is not checked: after a restart of this server no token is known, and the current
// session key is what proves the listener.
void NotifyHub::OnRelogin(std::int64_t token, const std::uint8_t* packet, int size)
{
    MtReloginReq request;
    MtReloginAck answer;
    if (CheckLogin(token, packet, size, request, answer)) {
        answer.record.unique = request.record.unique;
        Send(token, answer);
    }
}

void NotifyHub::Admit(std::int64_t token, const ChatIdentity::Member& member)
{
    const std::int64_t replaced = Kept().MakeLive(token, member.userId);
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

}  // namespace obk

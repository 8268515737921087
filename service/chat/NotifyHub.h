#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "service/chat/ChatIdentity.h"
#include "service/chat/ListeningHub.h"
#include "service/chat/NotifyLinks.h"

class UserRecord;

namespace obk {

// The notification server's side on its plexer thread: it listens, logs listeners in with their web session,
// keeps one live link per listener, closes links that never log in, and carries pushes and the shutdown's
// farewell. Only the calls marked so may come from other threads.
class NotifyHub : public ListeningHub<NotifyLinks> {
public:
    struct Setup {
        std::string host;
        int port = 0;
        std::chrono::milliseconds loginLimit {30000};
    };

    NotifyHub(const Setup& setup, ChatIdentity identity);

    void OnSinkMessage(int ctrlId, CApiPlexerItem* item) override;

private:
    void OnLinkPacket(std::int64_t token, const NotifyLinks::Link& link, const std::uint8_t* packet,
                      int size) override;
    void OnLogin(std::int64_t token, const std::uint8_t* packet, int size);
    void OnRelogin(std::int64_t token, const std::uint8_t* packet, int size);
    template <typename Request, typename Answer>
    bool CheckLogin(std::int64_t token, const std::uint8_t* packet, int size, Request& request, Answer& answer);
    // Makes the link its member's live one, telling a link it replaces that the member logged in elsewhere.
    void Admit(std::int64_t token, const ChatIdentity::Member& member);
    // The record an accepted login is answered with.
    static UserRecord Answered(const UserRecord& sent, const ChatIdentity::Member& member);

    ChatIdentity m_identity;
};

}  // namespace obk

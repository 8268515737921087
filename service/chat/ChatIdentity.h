#pragma once

#include <optional>
#include <string>

#include "service/store/SessionKeys.h"

namespace obk {

class Store;

// Who a chat login speaks for: the web login's session key must be current and belong to the user id the login
// names. The chat servers answer with the member's display name from the store, never the one the client sent.
class ChatIdentity {
public:
    struct Member {
        std::string userId;
        // CP949, as the chat links carry texts.
        std::string displayName;
    };

    ChatIdentity(Store& store, SessionKeys keys);

    // The member when the key is current and theirs; empty otherwise, and for an empty id.
    std::optional<Member> Check(const std::string& userId, const std::string& sessionKey) const;
    // The member with this id, whatever their session; for naming a user to others.
    std::optional<Member> Find(const std::string& userId) const;

private:
    Store& m_store;
    SessionKeys m_keys;
};

}  // namespace obk

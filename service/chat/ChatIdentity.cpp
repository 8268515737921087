/*
 * Resolves chat logins to store members. Check ties a session key to the user id it names, then
 * Find reloads that member from the store and converts the display name to CP949.
 */
#include "service/chat/ChatIdentity.h"

#include "Lib/util/Cp949.h"
#include "service/store/Store.h"

namespace obk {

ChatIdentity::ChatIdentity(Store& store, SessionKeys keys) : m_store(store), m_keys(std::move(keys))
{
}

std::optional<ChatIdentity::Member> ChatIdentity::Check(const std::string& userId,
                                                        const std::string& sessionKey) const
{
    if (userId.empty()) {
        return std::nullopt;
    }
    const std::optional<std::string> owner = m_keys.Owner(sessionKey);
    // The key's owner must equal the named id exactly, so a current key belonging to another
    // member is refused.
    if (!owner || *owner != userId) {
        return std::nullopt;
    }
    return Find(userId);
}

std::optional<ChatIdentity::Member> ChatIdentity::Find(const std::string& userId) const
{
    if (userId.empty()) {
        return std::nullopt;
    }
    const std::optional<Store::Member> member = m_store.FindMember(userId);
    if (!member) {
        return std::nullopt;
    }
    // Only the display name is converted; the user id is passed on as the store holds it.
    return Member{member->userId, util::Cp949::FromUtf8Lossy(member->displayName)};
}

}  // namespace obk

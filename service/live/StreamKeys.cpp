/*
 * Issues and redeems the one-time stream keys. Issue makes a random 32-hex-digit key and records
 * its grant under the mutex. Take removes the grant as it looks it up. Expired grants are pruned
 * on each Issue, and Take checks expiry itself.
 */
#include "service/live/StreamKeys.h"

#include <openssl/rand.h>

#include <algorithm>

namespace obk {

namespace {

constexpr int kKeyBytes = 16;

// Hex digits need no escaping in the stream address the client builds from the key.
std::optional<std::string> RandomKey()
{
    unsigned char bytes[kKeyBytes];
    if (RAND_bytes(bytes, kKeyBytes) != 1) {
        return std::nullopt;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string key;
    for (const unsigned char byte : bytes) {
        // High nibble first, so each of the 16 bytes gives two digits and the key has 32.
        key += kDigits[byte >> 4];
        key += kDigits[byte & 0x0f];
    }
    return key;
}

}  // namespace

std::optional<std::string> StreamKeys::Issue(std::string_view channel, std::string_view userId)
{
    std::optional<std::string> key = RandomKey();
    if (!key) {
        return std::nullopt;
    }
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(m_mutex);
    // Pruning first means eviction only happens with 256 live keys out. All keys share kLifetime,
    // so the earliest expiry is the oldest key.
    Prune(now);
    if (m_grants.size() >= kMostKeys) {
        m_grants.erase(std::min_element(m_grants.begin(), m_grants.end(), [](const auto& a, const auto& b) {
            return a.second.expires < b.second.expires;
        }));
    }
    m_grants[*key] = Grant {std::string(channel), std::string(userId), now + kLifetime};
    return key;
}

std::optional<std::string> StreamKeys::Take(std::string_view key, std::string_view channel)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(m_mutex);
    const auto found = m_grants.find(key);
    if (found == m_grants.end()) {
        return std::nullopt;
    }
    // The grant is moved out before the erase, so the key is spent even when the channel or expiry
    // check below fails.
    const Grant grant = std::move(found->second);
    m_grants.erase(found);
    if (grant.channel != channel || grant.expires <= now) {
        return std::nullopt;
    }
    return grant.userId;
}

void StreamKeys::Prune(Clock::time_point now)
{
    std::erase_if(m_grants, [now](const auto& entry) { return entry.second.expires <= now; });
}

}  // namespace obk

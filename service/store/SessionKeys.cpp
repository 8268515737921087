/*
 * Issues, checks and revokes member session keys. Issue makes a random key, hands it out, and
 * stores only its SHA-256 hash with an expiry on the service clock. MemberOf and Owner hash the
 * key they are given and ask the store for an owner whose key is still current. Revoke deletes the
 * stored hash.
 */
#include "service/store/SessionKeys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <httplib.h>

#include "service/server/AnswerText.h"
#include "service/server/CivilStamp.h"
#include "service/store/Store.h"

namespace obk {

namespace {

constexpr int kKeyBytes = 32;

// Lower-case hex, two characters per byte: 32 random bytes give a 64-character key.
std::string Hex(const unsigned char* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0f];
    }
    return hex;
}

// Checks every value of the parameter, so that a second "userid" cannot slip past a check of the first.
bool NamesOnly(const httplib::Request& request, const char* name, const std::string& owner, bool& named)
{
    // A parameter that is absent has no values and passes; MemberOf uses named to require at least
    // one.
    const std::size_t count = request.get_param_value_count(name);
    for (std::size_t i = 0; i < count; ++i) {
        if (request.get_param_value(name, i) != owner) {
            return false;
        }
        named = true;
    }
    return true;
}

}  // namespace

SessionKeys::SessionKeys(Store& store, ServerClock clock) : m_store(store), m_clock(std::move(clock))
{
}

std::optional<std::string> SessionKeys::Issue(std::string_view userId) const
{
    unsigned char bytes[kKeyBytes];
    if (RAND_bytes(bytes, kKeyBytes) != 1) {
        return std::nullopt;
    }
    std::string key = Hex(bytes, kKeyBytes);
    // The raw bytes are wiped once the hex text has been made.
    OPENSSL_cleanse(bytes, sizeof bytes);
    const std::optional<std::string> hash = Hash(key);
    // The expiry is kLifetime, 12 hours, after the clock's current time.
    const std::string expiresAt = CivilStamp::FromStamp(m_clock.Now()).Plus(kLifetime).Stamp();
    // If the store cannot keep the key, it is not handed out.
    if (!hash || !m_store.SaveSessionKey(userId, *hash, expiresAt)) {
        return std::nullopt;
    }
    return key;
}

std::optional<std::string> SessionKeys::MemberOf(const httplib::Request& request) const
{
    // Both no key and two keys are refused, so that a key cannot be checked while a second one is
    // used.
    if (request.get_param_value_count("otpkey") != 1) {
        return std::nullopt;
    }
    const std::optional<std::string> owner = Owner(request.get_param_value("otpkey"));
    bool named = false;
    // With demo's key, "uid=demo" passes, "uid=demo&userid=mina" fails on the second name, and no
    // name at all fails because named stays false.
    if (!owner || !NamesOnly(request, "uid", *owner, named) || !NamesOnly(request, "userid", *owner, named) ||
        !named) {
        return std::nullopt;
    }
    return owner;
}

std::optional<std::string> SessionKeys::Owner(std::string_view key) const
{
    const std::optional<std::string> hash = Hash(key);
    if (!hash) {
        return std::nullopt;
    }
    return m_store.SessionKeyOwner(*hash, m_clock.Now());
}

void SessionKeys::Revoke(std::string_view key) const
{
    // A key that cannot be hashed is never stored, so there is nothing to delete.
    if (const std::optional<std::string> hash = Hash(key)) {
        m_store.DeleteSessionKey(*hash);
    }
}

void SessionKeys::Refuse(httplib::Response& response)
{
    response.status = 403;
    // 403 with an empty answer.
    AnswerText().Send(response);
}

std::optional<std::string> SessionKeys::Hash(std::string_view key)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (key.empty() || EVP_Digest(key.data(), key.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    // The 32 raw digest bytes, which the store keeps as a blob.
    return std::string(reinterpret_cast<const char*>(digest), size);
}

}  // namespace obk

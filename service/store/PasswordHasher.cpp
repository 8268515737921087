/*
 * Makes and checks salted password digests. Make draws a 16-byte random salt and derives a 32-byte
 * key from it with kIterations rounds. Matches derives again from the stored salt and count and
 * compares the two keys.
 */
#include "service/store/PasswordHasher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace obk {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// A damaged or forged row must not make one login attempt spin for minutes.
constexpr int kMostIterations = 10'000'000;

}  // namespace

std::optional<PasswordHasher::Digest> PasswordHasher::Make(std::string_view password)
{
    std::string salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
        return std::nullopt;
    }
    std::optional<std::string> key = Derive(password, salt, kIterations);
    if (!key) {
        return std::nullopt;
    }
    return Digest{std::move(salt), kIterations, std::move(*key)};
}

bool PasswordHasher::Matches(std::string_view password, const Digest& digest)
{
    // A stored key of the wrong length, or a count outside 1 to kMostIterations, is refused before
    // any derivation runs.
    if (digest.iterations < 1 || digest.iterations > kMostIterations || digest.key.size() != kKeyBytes) {
        return false;
    }
    const std::optional<std::string> key = Derive(password, digest.salt, digest.iterations);
    // CRYPTO_memcmp takes the same time wherever the keys differ, so the time taken does not show
    // how much of a guess was right.
    return key && CRYPTO_memcmp(key->data(), digest.key.data(), kKeyBytes) == 0;
}

std::optional<std::string> PasswordHasher::Derive(std::string_view password, std::string_view salt, int iterations)
{
    // OpenSSL takes the lengths as int; longer input is refused rather than cut short.
    if (password.size() > INT_MAX || salt.size() > INT_MAX) {
        return std::nullopt;
    }
    std::string key(kKeyBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), kKeyBytes, reinterpret_cast<unsigned char*>(key.data())) != 1) {
        return std::nullopt;
    }
    return key;
}

}  // namespace obk

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace obk {

// Salted PBKDF2-HMAC-SHA256 of member passwords: the store never holds a password itself.
class PasswordHasher {
public:
    static constexpr int kIterations = 150000;

    struct Digest {
        std::string salt;
        int iterations = 0;
        std::string key;
    };

    // A digest under a fresh random salt; empty when OpenSSL fails.
    static std::optional<Digest> Make(std::string_view password);
    // Compares in constant time; a digest with an implausible iteration count never matches.
    static bool Matches(std::string_view password, const Digest& digest);

private:
    static std::optional<std::string> Derive(std::string_view password, std::string_view salt, int iterations);
};

}  // namespace obk

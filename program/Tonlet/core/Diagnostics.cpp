/*
 * Writes text to standard error only after masking secrets: for each of the three key names, every
 * value that follows the key, up to the next '&', carriage return, newline, space, tab or the end,
 * becomes "***".
 */
#include "program/Tonlet/core/Diagnostics.h"

#include <cstdio>

namespace {

constexpr const char* kSecretNames[] = {"otpkey=", "pwd=", "password="};

}  // namespace

std::string MaskSecrets(const std::string& text)
{
    std::string masked = text;
    for (const char* name : kSecretNames) {
        const std::string_view key(name);
        // Searching again from at + 1 after the replace moves past the key just masked; for
        // example "pwd=ab&pwd=&x" becomes "pwd=***&pwd=***&x", because an empty value still gets
        // "***".
        for (size_t at = masked.find(key); at != std::string::npos; at = masked.find(key, at + 1)) {
            const size_t begin = at + key.size();
            const size_t end = masked.find_first_of("&\r\n \t", begin);
            masked.replace(begin, (end == std::string::npos ? masked.size() : end) - begin, "***");
        }
    }
    return masked;
}

void WriteDiagnostic(const std::string& text)
{
    std::fputs(MaskSecrets(text).c_str(), stderr);
    std::fflush(stderr);
}

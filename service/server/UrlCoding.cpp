/*
 * Percent-coding of bytes in both directions. Encode turns each byte that is not unreserved into
 * "%" and two upper-case hex digits. Decode undoes any well-formed escape and reads "+" as a
 * space.
 */
#include "service/server/UrlCoding.h"

namespace obk {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    // -1 tells Decode that the character is not a hex digit.
    return -1;
}

bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string UrlCoding::Encode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // A lower bound only: each escaped byte takes three characters.
    encoded.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (Unreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            // For "/" (0x2F) the high nibble 2 gives '2' and the low nibble 15 gives 'F', so the
            // result is "%2F".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0f];
        }
    }
    return encoded;
}

std::string UrlCoding::Decode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Encode never writes "+", so a space it encoded comes back through "%20", and "%2B" comes
        // back as a literal "+".
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the byte 'A'.
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

}  // namespace obk

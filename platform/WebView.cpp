/*
 * Translates addresses between the engine's percent-encoded UTF-8 and the program's CP949 text,
 * and decides which addresses a view may load. Reading from the engine walks the address one
 * position at a time: a whole escaped character first, then a raw UTF-8 sequence, then a single
 * byte. Writing to the engine converts to UTF-8 and escapes each non-ASCII byte, leaving ASCII,
 * '%' included, as it is.
 */
#include "platform/WebView.h"

#include "Lib/util/Cp949.h"
#include "Lib/util/Util.h"
#include "platform/UrlOpener.h"

namespace platform {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The byte of "%XY" at text[at], or -1 when there is no such escape there.
int EscapedByte(const std::string& text, std::size_t at)
{
    // An escape needs two characters after the '%', so one starting within the last two positions
    // is rejected.
    if (at + 2 >= text.size() || text[at] != '%') {
        return -1;
    }
    const int high = HexValue(text[at + 1]);
    const int low = HexValue(text[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot lead one.
std::size_t SequenceLength(unsigned char lead)
{
    // Leads 0xC0, 0xC1 and above 0xF4, continuation bytes 0x80 to 0xBF and ASCII bytes give 0, so
    // an escaped ASCII byte such as "%26" stays escaped.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Decodes the escaped UTF-8 character at text[at] when it is one whole, valid, non-ASCII character.
bool DecodeEscapedCharacter(const std::string& text, std::size_t at, std::string& utf8, std::size_t& consumed)
{
    const int lead = EscapedByte(text, at);
    const std::size_t length = lead < 0 ? 0 : SequenceLength(static_cast<unsigned char>(lead));
    if (length == 0) {
        return false;
    }
    std::string bytes(1, static_cast<char>(lead));
    for (std::size_t i = 1; i < length; ++i) {
        // Continuation bytes are escapes of their own, three characters apart: for "%C3%A9" the
        // lead 0xC3 gives length 2, 0xA9 is read at at + 3, and six characters are consumed. A
        // missing escape reads as -1 and fails the range check.
        const int next = EscapedByte(text, at + 3 * i);
        if (next < 0x80 || next > 0xBF) {
            return false;
        }
        bytes.push_back(static_cast<char>(next));
    }
    // A character CP949 lacks stays escaped, so nothing is lost.
    if (!util::Cp949::FromUtf8(bytes).has_value()) {
        return false;
    }
    utf8 = bytes;
    consumed = 3 * length;
    return true;
}

}  // namespace

std::string WebAddressFromEngine(const std::string& utf8Address)
{
    std::string cp949;
    std::size_t i = 0;
    while (i < utf8Address.size()) {
        std::string character;
        std::size_t consumed = 0;
        if (DecodeEscapedCharacter(utf8Address, i, character, consumed)) {
            cp949 += *util::Cp949::FromUtf8(character);
            i += consumed;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(utf8Address[i]);
        const std::size_t length = c < 0x80 ? 1 : SequenceLength(c);
        // Raw, unescaped UTF-8 is converted too, when the whole sequence lies inside the address.
        if (length > 1 && i + length <= utf8Address.size()) {
            const std::string raw = utf8Address.substr(i, length);
            if (const auto converted = util::Cp949::FromUtf8(raw)) {
                cp949 += *converted;
                i += length;
                continue;
            }
        }
        if (c < 0x80) {
            cp949.push_back(static_cast<char>(c));
        } else {
            // A byte that cannot be converted, such as a lone 0xFF, is written as "%FF".
            static constexpr char kHex[] = "0123456789ABCDEF";
            cp949 += '%';
            cp949 += kHex[c >> 4];
            cp949 += kHex[c & 15];
        }
        ++i;
    }
    return cp949;
}

std::string WebAddressToEngine(const std::string& cp949Address)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string engine;
    for (const char c : util::Cp949::ToUtf8Lossy(cp949Address)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            engine.push_back(c);
        } else {
            engine += '%';
            engine += kHex[byte >> 4];
            engine += kHex[byte & 15];
        }
    }
    return engine;
}

std::string LocalPageAddress(const std::string& pack, const std::string& file)
{
    return std::string(kLocalPageScheme) + "://" + pack + "/" + file;
}

bool IsLoadableWebAddress(const std::string& address, const std::vector<std::string>& allowedPrefixes)
{
    if (IsWebUrl(address) || address == "about:blank") {
        return true;
    }
    for (const std::string& prefix : allowedPrefixes) {
        // An empty prefix would match every address, so it is skipped; the match is exact and
        // case-sensitive.
        if (!prefix.empty() && address.compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace platform

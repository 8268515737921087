/*
 * Encodes the full user record on top of the second level, and converts the five token words to
 * and from 40 hex digits. UniqueText and SetUniqueText round-trip: the words {1,0,0,0,0} give
 * "00000001" followed by 32 zeros.
 */
#include "Lib/chat/UserRecord.h"

#include <cstdio>

#include "Lib/chat/ChatWire.h"

namespace {

// Returns the value of one hex digit of either case, or -1 for any other character, which
// SetUniqueText treats as a rejection.
int HexDigit(char c)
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
    return -1;
}

}  // namespace

void UserRecord::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    UserRecordProfile::Serialize(bWrite, clsSerial);
    ChatWire::Int(bWrite, clsSerial, attempt);
    // Takes each word by reference so that a read stores it in place.
    for (auto& word : unique) {
        ChatWire::Int(bWrite, clsSerial, word);
    }
    ChatWire::Text(bWrite, clsSerial, sessionKey);
    extra3.Serialize(bWrite, clsSerial);
}

std::string UserRecord::UniqueText() const
{
    char text[enUniqueTextLength + 1] = {};
    // Each word is printed through unsigned, so -1 becomes FFFFFFFF. %.8X pads to eight digits,
    // giving exactly 40 characters plus the terminator.
    std::snprintf(text, sizeof text, "%.8X%.8X%.8X%.8X%.8X", static_cast<unsigned>(unique[0]),
                  static_cast<unsigned>(unique[1]), static_cast<unsigned>(unique[2]), static_cast<unsigned>(unique[3]),
                  static_cast<unsigned>(unique[4]));
    return text;
}

bool UserRecord::SetUniqueText(const std::string& text)
{
    if (text.size() != enUniqueTextLength) {
        return false;
    }
    std::array<std::int32_t, enUniqueWords> words{};
    // Digits shift into words[i / 8] four bits at a time, so digits 0..7 build word 0 and
    // "0000000A" yields 10.
    for (size_t i = 0; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) {
            return false;
        }
        auto& word = words[i / 8];
        word = static_cast<std::int32_t>((static_cast<std::uint32_t>(word) << 4) | static_cast<std::uint32_t>(digit));
    }
    // Assigned only after all 40 digits parsed, so any failure leaves unique as it was.
    unique = words;
    return true;
}

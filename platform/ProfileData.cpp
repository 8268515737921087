/*
 * Keeps profile settings as ordered sections of keyed values and converts them to and from a
 * line-based text form. Find, Set and Merge match section and key names without regard to case,
 * and Set appends a new section or entry at the end, so Serialize writes them in the order they
 * were first set. Serialize writes each key as a quoted UTF-8 string and each value as a dword, a
 * quoted string, or a hex byte list when its CP949 text has no UTF-8 form. Parse reads that form
 * back, skipping any line it cannot read rather than failing.
 */
#include "platform/ProfileData.h"

#include <cstdio>
#include <optional>

#include "Lib/util/Util.h"

namespace platform {
namespace {

// Escapes quote, backslash and control bytes so the result stays on one line and Unquote reads it
// back; a byte 0x01 becomes \x01, while bytes 0x80 and up pass through unchanged.
std::string Quote(std::string_view utf8)
{
    std::string out = "\"";
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned char>(c));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// Answers -1 for a character that is no hexadecimal digit; every caller tests for it before using
// the value.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted string at pos; on success pos is just past the closing quote.
std::optional<std::string> Unquote(std::string_view line, size_t& pos)
{
    if (pos >= line.size() || line[pos] != '"') {
        return std::nullopt;
    }
    std::string out;
    for (size_t i = pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character leaves the escape unfinished, so the string is
        // refused.
        if (++i >= line.size()) {
            return std::nullopt;
        }
        switch (line[i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // \x needs two hex digits after it, as in \x0a; fewer refuse the whole string.
            if (i + 2 >= line.size() || HexDigit(line[i + 1]) < 0 || HexDigit(line[i + 2]) < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2]));
            i += 2;
            break;
        }
        // Any other escaped character stands for itself, which is how escaped quotes and
        // backslashes come back.
        default: out += line[i];
        }
    }
    // Reaching the end of the line without a closing quote is a failure.
    return std::nullopt;
}

// Writes two lower-case hex digits per byte, separated by commas: bytes 0x41 0xff give hex:41,ff,
// and no bytes give just hex:.
std::string ToHexList(std::string_view bytes)
{
    std::string out = "hex:";
    for (size_t i = 0; i < bytes.size(); ++i) {
        char buffer[4];
        std::snprintf(buffer, sizeof buffer, i == 0 ? "%02x" : ",%02x", static_cast<unsigned char>(bytes[i]));
        out += buffer;
    }
    return out;
}

std::optional<std::string> FromHexList(std::string_view list)
{
    std::string out;
    size_t i = 0;
    while (i < list.size()) {
        if (i + 1 >= list.size() || HexDigit(list[i]) < 0 || HexDigit(list[i + 1]) < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(HexDigit(list[i]) * 16 + HexDigit(list[i + 1]));
        i += 2;
        // A comma must follow each pair except the last; a trailing comma is accepted because the
        // loop then ends.
        if (i < list.size() && list[i++] != ',') {
            return std::nullopt;
        }
    }
    return out;
}

std::string FormatValue(const ProfileValue& value)
{
    if (value.kind == ProfileValue::Kind::Integer) {
        char buffer[24];
        // Integers are written as their 32-bit two's-complement pattern, so -1 becomes
        // dword:ffffffff.
        std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<std::uint32_t>(value.integer));
        return buffer;
    }
    // Text with a UTF-8 form is quoted readably; text without one is kept byte for byte as a hex
    // list.
    if (auto utf8 = util::Cp949::ToUtf8(value.text)) {
        return Quote(*utf8);
    }
    return ToHexList(value.text);
}

std::optional<ProfileValue> ParseValue(std::string_view text)
{
    if (!text.empty() && text.front() == '"') {
        size_t pos = 0;
        auto utf8 = Unquote(text, pos);
        // The quoted string must fill the whole value; anything after the closing quote refuses
        // it.
        if (!utf8 || pos != text.size()) {
            return std::nullopt;
        }
        auto cp949 = util::Cp949::FromUtf8(*utf8);
        if (!cp949) {
            return std::nullopt;
        }
        return ProfileValue::Text(std::move(*cp949));
    }
    // Exactly eight hex digits must follow dword:, read back into the same bit pattern, so
    // ffffffff gives -1.
    if (text.starts_with("dword:") && text.size() == 14) {
        std::uint32_t number = 0;
        for (const char c : text.substr(6)) {
            const int digit = HexDigit(c);
            if (digit < 0) {
                return std::nullopt;
            }
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        return ProfileValue::Integer(static_cast<std::int32_t>(number));
    }
    // A malformed hex list falls through to failure.
    if (text.starts_with("hex:")) {
        if (auto bytes = FromHexList(text.substr(4))) {
            return ProfileValue::Text(std::move(*bytes));
        }
    }
    return std::nullopt;
}

std::string_view TrimLineEnd(std::string_view line)
{
    // Strips a trailing carriage return, spaces and tabs, so files with CRLF line ends parse the
    // same.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

const ProfileValue* ProfileData::Find(std::string_view section, std::string_view key) const
{
    // Only the first section with a matching name is searched; a missing key there ends the
    // search.
    for (const auto& s : m_sections) {
        if (!util::EqualsNoCase(s.name, section)) {
            continue;
        }
        for (const auto& e : s.entries) {
            if (util::EqualsNoCase(e.key, key)) {
                return &e.value;
            }
        }
        return nullptr;
    }
    return nullptr;
}

// An existing key keeps its stored spelling and position and only takes the new value; a new
// section or key is appended with the spelling given.
void ProfileData::Set(std::string_view section, std::string_view key, ProfileValue value)
{
    Section* target = nullptr;
    for (auto& s : m_sections) {
        if (util::EqualsNoCase(s.name, section)) {
            target = &s;
            break;
        }
    }
    if (target == nullptr) {
        target = &m_sections.emplace_back(Section{std::string(section), {}});
    }
    for (auto& e : target->entries) {
        if (util::EqualsNoCase(e.key, key)) {
            e.value = std::move(value);
            return;
        }
    }
    target->entries.push_back(Entry{std::string(key), std::move(value)});
}

// Applies every entry of changes through Set, so matching keys are overwritten and the rest added;
// nothing is removed.
void ProfileData::Merge(const ProfileData& changes)
{
    for (const auto& s : changes.m_sections) {
        for (const auto& e : s.entries) {
            Set(s.name, e.key, e.value);
        }
    }
}

std::string ProfileData::Serialize() const
{
    std::string out = "; velomira profile\n";
    for (const auto& s : m_sections) {
        // Names go through the lossy conversion, so one without an exact UTF-8 form may read back
        // differently.
        out += "\n[" + util::Cp949::ToUtf8Lossy(s.name) + "]\n";
        for (const auto& e : s.entries) {
            out += Quote(util::Cp949::ToUtf8Lossy(e.key)) + "=" + FormatValue(e.value) + "\n";
        }
    }
    return out;
}

ProfileData ProfileData::Parse(std::string_view fileText)
{
    ProfileData data;
    std::string section;
    bool inSection = false;
    while (!fileText.empty()) {
        // The last line may lack a line feed; npos then consumes the rest of the text.
        const size_t end = fileText.find('\n');
        std::string_view line = TrimLineEnd(fileText.substr(0, end));
        fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        // A header whose name cannot become CP949 clears inSection, so its entries are dropped
        // until the next readable header.
        if (line.front() == '[' && line.back() == ']') {
            auto name = util::Cp949::FromUtf8(line.substr(1, line.size() - 2));
            inSection = name.has_value();
            section = name.value_or(std::string());
            continue;
        }
        size_t pos = 0;
        auto key = Unquote(line, pos);
        // Lines before the first header, and lines without a quoted key directly followed by =,
        // are skipped.
        if (!inSection || !key || pos >= line.size() || line[pos] != '=') {
            continue;
        }
        auto keyCp949 = util::Cp949::FromUtf8(*key);
        auto value = ParseValue(line.substr(pos + 1));
        // An entry whose key or value does not convert is skipped; a repeated key keeps the later
        // value through Set.
        if (keyCp949 && value) {
            data.Set(section, *keyCp949, std::move(*value));
        }
    }
    return data;
}

}  // namespace platform

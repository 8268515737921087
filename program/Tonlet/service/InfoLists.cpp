/*
 * Fetches the skin, tab skin and library lists and parses their lines into InfoRecords. Each Kind
 * selects its address key and the line prefixes it accepts. Fetch empties the kind's list and then
 * appends each parsed line as it arrives. m_running refuses a second fetch of the same kind while
 * one runs.
 */
#include "program/Tonlet/service/InfoLists.h"

#include <span>
#include <string>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/HttpFetch.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

constexpr std::size_t kLineBytes = 2048;

const char* AddressKey(InfoLists::Kind kind)
{
    switch (kind) {
    case InfoLists::Kind::Skins:
        return "skininfourl";
    case InfoLists::Kind::TabSkins:
        return "tabinfourl";
    default:
        return "dllinfourl";
    }
}

std::span<const std::string_view> PrefixesOf(InfoLists::Kind kind)
{
    // Skin lists also accept "_common_" and "emoticon" lines, and prefixes compare ignoring case.
    // Libraries is the default case in both switches.
    static constexpr std::string_view kSkins[] = {"skin", "_common_", "emoticon"};
    static constexpr std::string_view kTabSkins[] = {"skin"};
    static constexpr std::string_view kLibraries[] = {"dll"};
    switch (kind) {
    case InfoLists::Kind::Skins:
        return kSkins;
    case InfoLists::Kind::TabSkins:
        return kTabSkins;
    default:
        return kLibraries;
    }
}

// Fields end at ";" and at line ends; separators that follow one another count as one, so no field is empty.
std::vector<std::string> Fields(std::string_view line)
{
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line) {
        // Line ends count as separators, so the line feed that HttpFetch keeps never reaches the
        // last field. Because empty fields vanish, "a;;b" yields "a" and "b", and later values
        // move up one position.
        if (c == ';' || c == '\r' || c == '\n') {
            if (!field.empty()) {
                fields.push_back(std::move(field));
                field.clear();
            }
            continue;
        }
        field += c;
    }
    if (!field.empty()) {
        fields.push_back(std::move(field));
    }
    return fields;
}

}  // namespace

std::optional<InfoRecord> InfoLists::ParseLine(Kind kind, std::string_view line)
{
    // Only the first 2048 bytes of a line are examined.
    line = line.substr(0, kLineBytes);
    if (line.empty() || line.starts_with("//")) {
        return std::nullopt;
    }
    bool known = false;
    for (const std::string_view prefix : PrefixesOf(kind)) {
        known = known || util::StartsWithNoCase(line, prefix);
    }
    if (!known) {
        return std::nullopt;
    }
    const std::vector<std::string> fields = Fields(line);
    // Missing fields read as empty strings.
    const auto field = [&fields](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    InfoRecord record;
    record.id = field(0);
    record.version = field(1);
    record.name = field(2);
    record.url = field(3);
    record.size = field(4);
    // Only library records read the sixth field, as a leading integer.
    if (kind == Kind::Libraries) {
        record.extra = util::ParseLeadingInt(field(5));
    }
    return record;
}

bool InfoLists::Fetch(Kind kind, platform::HttpSession* session)
{
    bool& running = m_running[Index(kind)];
    if (running) {
        return false;
    }
    running = true;
    std::vector<InfoRecord>& list = m_lists[Index(kind)];
    list.clear();
    if (session != nullptr) {
        std::string answer;
        // The result is not checked, so a refused or broken fetch still returns true with whatever
        // lines arrived. Markup is kept.
        HttpFetch(session, g_descriptor.Get(AddressKey(kind)).c_str(), answer, nullptr, false,
                  [&list, kind](const std::string& line) {
                      if (auto record = ParseLine(kind, line)) {
                          list.push_back(std::move(*record));
                      }
                  });
    }
    running = false;
    return true;
}

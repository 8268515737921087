#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProfileValue {
    enum class Kind { Text, Integer };
    Kind kind = Kind::Text;
    std::string text;  // CP949
    std::int32_t integer = 0;

    static ProfileValue Text(std::string value) { return {Kind::Text, std::move(value), 0}; }
    static ProfileValue Integer(std::int32_t value) { return {Kind::Integer, {}, value}; }
    bool operator==(const ProfileValue&) const = default;
};

// The contents of a profile: sections of named values, names compared without case as in a registry,
// text and integer values kept apart. Keeps the order in which names first appeared.
class ProfileData {
public:
    const ProfileValue* Find(std::string_view section, std::string_view key) const;
    void Set(std::string_view section, std::string_view key, ProfileValue value);
    bool Empty() const { return m_sections.empty(); }
    // Sets every value of the changes on top of these contents.
    void Merge(const ProfileData& changes);

    // The file form: UTF-8 text, one "[section]" line per section and one "\"name\"=value" line per value,
    // where a value is "\"text\"", "dword:xxxxxxxx" or, for texts that are not valid CP949, "hex:xx,xx".
    std::string Serialize() const;
    // Lines that cannot be read are skipped.
    static ProfileData Parse(std::string_view fileText);

    bool operator==(const ProfileData&) const = default;

private:
    struct Entry {
        std::string key;
        ProfileValue value;
        bool operator==(const Entry&) const = default;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        bool operator==(const Section&) const = default;
    };

    std::vector<Section> m_sections;
};

}  // namespace platform

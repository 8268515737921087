/*
 * Turns list records and schedule values into the profile's text form and back, all of them going
 * through one field splitter.
 */
#include "program/Tonlet/settings/SettingsRecordCodec.h"

#include "Lib/util/Util.h"

namespace {

std::vector<std::string> SplitFields(const std::string& value)
{
    // Cutting the value to 2047 bytes first bounds every field, and an empty value gives no fields
    // at all.
    const std::string text = value.substr(0, SettingsRecordCodec::kMaxValueBytes);
    std::vector<std::string> fields;
    size_t start = 0;
    // The loop ends when start reaches the end, so a trailing separator adds no empty field:
    // "a;;b;" splits into "a", "" and "b".
    while (start < text.size()) {
        const size_t end = text.find_first_of(";\n", start);
        if (end == std::string::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

}  // namespace

InfoRecord SettingsRecordCodec::ReadRecord(const std::string& value, bool libraryForm)
{
    const auto fields = SplitFields(value);
    // Missing fields read as "", so "skin1;2" fills only the id and the version.
    const auto field = [&fields](size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    InfoRecord record{field(0), field(1), field(2), field(3), field(4)};
    if (libraryForm) {
        record.extra = util::ParseLeadingInt(field(5));
    }
    return record;
}

std::string SettingsRecordCodec::WriteRecord(const InfoRecord& record, bool libraryForm)
{
    std::string text = record.id + ";" + record.version + ";" + record.name + ";" + record.url + ";" + record.size + ";";
    if (libraryForm) {
        text += std::to_string(record.extra) + ";";
    }
    return text;
}

std::vector<std::string> SettingsRecordCodec::ReadScheduleIds(const std::string& value)
{
    auto fields = SplitFields(value);
    // Fields are counted before empties are dropped, so empty fields use up places among the 41.
    if (fields.size() > kMaxScheduleFields) {
        fields.resize(kMaxScheduleFields);
    }
    std::vector<std::string> ids;
    for (auto& field : fields) {
        if (!field.empty()) {
            ids.push_back(std::move(field));
        }
    }
    return ids;
}

#pragma once

#include <string>
#include <vector>

#include "program/Tonlet/settings/InfoRecord.h"

// The text forms in which the settings keep list records: fields each followed by ";".
class SettingsRecordCodec {
public:
    // Values longer than this are cut before they are split.
    static constexpr size_t kMaxValueBytes = 2047;
    static constexpr size_t kMaxScheduleFields = 41;

    // Fields are split at ";" and line feeds in order; an empty field keeps its place, so a record written with
    // an empty field reads back into the same positions. A library record without a sixth field reads it as 0.
    static InfoRecord ReadRecord(const std::string& value, bool libraryForm);
    static std::string WriteRecord(const InfoRecord& record, bool libraryForm);
    // The non-empty programme identifiers of a schedule value, from its first 41 fields.
    static std::vector<std::string> ReadScheduleIds(const std::string& value);
};

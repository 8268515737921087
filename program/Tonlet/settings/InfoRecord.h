#pragma once

#include <string>

// One entry of a skin, advertisement-skin, tab-skin or library list, as the service lists it and as the
// settings keep it.
struct InfoRecord {
    enum class State { AsRead = 0, ChosenForDownload = 1, Skipped = 2 };

    std::string id;       // "skin1", "_common_", "dll1", ...
    std::string version;
    std::string name;
    std::string url;
    std::string size;     // decimal bytes, kept as text
    int extra = 0;        // the sixth field of library records
    State state = State::AsRead;

    bool operator==(const InfoRecord&) const = default;
};

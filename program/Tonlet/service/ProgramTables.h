#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// The weekly programme tables the reservations are chosen from: for LarkFM a weekday and a weekend table, for
// PulseFM one table. A row is a start time ("hhmm", or "----" for a separator row), a programme id and a name.
class ProgramTables {
public:
    static constexpr int kWeekday = 0;
    static constexpr int kWeekend = 1;

    struct Entry {
        std::string start;
        std::string programId;
        std::string name;

        bool operator==(const Entry&) const = default;
    };

    // A table answer that cannot be read leaves the tables held before; false then.
    bool FetchProgramTables(platform::HttpSession* session);

    // The table of a channel (its name compared ignoring case) and day kind; empty for any other.
    const std::vector<Entry>& Table(std::string_view channel, int dayKind) const;

private:
    std::array<std::vector<Entry>, 3> m_tables;  // LarkFM weekday, LarkFM weekend, PulseFM
};

#pragma once

#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// Which tab of the side panel opens first at which time: lines "<start>;<end>;<tab name>;<link>", start and end
// each a stamp or an 8-digit date. A start date begins at 00:00:00, an end date runs until 23:59:59 of its day.
class TabMenuSchedule {
public:
    // A tab of the built-in tab menu.
    struct TabItem {
        std::string_view name;
        int id = 0;
    };
    struct Entry {
        std::optional<std::time_t> start;  // none when unreadable: the entry never runs
        std::optional<std::time_t> end;
        std::string tabName;
        std::string link;
        std::optional<int> itemId;  // the tab menu item named, when there is one

        bool operator==(const Entry&) const = default;
    };

    // Reads the schedule and names each entry's item among the tab menu's items (names compared ignoring case). A
    // schedule that cannot be read stays as it was; false then.
    bool FetchTabMenuSchedule(platform::HttpSession* session, std::span<const TabItem> items);

    const std::vector<Entry>& Entries() const { return m_entries; }
    // The first entry in list order whose start lies at or before now and whose end lies after it.
    std::optional<Entry> RunningAt(std::time_t now) const;

private:
    std::vector<Entry> m_entries;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// A list of at most 50 entries that fall due at set times: balloon notices, timed advertisements, the search
// keyword schedule, login and logout advertisements. An entry recurs daily at its start's time of day from its
// start until its end.
//
// Two line forms:
// - five fields, "<first date>;<last date>;<time of day>;<text>;<link>": every line counts toward the 50, a line
//   whose first field is not an 8-character date is skipped, and an entry's id is its line number from "001";
// - six fields, "<start date>;<start time>;<end date>;<end time>;<text>;<link>": lines of at least five fields
//   become entries, numbered from "000".
class TimedList {
public:
    static constexpr std::size_t kMaxEntries = 50;

    enum class Form { FiveFields, SixFields };
    enum class FetchResult { Fetched, Failed, Busy };

    struct Entry {
        std::string id;                    // three digits
        std::optional<std::time_t> start;  // none when its stamp cannot be read: such an entry never occurs
        std::optional<std::time_t> end;
        bool used = false;
        std::string text;
        std::string link;

        bool operator==(const Entry&) const = default;
    };
    struct Due {
        std::string id;
        std::int64_t seconds = 0;

        bool operator==(const Due&) const = default;
    };

    TimedList(const char* addressKey, Form form) : m_addressKey(addressKey), m_form(form) {}

    // Busy while the same list is being fetched already. A list that cannot be read stays as it was.
    FetchResult Fetch(platform::HttpSession* session);

    const std::vector<Entry>& Entries() const { return m_entries; }
    std::optional<Entry> Find(std::string_view id) const;
    // False when no entry has that id.
    bool MarkUsed(std::string_view id);

    // The unused entry whose next daily occurrence at or after now comes first (of equals, the one nearer the end
    // of the list), with the seconds until it.
    std::optional<Due> NextDue(std::time_t now) const;
    // The entry nearest the end of the list whose start lies at or before now and whose end lies after it.
    std::optional<Entry> RunningAt(std::time_t now) const;
    // The entry nearest the end of the list whose daily occurrence, from the start's to the end's time of day, has
    // begun and not ended at now, with the seconds until it ends. An end time of day at or before the start's
    // ends the occurrence on the next day; occurrences reaching past the entry's end do not count.
    std::optional<Due> OccurringAt(std::time_t now) const;

private:
    const char* m_addressKey;
    Form m_form;
    std::vector<Entry> m_entries;
    bool m_fetching = false;
};

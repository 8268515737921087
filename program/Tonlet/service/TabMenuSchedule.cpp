/*
 * Parses the tab menu schedule into entries whose start and end times may each be missing. Once
 * the whole answer has been read, each entry is linked to a tab menu item by name. Lines are
 * collected into a local vector, which replaces the stored schedule only after a successful read.
 * Lookups walk the entries in list order and take the first one running.
 */
#include "program/Tonlet/service/TabMenuSchedule.h"

#include <algorithm>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/AnswerLines.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

// A line is split into at most ten fields, of which only the first four are used.
constexpr int kMaxFields = 10;
constexpr int kMinFields = 3;
constexpr std::size_t kDateLength = 8;

std::optional<std::time_t> StartOf(const std::string& text)
{
    std::time_t time = 0;
    // A field of exactly eight characters is read as a date and anything else as a full stamp; a
    // parse that does not answer 1 gives no time.
    const int read = text.size() == kDateLength ? ParseDate(text, time) : ParseStamp(text, time);
    return read == 1 ? std::optional<std::time_t>(time) : std::nullopt;
}

std::optional<std::time_t> EndOf(const std::string& text)
{
    // An eight-character end date D is read as D followed by 235959, so the entry runs through the
    // last second of that day. A full stamp is read unchanged.
    return StartOf(text.size() == kDateLength ? text + "235959" : text);
}

std::optional<int> ItemIdOf(const std::string& tabName, std::span<const TabMenuSchedule::TabItem> items)
{
    const auto found = std::find_if(items.begin(), items.end(), [&tabName](const TabMenuSchedule::TabItem& item) {
        return util::EqualsNoCase(item.name, tabName);
    });
    return found != items.end() ? std::optional<int>(found->id) : std::nullopt;
}

}  // namespace

bool TabMenuSchedule::FetchTabMenuSchedule(platform::HttpSession* session, std::span<const TabItem> items)
{
    std::vector<Entry> entries;
    const bool read = FetchAnswerLines(session, g_descriptor.Get("tabmenuscheduleurl"), nullptr, false,
                                       [&entries](const std::string& line) {
                                           std::vector<std::string> fields;
                                           if (SplitFields(line, fields, kMaxFields) < kMinFields) {
                                               return;
                                           }
                                           // A three-field line has no link; padding to four
                                           // fields gives it an empty one.
                                           fields.resize(std::max<std::size_t>(fields.size(), 4));
                                           entries.push_back(
                                               {StartOf(fields[0]), EndOf(fields[1]), fields[2], fields[3], {}});
                                       });
    if (!read) {
        return false;
    }
    // Items are named only after a successful read, so a failed fetch touches neither the entries
    // nor their item ids.
    for (Entry& entry : entries) {
        entry.itemId = ItemIdOf(entry.tabName, items);
    }
    m_entries = std::move(entries);
    return true;
}

std::optional<TabMenuSchedule::Entry> TabMenuSchedule::RunningAt(std::time_t now) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [now](const Entry& e) {
        // An entry with an unreadable start or end never runs, and the end itself is excluded.
        return e.start && e.end && *e.start <= now && now < *e.end;
    });
    return found != m_entries.end() ? std::optional<Entry>(*found) : std::nullopt;
}

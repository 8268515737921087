/*
 * Reads timed lists from the service and answers which entry falls due next or is running at a
 * given time. Fetch parses the lines, in the form chosen at construction, into a local vector.
 * That vector replaces the stored list only after a full read, and a guard makes a fetch begun
 * while another is under way answer Busy. Entries recur daily: NextDue moves each unused entry's
 * start time of day onto today or tomorrow, OccurringAt looks for an occurrence begun today or
 * yesterday that contains now, and RunningAt uses the plain start and end. All day arithmetic is
 * in local time, through localtime_r and mktime.
 */
#include "program/Tonlet/service/TimedList.h"

#include <algorithm>
#include <cstdio>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/ReentryGuard.h"
#include "program/Tonlet/service/AnswerLines.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

constexpr std::size_t kDateLength = 8;

std::string IdOf(std::size_t number)
{
    char id[32];
    std::snprintf(id, sizeof id, "%03zu", number);
    return id;
}

std::optional<std::time_t> StampOf(const std::string& text)
{
    std::time_t time = 0;
    if (ParseStamp(text, time) != 1) {
        return std::nullopt;
    }
    return time;
}

std::tm LocalTm(std::time_t time)
{
    std::tm tm{};
    // localtime_r fills this caller-owned tm instead of a shared static buffer.
    localtime_r(&time, &tm);
    return tm;
}

int SecondOfDay(const std::tm& tm)
{
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

// Local time dayOffset days after the date of day, at the time of day of timeOfDay.
std::time_t OnDay(const std::tm& day, int dayOffset, const std::tm& timeOfDay)
{
    std::tm tm{};
    tm.tm_year = day.tm_year;
    tm.tm_mon = day.tm_mon;
    // The day may run past the month's end or below 1, and mktime normalizes it; e.g. day 31 plus
    // 1 becomes the 1st of the next month.
    tm.tm_mday = day.tm_mday + dayOffset;
    tm.tm_hour = timeOfDay.tm_hour;
    tm.tm_min = timeOfDay.tm_min;
    tm.tm_sec = timeOfDay.tm_sec;
    // With -1, mktime decides daylight saving for the target date itself.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::optional<std::time_t> NextOccurrence(const TimedList::Entry& entry, std::time_t now)
{
    // Used entries, and entries with unreadable times, never fall due.
    if (entry.used || !entry.start || !entry.end) {
        return std::nullopt;
    }
    std::time_t occurrence = *entry.start;
    // A start still ahead is due at its own time. Once the start has passed, the entry recurs at
    // that time of day today, or tomorrow if today's time has gone. Example: a start at 09:00 on
    // an earlier day with now at 10:00 gives tomorrow 09:00, 82800 seconds away.
    if (occurrence < now) {
        const std::tm today = LocalTm(now);
        const std::tm start = LocalTm(*entry.start);
        occurrence = OnDay(today, 0, start);
        if (occurrence < now) {
            occurrence = OnDay(today, 1, start);
        }
    }
    // Once the next occurrence would fall after the entry's end, there are no more occurrences.
    if (*entry.end < occurrence) {
        return std::nullopt;
    }
    return occurrence;
}

// The end of the daily occurrence that contains now, when one does: the occurrence begun today or, for one that
// runs past midnight, yesterday; it must lie wholly between the entry's start and end.
std::optional<std::time_t> OccurrenceEnd(const TimedList::Entry& entry, std::time_t now)
{
    if (!entry.start || !entry.end) {
        return std::nullopt;
    }
    const std::tm today = LocalTm(now);
    const std::tm start = LocalTm(*entry.start);
    const std::tm end = LocalTm(*entry.end);
    // Example: a start at 22:00 and an end at 02:00 give overnight 1, so the occurrence begun
    // yesterday at 22:00 ends today at 02:00. At 01:00 the day -1 pass finds it with 3600 seconds
    // left. Equal times of day make a 24-hour occurrence.
    const int overnight = SecondOfDay(end) <= SecondOfDay(start) ? 1 : 0;
    // Today's occurrence is tried before yesterday's.
    for (const int day : {0, -1}) {
        const std::time_t begins = OnDay(today, day, start);
        const std::time_t ends = OnDay(today, day + overnight, end);
        if (begins <= now && now < ends && *entry.start <= begins && ends <= *entry.end) {
            return ends;
        }
    }
    return std::nullopt;
}

// A line of the five-field form, the lineNumber-th of the answer.
void ReadFiveFieldLine(const std::string& line, std::size_t lineNumber, std::vector<TimedList::Entry>& entries)
{
    std::vector<std::string> fields;
    SplitFields(line, fields, 5);
    // A line whose first field is not eight characters is skipped, but the caller has already
    // counted it, so ids keep matching line numbers.
    if (fields.empty() || fields[0].size() != kDateLength) {
        return;
    }
    // Missing text or link fields become empty.
    fields.resize(5);
    // Both ends share the third field's time of day: the first date with it gives the start, and
    // the last date with it gives the end.
    entries.push_back({IdOf(lineNumber), StampOf(fields[0] + fields[2]), StampOf(fields[1] + fields[2]), false,
                       fields[3], fields[4]});
}

void ReadSixFieldLine(const std::string& line, std::vector<TimedList::Entry>& entries)
{
    std::vector<std::string> fields;
    // A line with fewer than five fields is skipped without taking a number, so ids stay
    // consecutive among the kept entries.
    if (SplitFields(line, fields, 6) < 5) {
        return;
    }
    fields.resize(6);
    // The id is the number of entries kept so far, so ids run "000", "001" and onward.
    entries.push_back({IdOf(entries.size()), StampOf(fields[0] + fields[1]),
                       StampOf(fields[2] + fields[3]), false, util::TrimBlanks(fields[4]), fields[5]});
}

}  // namespace

TimedList::FetchResult TimedList::Fetch(platform::HttpSession* session)
{
    const ReentryGuard guard(m_fetching);
    if (!guard.Entered()) {
        return FetchResult::Busy;
    }
    std::vector<Entry> entries;
    std::size_t lineCount = 0;
    const bool read = FetchAnswerLines(session, g_descriptor.Get(m_addressKey), nullptr, false,
                                       [this, &lineCount, &entries](const std::string& line) {
                                           // The six-field form stops after 50 kept entries. The
                                           // five-field form stops after the 50th line, whether or
                                           // not that line was kept.
                                           if (m_form == Form::SixFields) {
                                               if (entries.size() < kMaxEntries) {
                                                   ReadSixFieldLine(line, entries);
                                               }
                                           } else if (++lineCount <= kMaxEntries) {
                                               ReadFiveFieldLine(line, lineCount, entries);
                                           }
                                       });
    // A failed read keeps the old list, used flags included.
    if (!read) {
        return FetchResult::Failed;
    }
    // A new list starts with every used flag cleared.
    m_entries = std::move(entries);
    return FetchResult::Fetched;
}

std::optional<TimedList::Entry> TimedList::Find(std::string_view id) const
{
    // Ids are unique within one fetch, so the first match is the only one.
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
    return found != m_entries.end() ? std::optional<Entry>(*found) : std::nullopt;
}

bool TimedList::MarkUsed(std::string_view id)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
    if (found == m_entries.end()) {
        return false;
    }
    found->used = true;
    return true;
}

std::optional<TimedList::Due> TimedList::NextDue(std::time_t now) const
{
    std::optional<Due> due;
    for (const Entry& entry : m_entries) {
        const auto occurrence = NextOccurrence(entry, now);
        // The <= lets a later entry with an equal wait replace an earlier one, which makes the
        // entry nearer the end win ties.
        if (occurrence && (!due || *occurrence - now <= due->seconds)) {
            due = Due{entry.id, *occurrence - now};
        }
    }
    return due;
}

std::optional<TimedList::Entry> TimedList::RunningAt(std::time_t now) const
{
    // The search runs in reverse, so the entry nearest the end of the list wins.
    const auto found = std::find_if(m_entries.rbegin(), m_entries.rend(), [now](const Entry& e) {
        return e.start && e.end && *e.start <= now && now < *e.end;
    });
    return found != m_entries.rend() ? std::optional<Entry>(*found) : std::nullopt;
}

std::optional<TimedList::Due> TimedList::OccurringAt(std::time_t now) const
{
    // Also in reverse: when occurrences overlap, later entries take precedence.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (const auto ends = OccurrenceEnd(*entry, now)) {
            return Due{entry->id, *ends - now};
        }
    }
    return std::nullopt;
}

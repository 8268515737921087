/*
 * Reads the programme table answer into three row lists and serves them by channel and day kind.
 * The answer is a run of sections. A known section name picks one slot through kSections, and the
 * full rows after it go to that slot until the next section name. The new lists replace the held
 * ones only when the whole answer was read. Table finds its slot through the same array, so the
 * order of kSections must match the slot order of m_tables.
 */
#include "program/Tonlet/service/ProgramTables.h"

#include <optional>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/AnswerLines.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

struct Section {
    std::string_view section;
    std::string_view channel;
    int dayKind;
};

// The position of an entry is its table slot. PulseFM has no weekend entry, so Table("PulseFM",
// kWeekend) finds nothing and returns the shared empty list.
constexpr Section kSections[] = {
    {"LarkFM-WeekDay", "LarkFM", ProgramTables::kWeekday},
    {"LarkFM-WeekEnd", "LarkFM", ProgramTables::kWeekend},
    {"PulseFM", "PulseFM", ProgramTables::kWeekday},
};

std::optional<std::size_t> TableIndex(std::string_view channel, int dayKind)
{
    for (std::size_t i = 0; i < std::size(kSections); ++i) {
        if (util::EqualsNoCase(kSections[i].channel, channel) && kSections[i].dayKind == dayKind) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> TableOfSection(std::string_view section)
{
    for (std::size_t i = 0; i < std::size(kSections); ++i) {
        if (util::EqualsNoCase(kSections[i].section, section)) {
            return i;
        }
    }
    return std::nullopt;
}

// Only full rows count; the service writes its separator rows with placeholder fields for that reason.
std::optional<ProgramTables::Entry> EntryOf(const std::string& line)
{
    std::vector<std::string> fields;
    // SplitFields stops at three fields, and every one of them must be non-empty.
    if (SplitFields(line, fields, 3) < 3 || fields[0].empty() || fields[1].empty() || fields[2].empty()) {
        return std::nullopt;
    }
    return ProgramTables::Entry{fields[0], fields[1], fields[2]};
}

}  // namespace

bool ProgramTables::FetchProgramTables(platform::HttpSession* session)
{
    std::array<std::vector<Entry>, 3> tables;
    std::optional<std::size_t> selected;
    const bool read = FetchAnswerLines(session, g_descriptor.Get("pgmtableurl"), nullptr, true,
                                       [&tables, &selected](const std::string& line) {
                                           std::string section;
                                           if (GetSectionName(line, section) == 1) {
                                               // A section name not in kSections clears the
                                               // selection, so its rows are dropped until a known
                                               // section starts. Rows before the first section are
                                               // dropped too. A section that appears twice adds its
                                               // rows to the same slot.
                                               selected = TableOfSection(section);
                                           } else if (auto entry = EntryOf(line); entry && selected) {
                                               tables[*selected].push_back(std::move(*entry));
                                           }
                                       });
    if (read) {
        m_tables = std::move(tables);
    }
    return read;
}

const std::vector<ProgramTables::Entry>& ProgramTables::Table(std::string_view channel, int dayKind) const
{
    static const std::vector<Entry> kNone;
    const auto index = TableIndex(channel, dayKind);
    return index ? m_tables[*index] : kNone;
}

/*
 * Reads the broadcast plan into channels and hands out copies of channels and programmes. A
 * PlanReader receives each answer line, and its result replaces m_channels only after a complete,
 * successful answer. The ReentryGuard on m_fetching refuses a second fetch, and Find answers
 * nothing while m_fetching is set.
 */
#include "program/Tonlet/service/BroadcastPlan.h"

#include <algorithm>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/ReentryGuard.h"
#include "program/Tonlet/service/AnswerLines.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/ProgramTables.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

constexpr int kMaxLineFields = 20;
constexpr int kMinProgramFields = 8;
constexpr std::size_t kStartField = 5;
constexpr std::size_t kEndField = 6;
constexpr std::size_t kVisibleRadioField = 8;

std::optional<std::time_t> StampOf(const std::string& field)
{
    std::time_t time = 0;
    if (ParseStamp(field, time) != 1) {
        return std::nullopt;
    }
    return time;
}

// Builds the channel list of a plan answer one line at a time.
class PlanReader {
public:
    void Read(const std::string& line)
    {
        std::string name;
        // A section line makes its channel current. A name seen again, in any case, continues the
        // existing channel, which keeps the spelling it was first seen with.
        if (GetSectionName(line, name) == 1) {
            m_current = IndexOf(name);
            m_section = name;
            return;
        }
        std::vector<std::string> fields;
        // Lines before the first section, and lines with fewer than eight of at most twenty split
        // fields, are dropped.
        if (!m_current || SplitFields(line, fields, kMaxLineFields) < kMinProgramFields) {
            return;
        }
        BroadcastPlan::Program program;
        program.section = m_section;
        // Fields past the twelfth are dropped, and missing ones stay empty. A line of eight fields
        // therefore has an empty ninth field, so VisibleRadio is false.
        std::copy_n(fields.begin(), std::min<std::size_t>(fields.size(), BroadcastPlan::kFields),
                    program.fields.begin());
        m_channels[*m_current].programs.push_back(std::move(program));
    }

    std::vector<BroadcastPlan::Channel> Take() { return std::move(m_channels); }

private:
    std::size_t IndexOf(const std::string& name)
    {
        for (std::size_t i = 0; i < m_channels.size(); ++i) {
            if (util::EqualsNoCase(m_channels[i].name, name)) {
                return i;
            }
        }
        m_channels.push_back({name, {}});
        return m_channels.size() - 1;
    }

    std::vector<BroadcastPlan::Channel> m_channels;
    std::optional<std::size_t> m_current;
    std::string m_section;
};

}  // namespace

std::optional<std::time_t> BroadcastPlan::Program::Start() const
{
    return StampOf(fields[kStartField]);
}

std::optional<std::time_t> BroadcastPlan::Program::End() const
{
    return StampOf(fields[kEndField]);
}

bool BroadcastPlan::Program::VisibleRadio() const
{
    return util::EqualsNoCase(fields[kVisibleRadioField], "on");
}

bool BroadcastPlan::Program::IsOnAirAt(std::time_t now) const
{
    const auto start = Start();
    const auto end = End();
    return start && end && *start <= now && now < *end;
}

bool BroadcastPlan::FetchBroadcastPlan(platform::HttpSession* session)
{
    bool read = false;
    {
        const ReentryGuard guard(m_fetching);
        if (!guard.Entered() || session == nullptr) {
            return false;
        }
        PlanReader reader;
        read = FetchAnswerLines(session, g_descriptor.Get("programurl"), nullptr, true,
                                [&reader](const std::string& line) { reader.Read(line); });
        // On a failed read m_channels keeps the plan held before, or stays empty when there was
        // none.
        if (read) {
            m_channels = reader.Take();
        }
    }
    // This runs after the guard's block has ended, even when the plan read failed. A refused call,
    // or one without a session, returned above without fetching the tables.
    g_programTables.FetchProgramTables(session);
    return read;
}

const std::vector<BroadcastPlan::Channel>& BroadcastPlan::Channels() const
{
    // A static empty list stands for "no plan", so callers get a valid reference without checking
    // HasPlan.
    static const std::vector<Channel> kNone;
    return m_channels ? *m_channels : kNone;
}

std::optional<BroadcastPlan::Channel> BroadcastPlan::FindChannel(std::string_view name) const
{
    const Channel* channel = Find(name);
    return channel ? std::optional<Channel>(*channel) : std::nullopt;
}

std::optional<BroadcastPlan::Program> BroadcastPlan::CurrentProgram(std::string_view channel, std::time_t now) const
{
    const Channel* found = Find(channel);
    if (found == nullptr) {
        return std::nullopt;
    }
    const auto program = std::find_if(found->programs.begin(), found->programs.end(),
                                       [now](const Program& p) { return p.IsOnAirAt(now); });
    return program != found->programs.end() ? std::optional<Program>(*program) : std::nullopt;
}

const BroadcastPlan::Channel* BroadcastPlan::Find(std::string_view name) const
{
    // Having no plan yet also yields nullptr, so FindChannel and CurrentProgram give nothing.
    if (m_fetching || !m_channels) {
        return nullptr;
    }
    const auto found = std::find_if(m_channels->begin(), m_channels->end(),
                                    [name](const Channel& c) { return util::EqualsNoCase(c.name, name); });
    return found != m_channels->end() ? &*found : nullptr;
}

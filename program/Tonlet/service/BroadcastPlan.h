#pragma once

#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// The broadcast plan: the channels of the service in the order the plan names them, each with its programmes.
// A programme line holds at least eight ";"-fields; the program keeps the first twelve and reads these (counted
// from 1): 1 the room key of its chat, 2 the title, 4 the programme id, 6 and 7 the start and the end as stamps
// ("YYYYMMDDhhmm" or "YYYYMMDDhhmmss" local time), 9 "on" when the studio is shown (the visible radio). The other
// fields belong to the pages that show a programme.
class BroadcastPlan {
public:
    static constexpr int kFields = 12;

    struct Program {
        std::string section;  // the name of its section as written, which may differ from the channel's in case
        std::array<std::string, kFields> fields;

        const std::string& RoomKey() const { return fields[0]; }
        const std::string& Title() const { return fields[1]; }
        const std::string& Id() const { return fields[3]; }
        std::optional<std::time_t> Start() const;
        std::optional<std::time_t> End() const;
        bool VisibleRadio() const;
        // From its start (included) to its end (excluded); a programme without both stamps is never on air.
        bool IsOnAirAt(std::time_t now) const;
    };
    struct Channel {
        std::string name;
        std::vector<Program> programs;
    };

    // Reads the plan, then the programme tables. A plan that cannot be read leaves the one held before; false then,
    // and also when a fetch runs already.
    bool FetchBroadcastPlan(platform::HttpSession* session);

    bool HasPlan() const { return m_channels.has_value(); }
    const std::vector<Channel>& Channels() const;
    // The lookups answer nothing while a fetch runs. Names are compared ignoring case.
    std::optional<Channel> FindChannel(std::string_view name) const;
    // The first programme of the channel, in plan order, that is on air at that time.
    std::optional<Program> CurrentProgram(std::string_view channel, std::time_t now) const;

private:
    const Channel* Find(std::string_view name) const;

    std::optional<std::vector<Channel>> m_channels;
    bool m_fetching = false;
};

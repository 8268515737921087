#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "program/Tonlet/settings/InfoRecord.h"

// The service's lists of skin packs, tab skins and libraries, fetched for the skin check at start-up and for the
// update check. A list that cannot be reached comes out with the lines read so far, none at all when the service
// cannot be reached.
class InfoLists {
public:
    enum class Kind { Skins = 0, TabSkins = 1, Libraries = 2 };

    // False only when a fetch of the same list runs already.
    bool Fetch(Kind kind, platform::HttpSession* session);
    const std::vector<InfoRecord>& List(Kind kind) const { return m_lists[Index(kind)]; }

    // One line of a list; nothing for a comment, an empty line or a line of another kind of record.
    static std::optional<InfoRecord> ParseLine(Kind kind, std::string_view line);

private:
    static std::size_t Index(Kind kind) { return static_cast<std::size_t>(kind); }

    std::array<std::vector<InfoRecord>, 3> m_lists;
    std::array<bool, 3> m_running{};
};

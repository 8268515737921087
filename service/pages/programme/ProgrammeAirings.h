#pragma once

#include <optional>
#include <string_view>

#include "service/pages/programme/ProgrammeGrid.h"

namespace obk {

// Where the weekly grid puts a programme relative to the service's "now" (a stamp "YYYYMMDDhhmmss").
class ProgrammeAirings {
public:
    // The programme on air on the channel; empty for a channel the grid does not know.
    static std::optional<ProgrammeGrid::Airing> OnAir(std::string_view channel, std::string_view now);
    // The programme's airing on the channel that matters to a listener: the one on air, else the next one, else
    // the last one before "now"; empty when the programme is not on that channel.
    static std::optional<ProgrammeGrid::Airing> Of(std::string_view channel, std::string_view id,
                                                   std::string_view now);

    struct Placed {
        const char* channel;
        ProgrammeGrid::Airing airing;
    };
    // The programme's airing as Of finds it on the first channel of the plan that carries it; empty when no
    // channel does.
    static std::optional<Placed> OnAnyChannel(std::string_view id, std::string_view now);
};

}  // namespace obk

/*
 * Picks single airings out of the eight-day list that ProgrammeGrid::Week builds, comparing stamp
 * strings with "now" as text; that gives time order because both use the same fixed digit layout.
 */
#include "service/pages/programme/ProgrammeAirings.h"

#include <string>
#include <vector>

namespace obk {

std::optional<ProgrammeGrid::Airing> ProgrammeAirings::OnAir(std::string_view channel, std::string_view now)
{
    for (const ProgrammeGrid::Airing& airing : ProgrammeGrid::Week(channel, now)) {
        // Start is inclusive and end exclusive, so at a boundary minute the programme that begins
        // is the one on air.
        if (airing.start.Stamp() <= now && now < airing.end.Stamp()) {
            return airing;
        }
    }
    return std::nullopt;
}

std::optional<ProgrammeGrid::Airing> ProgrammeAirings::Of(std::string_view channel, std::string_view id,
                                                          std::string_view now)
{
    std::optional<ProgrammeGrid::Airing> last;
    // The week is in time order, so the first airing that has not ended is the one on air or the next.
    for (const ProgrammeGrid::Airing& airing : ProgrammeGrid::Week(channel, now)) {
        if (airing.slot->id != id) {
            continue;
        }
        if (now < airing.end.Stamp()) {
            return airing;
        }
        // Overwritten on each ended airing, so after the loop it holds the latest one already
        // over.
        last = airing;
    }
    return last;
}

std::optional<ProgrammeAirings::Placed> ProgrammeAirings::OnAnyChannel(std::string_view id, std::string_view now)
{
    // Channels are tried in kChannels order, so a programme on two channels is placed on the
    // earlier one.
    for (const char* channel : ProgrammeGrid::kChannels) {
        if (std::optional<ProgrammeGrid::Airing> airing = Of(channel, id, now)) {
            return Placed {channel, *airing};
        }
    }
    return std::nullopt;
}

}  // namespace obk

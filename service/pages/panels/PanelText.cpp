/*
 * Formats times by slicing the text of a CivilStamp's Date and Time, and judges an airing's state
 * by comparing stamp strings against the given now.
 */
#include "service/pages/panels/PanelText.h"

namespace obk {

namespace {

struct ChannelName {
    std::string_view channel;
    const char* name;
};

constexpr ChannelName kChannelNames[] = {
    {"LarkFM", "라크FM 101.3"},
    {"PulseFM", "펄스FM 105.9"},
    {"OBKTV", "OBK TV"},
    {"ZIZArede", "지자레데"},
};

}  // namespace

std::string PanelText::Clock(const CivilStamp& stamp)
{
    // The first four characters of Time are read as hhmm: 0730 becomes 07:30.
    const std::string time = stamp.Time();
    return time.substr(0, 2) + ":" + time.substr(2, 2);
}

std::string PanelText::Day(const CivilStamp& stamp)
{
    // Characters 4–5 and 6–7 of Date become the month and the day.
    const std::string date = stamp.Date();
    return date.substr(4, 2) + "-" + date.substr(6, 2);
}

std::string PanelText::DayAndClock(const CivilStamp& stamp)
{
    return Day(stamp) + " " + Clock(stamp);
}

std::string PanelText::Hours(const ProgrammeGrid::Airing& airing)
{
    return Clock(airing.start) + " ~ " + Clock(airing.end);
}

const char* PanelText::State(const ProgrammeGrid::Airing& airing, std::string_view now)
{
    // Stamps compare as text, which orders them only when all have the same width and field order.
    if (now < airing.start.Stamp()) {
        return "방송 예정";
    }
    return IsOnAir(airing, now) ? "방송 중" : "지난 방송";
}

bool PanelText::IsOnAir(const ProgrammeGrid::Airing& airing, std::string_view now)
{
    // Half-open: at the end stamp the airing already counts as past.
    return airing.start.Stamp() <= now && now < airing.end.Stamp();
}

const char* PanelText::ChannelName(std::string_view channel)
{
    for (const struct ChannelName& known : kChannelNames) {
        if (known.channel == channel) {
            return known.name;
        }
    }
    // An unknown channel falls back to "OBK".
    return "OBK";
}

std::string PanelText::DjOf(std::string_view programmeId)
{
    return "dj_" + std::string(programmeId);
}

}  // namespace obk

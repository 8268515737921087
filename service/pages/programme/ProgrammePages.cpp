/*
 * Builds two text answers from the grid. The plan is rebuilt at each request from the clock's
 * "now", while the tables are built once when the routes are added and then served unchanged.
 * AddAiring writes the twelve-field line for one airing, and Tables walks the raw slot tables
 * rather than dated airings.
 */
#include "service/pages/programme/ProgrammePages.h"

#include <cstdio>
#include <span>
#include <string>

#include <httplib.h>

#include "service/pages/programme/ProgrammeGrid.h"
#include "service/server/AnswerText.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

struct Table {
    const char* section;
    const char* channel;
    bool weekend;
};

constexpr Table kTables[] = {
    {"LarkFM-WeekDay", "LarkFM", false},
    {"LarkFM-WeekEnd", "LarkFM", true},
    {"PulseFM", "PulseFM", false},
};

std::string Minutes(const CivilStamp& stamp)
{
    // Keeps YYYYMMDDhhmm and drops the seconds.
    return stamp.Stamp().substr(0, 12);
}

void AddAiring(AnswerText& plan, const ProgrammeGrid::Airing& airing, const ServiceAddresses& addresses)
{
    const std::string id = airing.slot->id;
    const std::string boardMenu = ProgrammeGrid::BoardMenuId(id);
    plan.Fields({ProgrammeGrid::RoomKey(id), airing.slot->title, boardMenu, id, "VR" + id, Minutes(airing.start),
                 Minutes(airing.end), addresses.Http("/board/list.html?vMenuId=" + boardMenu),
                 airing.slot->visibleRadio ? "on" : "off", addresses.Http("/program/mutable.html?progid=" + id),
                 addresses.Http("/program/playlist.html?progid=" + id),
                 addresses.Http("/program/message.html?progid=" + id)});
}

AnswerText Plan(const std::string& now, const ServiceAddresses& addresses)
{
    AnswerText plan;
    for (const char* channel : ProgrammeGrid::kChannels) {
        plan.Line("[" + std::string(channel) + "]");
        // Each channel contributes eight broadcast days of airings, in time order.
        for (const ProgrammeGrid::Airing& airing : ProgrammeGrid::Week(channel, now)) {
            AddAiring(plan, airing, addresses);
        }
    }
    return plan;
}

std::string TimeOfDay(int minute)
{
    char text[8] = {};
    // Hours wrap past midnight, so minute 1470 prints "0030".
    std::snprintf(text, sizeof text, "%02d%02d", minute / 60 % 24, minute % 60);
    return text;
}

AnswerText Tables()
{
    AnswerText tables;
    for (const Table& table : kTables) {
        tables.Line("[" + std::string(table.section) + "]");
        const std::span<const ProgrammeGrid::Slot> slots =
            table.weekend ? ProgrammeGrid::Weekend(table.channel) : ProgrammeGrid::Weekday(table.channel);
        bool pastMidnight = false;
        for (const ProgrammeGrid::Slot& slot : slots) {
            // Slots are in start order, so the flag emits the separator once, just before the
            // first slot at or after 1440; for PulseFM that is the 1500 slot.
            if (!pastMidnight && slot.startMinute >= 24 * 60) {
                tables.Fields({"----", "-", "-"});
                pastMidnight = true;
            }
            tables.Fields({TimeOfDay(slot.startMinute), slot.id, slot.title});
        }
    }
    return tables;
}

}  // namespace

ProgrammePages::ProgrammePages(const ServiceAddresses& addresses, ServerClock clock)
    : m_addresses(addresses), m_clock(std::move(clock))
{
}

void ProgrammePages::AddRoutes(RouteTable& routes) const
{
    routes.Get(kPlanPath, [addresses = m_addresses, clock = m_clock](const httplib::Request&,
                                                                     httplib::Response& response) {
        Plan(clock.Now(), addresses).Send(response);
    });
    // Tables() runs here, once, because the tables do not depend on the time.
    routes.GetFixed(kTablePath, Tables());
}

}  // namespace obk

/*
 * Answers the title view with the title and hours of one airing, found from the request's channel
 * and programme id against the clock's "now". When the grid has no airing for that id, it answers
 * with a 404 page instead.
 */
#include "service/pages/programme/TitlePage.h"

#include <httplib.h>

#include "service/pages/programme/ProgrammeAirings.h"
#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

// "hh:mm" of a stamp.
std::string Clock(const CivilStamp& stamp)
{
    const std::string time = stamp.Time();
    // Takes the first four characters of Time() as hours and minutes.
    return time.substr(0, 2) + ":" + time.substr(2, 2);
}

// The airing on the named channel; a channel the grid does not know leaves every channel to search.
std::optional<ProgrammeGrid::Airing> Find(const std::string& channel, const std::string& id, const std::string& now)
{
    // A channel counts as known when it has a weekday table, which every grid entry has.
    if (!ProgrammeGrid::Weekday(channel).empty()) {
        return ProgrammeAirings::Of(channel, id, now);
    }
    const std::optional<ProgrammeAirings::Placed> placed = ProgrammeAirings::OnAnyChannel(id, now);
    return placed ? std::optional(placed->airing) : std::nullopt;
}

const char* Status(const ProgrammeGrid::Airing& airing, const std::string& now)
{
    // Uses the same bounds as ProgrammeAirings: start inclusive, end exclusive.
    if (now < airing.start.Stamp()) {
        return "방송 예정";
    }
    return now < airing.end.Stamp() ? "<strong>방송 중</strong>" : "지난 방송";
}

std::string Body(const ProgrammeGrid::Airing& airing, const std::string& now)
{
    // Only the title is escaped; the clock text and the status markup are built here.
    return "<h1>" + HtmlPage::Escape(airing.slot->title) + "</h1>\n<p>" + Clock(airing.start) + " ~ " +
           Clock(airing.end) + " " + Status(airing, now) + "</p>";
}

}  // namespace

TitlePage::TitlePage(ServerClock clock) : m_clock(std::move(clock))
{
}

void TitlePage::AddRoutes(RouteTable& routes) const
{
    routes.Get(kPath, [clock = m_clock](const httplib::Request& request, httplib::Response& response) {
        const std::string now = clock.Now();
        const std::optional<ProgrammeGrid::Airing> airing =
            Find(request.get_param_value("chnid"), request.get_param_value("ProgId"), now);
        if (!airing) {
            response.status = 404;
            HtmlPage::Send(response, HtmlPage::Document("OBK 코뿔소", "<p>편성 정보를 찾을 수 없습니다.</p>"));
            return;
        }
        HtmlPage::Send(response, HtmlPage::Document("OBK 코뿔소 - " + std::string(airing->slot->title),
                                                    Body(*airing, now)));
    });
}

}  // namespace obk

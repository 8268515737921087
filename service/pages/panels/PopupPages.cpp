/*
 * Serves the two programme popups through one handler per table entry. Each handler looks the
 * progid up on every channel at the current time with ProgrammeAirings::OnAnyChannel and answers
 * 404 with a close link when nothing is found. Otherwise it wraps the entry's body function in a
 * document with the entry's title. The programme popup links to the request popup with the same
 * progid, and the kiwi guide is a fixed document built when the routes are added.
 */
#include "service/pages/panels/PopupPages.h"

#include <optional>
#include <string>

#include <httplib.h>

#include "service/pages/panels/AppLink.h"
#include "service/pages/panels/PanelText.h"
#include "service/pages/programme/ProgrammeAirings.h"
#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"
#include "service/server/UrlCoding.h"

namespace obk {

namespace {

std::string ProgrammeBody(const ProgrammeAirings::Placed& placed, const ServiceAddresses& addresses)
{
    const ProgrammeGrid::Slot& slot = *placed.airing.slot;
    // The id is URL-encoded so that the request popup's progid reads back the same id.
    const std::string guide =
        addresses.Http(std::string(PopupPages::kRequestPath) + "?progid=" + UrlCoding::Encode(slot.id));
    return "<h1>" + HtmlPage::Escape(slot.title) + "</h1>\n<p>" +
           HtmlPage::Escape(PanelText::ChannelName(placed.channel)) + "에서 " + PanelText::Hours(placed.airing) +
           "에 방송합니다." + (slot.visibleRadio ? " 방송하는 동안 스튜디오를 보이는 라디오로 볼 수 있습니다." : "") +
           "</p>\n<p>사연과 신청곡은 언제든 환영합니다.</p>\n<p class=\"actions\">" +
           HtmlPage::Link(AppLink::Popup("popup", guide, "PopB", "신청곡 안내"), "신청곡 안내") +
           HtmlPage::Link("app://ok", "확인") + HtmlPage::Link("app://close/", "닫기") + "</p>";
}

// Takes the unused addresses so its signature matches the table's body pointer.
std::string RequestBody(const ProgrammeAirings::Placed& placed, const ServiceAddresses&)
{
    return "<h1>신청곡 안내</h1>\n<p>" + HtmlPage::Escape(placed.airing.slot->title) +
           "에 듣고 싶은 곡을 사연과 함께 보내 주세요.</p>\n"
           "<ol>\n<li>프로그램 창에서 &lsquo;사연 보내기&rsquo;를 누릅니다.</li>\n"
           "<li>곡명과 가수, 사연을 적어 보냅니다.</li>\n"
           "<li>소개된 사연에는 키위를 선물로 드립니다.</li>\n</ol>\n<p class=\"actions\">" +
           HtmlPage::Link("app://ok?refresh=yes", "확인") + HtmlPage::Link("app://close/", "닫기") + "</p>";
}

constexpr const char* kKiwiGuide =
    "<h1>키위 안내</h1>\n"
    "<p>키위는 코뿔소에서 주고받는 선물입니다. 사연이 소개되거나 이벤트에 당첨되면 받을 수 있고, "
    "친구에게 선물하거나 방송국 기념품으로 바꿀 수 있습니다.</p>\n"
    "<p class=\"actions\"><a href=\"app://ok\">확인</a><a href=\"app://close/\">닫기</a></p>";

constexpr const char* kNoProgramme =
    "<p>편성 정보를 찾을 수 없습니다.</p>\n<p class=\"actions\"><a href=\"app://close/\">닫기</a></p>";

struct ProgrammePopup {
    const char* path;
    const char* title;
    std::string (*body)(const ProgrammeAirings::Placed& placed, const ServiceAddresses& addresses);
};

// Both entries get the same lookup and 404 handling; only the title and the body differ.
constexpr ProgrammePopup kProgrammePopups[] = {
    {PopupPages::kProgrammePath, "프로그램 소개 - OBK 코뿔소", ProgrammeBody},
    {PopupPages::kRequestPath, "신청곡 안내 - OBK 코뿔소", RequestBody},
};

}  // namespace

PopupPages::PopupPages(const ServiceAddresses& addresses, ServerClock clock)
    : m_addresses(addresses), m_clock(std::move(clock))
{
}

void PopupPages::AddRoutes(RouteTable& routes) const
{
    for (const ProgrammePopup& popup : kProgrammePopups) {
        // The clock is copied into each route and read per request, so which airing is found
        // depends on when the popup opens.
        routes.Get(popup.path, [popup, addresses = m_addresses, clock = m_clock](const httplib::Request& request,
                                                                                 httplib::Response& response) {
            // A missing progid reads as an empty id.
            const std::optional<ProgrammeAirings::Placed> placed =
                ProgrammeAirings::OnAnyChannel(request.get_param_value("progid"), clock.Now());
            if (!placed) {
                response.status = 404;
                HtmlPage::Send(response, HtmlPage::Document("OBK 코뿔소", kNoProgramme));
                return;
            }
            HtmlPage::Send(response, HtmlPage::Document(popup.title, popup.body(*placed, addresses)));
        });
    }
    // Rendered once here and copied into the route, then answered the same to every request.
    routes.Get(kKiwiGuidePath, [document = HtmlPage::Document("키위 안내 - OBK 코뿔소", kKiwiGuide)](
                                   const httplib::Request&, httplib::Response& response) {
        HtmlPage::Send(response, document);
    });
}

}  // namespace obk

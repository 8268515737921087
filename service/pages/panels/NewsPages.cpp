/*
 * Renders the text advertisement and the news once, when AddRoutes runs, and serves each as a
 * fixed document. Schedule links are made by TabMenuItems to open kSchedulePath in the play-list
 * tab, and viewer links by AppLink; both take their addresses from the page's copy of
 * ServiceAddresses.
 */
#include "service/pages/panels/NewsPages.h"

#include <string>

#include <httplib.h>

#include "service/pages/panels/AppLink.h"
#include "service/pages/panels/TabMenuItems.h"
#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

constexpr const char* kSchedulePath = "/page/schedule.html";

// Opens the schedule page as a web link in the play-list tab, under the text the caller gives.
std::string ScheduleTab(const ServiceAddresses& addresses, std::string_view text)
{
    return HtmlPage::Link(TabMenuItems::WebLink(TabMenuItems::Playlist(), addresses.Http(kSchedulePath)), text);
}

// The programmes named here are the grid's visible radios.
std::string TextAd(const ServiceAddresses& addresses)
{
    return HtmlPage::Document(
        "OBK 코뿔소 광고",
        "<p><a href=\"/ad/pop.html\" target=\"_blank\">봄맞이 키위 두 배 이벤트</a> &mdash; "
        "3월 한 달 동안 선물한 키위만큼 한 번 더 드립니다. · " +
            HtmlPage::Link(AppLink::Viewer("LarkFM", "LK110"), "별밤 공개방송 보기") + " · " +
            ScheduleTab(addresses, "편성표") + "</p>");
}

std::string News(const ServiceAddresses& addresses)
{
    return HtmlPage::Document(
        "OBK 코뿔소 새소식",
        "<h1>코뿔소 새소식</h1>\n<ul>\n"
        "<li>라크FM 봄 개편: 아침 7시 「라크 모닝」이 새 DJ와 함께합니다. " +
            HtmlPage::Link(AppLink::Viewer("LarkFM", "LK102"), "스튜디오 보기") +
            "</li>\n"
            "<li>펄스FM 보이는 라디오가 매일 저녁 6시에 열립니다. " +
            HtmlPage::Link(AppLink::Viewer("PulseFM", "PS207"), "스튜디오 보기") +
            "</li>\n"
            "<li>초원톡 새 이모티콘 열 가지를 만나 보세요.</li>\n"
            "<li>봄 개편 편성표가 나왔습니다. " +
            ScheduleTab(addresses, "편성표 보기") +
            "</li>\n</ul>\n"
            "<p><a href=\"/page/today.html\" target=\"_blank\">코뿔소 투데이</a></p>");
}

}  // namespace

void NewsPages::AddRoutes(RouteTable& routes) const
{
    // Each document is rendered here and copied into its route, so every request gets identical
    // text built from the addresses held at registration.
    for (const auto& [path, document] : {std::pair {kTextAdPath, TextAd(m_addresses)},
                                         std::pair {kNewsPath, News(m_addresses)}}) {
        routes.Get(path, [document](const httplib::Request&, httplib::Response& response) {
            HtmlPage::Send(response, document);
        });
    }
}

}  // namespace obk

/*
 * Builds the chat introduction page on each request from the programme grid and the current time.
 * It has one room table per radio channel, LarkFM then PulseFM.
 */
#include "service/pages/panels/ChatIntroPage.h"

#include <string>

#include <httplib.h>

#include "service/pages/panels/PanelText.h"
#include "service/pages/programme/ProgrammeGrid.h"
#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

constexpr const char* kRadioChannels[] = {"LarkFM", "PulseFM"};

std::string Rooms(const char* channel, const std::string& now)
{
    std::string rooms = "<h2>" + HtmlPage::Escape(PanelText::ChannelName(channel)) +
                        "</h2>\n<table>\n<tr><th>시간</th><th>대화방</th><th></th></tr>\n";
    // One row for each airing that ProgrammeGrid::Day gives for the channel and the current time.
    for (const ProgrammeGrid::Airing& airing : ProgrammeGrid::Day(channel, now)) {
        // Rows on air now get the "on" class and an open note; the rest leave the last cell empty.
        const bool open = PanelText::IsOnAir(airing, now);
        rooms += std::string(open ? "<tr class=\"on\">" : "<tr>") + "<td>" + PanelText::Hours(airing) + "</td><td>" +
                 HtmlPage::Escape(airing.slot->title) + "</td><td>" + (open ? "지금 열림" : "") + "</td></tr>\n";
    }
    return rooms + "</table>\n";
}

std::string Intro(const std::string& now)
{
    std::string body = "<h1>초원톡</h1>\n"
                       "<p>방송을 들으며 다른 청취자와 이야기를 나누는 곳입니다. 프로그램마다 대화방이 열리고, "
                       "DJ와 운영자도 함께합니다.</p>\n";
    for (const char* channel : kRadioChannels) {
        body += Rooms(channel, now);
    }
    return body + "<p class=\"note\">욕설이나 도배를 하면 대화가 제한될 수 있습니다.</p>";
}

}  // namespace

void ChatIntroPage::AddRoutes(RouteTable& routes) const
{
    // The clock is read per request, so the open marks follow the current time rather than the
    // time the routes were added.
    routes.Get(kPath, [clock = m_clock](const httplib::Request&, httplib::Response& response) {
        HtmlPage::Send(response, HtmlPage::Document("OBK 코뿔소 초원톡", Intro(clock.Now())));
    });
}

}  // namespace obk

/*
 * Serves the three pages of one programme, each found by its "progid" parameter. AddRoutes
 * registers one GET route per entry of kPages, and each handler reads the clock once. It then
 * looks the programme up on any channel, answering a 404 page when none is found. Otherwise Told
 * moves the airing to the latest one of the day that has begun, and the airing, the time and the
 * addresses are bundled into a Programme for the page's body function. The bodies build their HTML
 * from Heading, Actions, SongTable, PostList and TabLinks, and every check against the time
 * compares stamp text with "now".
 */
#include "service/pages/panels/ProgrammePanelPages.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>

#include "service/pages/panels/AppLink.h"
#include "service/pages/panels/PanelText.h"
#include "service/pages/panels/PopupPages.h"
#include "service/pages/panels/ProgrammeContent.h"
#include "service/pages/panels/TabMenuItems.h"
#include "service/pages/programme/ProgrammeAirings.h"
#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"
#include "service/server/UrlCoding.h"

namespace obk {

namespace {

// Posts shown in the panel's board view; the full message page shows kAllPosts.
constexpr std::size_t kPanelPosts = 5;
constexpr std::size_t kAllPosts = 10;
// Used as an absolute address in the panel's tab links, and as a relative link on the two browser
// pages.
constexpr const char* kSchedulePath = "/page/schedule.html";

// What a page of a programme is made from.
struct Programme {
    // Holds the address reference for no longer than one request, bound to the handler's own copy.
    ProgrammeAirings::Placed placed;
    std::string now;
    const ServiceAddresses& addresses;

    // Dereferences the airing's slot pointer without a check, so every placed airing must carry a
    // slot.
    const ProgrammeGrid::Slot& Slot() const { return *placed.airing.slot; }
    std::string Id() const { return Slot().id; }
};

// Shows the slot title, channel name, day, hours and the on-air state as seen at "now". The title
// and channel name are escaped, while the PanelText results are inserted as they come.
std::string Heading(const Programme& programme)
{
    const ProgrammeGrid::Airing& airing = programme.placed.airing;
    return "<h1>" + HtmlPage::Escape(programme.Slot().title) + "</h1>\n<p>" +
           HtmlPage::Escape(PanelText::ChannelName(programme.placed.channel)) + " · " + PanelText::Day(airing.start) +
           " " + PanelText::Hours(airing) + " <span class=\"on\">" + PanelText::State(airing, programme.now) +
           "</span></p>\n";
}

std::string SongTable(const std::vector<ProgrammeContent::Song>& songs, std::string_view now)
{
    std::string table = "<table>\n<tr><th>시간</th><th>곡명</th><th>가수</th></tr>\n";
    for (const ProgrammeContent::Song& song : songs) {
        // The check is a text comparison of stamps, so a song whose stamp sorts after "now" is
        // marked "예정" (scheduled).
        const bool ahead = now < song.at.Stamp();
        table += "<tr><td>" + PanelText::Clock(song.at) + "</td><td>" + HtmlPage::Escape(song.title) +
                 (ahead ? " <span class=\"note\">예정</span>" : "") + "</td><td>" + HtmlPage::Escape(song.artist) +
                 "</td></tr>\n";
    }
    return table + "</table>\n";
}

std::string PostList(const std::vector<ProgrammeContent::Post>& posts)
{
    std::string list = "<ul>\n";
    for (const ProgrammeContent::Post& post : posts) {
        // The nick and the text are both escaped, since the text can carry the programme's name.
        list += "<li><strong>" + HtmlPage::Escape(post.nick) + "</strong> " + HtmlPage::Escape(post.text) +
                " <span class=\"note\">" + PanelText::Clock(post.at) + "</span></li>\n";
    }
    return list + "</ul>\n";
}

// What the panel can do for the programme: watch its studio while it has one, write to its DJ, read about it.
std::string Actions(const Programme& programme)
{
    std::string actions = "<p class=\"actions\">";
    // The viewer link appears only when the slot is a visible radio and AppLink returns a
    // non-empty link; an empty link drops the action.
    const std::string viewer = AppLink::Viewer(programme.placed.channel, programme.Id());
    if (programme.Slot().visibleRadio && !viewer.empty()) {
        actions += HtmlPage::Link(viewer, "보이는 라디오");
    }
    // The memo window is addressed to the DJ that PanelText names for the programme id.
    actions += HtmlPage::Link(AppLink::Memo("write", PanelText::DjOf(programme.Id()), programme.Id()), "사연 보내기");
    // The popup needs an absolute address, so the id is URL-encoded into the popup path and then
    // made absolute with Http.
    const std::string introduction = programme.addresses.Http(std::string(PopupPages::kProgrammePath) +
                                                              "?progid=" + UrlCoding::Encode(programme.Id()));
    actions += HtmlPage::Link(AppLink::Popup("popup", introduction, "PopA", "프로그램 소개"), "프로그램 소개");
    return actions + "</p>\n";
}

// The programme's other view, the schedule and the chat rooms, each in its tab.
std::string TabLinks(const Programme& programme, std::string_view view)
{
    std::vector<std::string> links;
    for (const TabMenuItems::Item& item : TabMenuItems::All()) {
        // Only "mutable" tabs other than the current view are linked. With the shown table, the
        // playlist view links the board and the board view links the playlist.
        if (std::string_view(item.kind) == "mutable" && item.target != view) {
            links.push_back(
                HtmlPage::Link(TabMenuItems::TabLink(item, programme.addresses), std::string(item.title) + " 보기"));
        }
    }
    const std::string schedule = programme.addresses.Http(kSchedulePath);
    // The schedule opens inside the Playlist tab as a web link, not as a tab of its own.
    links.push_back(HtmlPage::Link(TabMenuItems::WebLink(TabMenuItems::Playlist(), schedule), "편성표"));
    links.push_back(HtmlPage::Link(TabMenuItems::TabLink(TabMenuItems::Chat(), programme.addresses), "초원톡에서 이야기하기"));
    std::string text = "<p>";
    // Links are joined with " · ", with no separator before the first.
    for (std::size_t i = 0; i < links.size(); ++i) {
        text += (i == 0 ? "" : " · ") + links[i];
    }
    return text + "</p>\n";
}

std::string ProgrammeQuery(const Programme& programme)
{
    return "?progid=" + UrlCoding::Encode(programme.Id());
}

std::string MutableBody(const Programme& programme, const httplib::Request& request)
{
    // Any other value, including a missing view, falls back to the playlist view.
    const std::string view = request.get_param_value("view") == "board" ? "board" : "playlist";
    std::string body = Heading(programme) + Actions(programme);
    if (view == "board") {
        body += "<h2>게시판</h2>\n" +
                PostList(ProgrammeContent::Posts(programme.Slot(), CivilStamp::FromStamp(programme.now), kPanelPosts)) +
                "<p>" + HtmlPage::Link(std::string(ProgrammePanelPages::kMessagePath) + ProgrammeQuery(programme),
                               "사연과 신청곡 모두 보기", true) +
                "</p>\n";
    } else {
        body += "<h2>선곡표</h2>\n" + SongTable(ProgrammeContent::Playlist(programme.placed.airing), programme.now) +
                "<p>" + HtmlPage::Link(std::string(ProgrammePanelPages::kPlaylistPath) + ProgrammeQuery(programme),
                               "지난 선곡표 보기", true) +
                "</p>\n";
    }
    // The chosen view is passed on so TabLinks leaves out the tab already shown.
    return body + TabLinks(programme, view);
}

// The latest airing of the programme on its channel that began before the one the page shows.
std::optional<ProgrammeGrid::Airing> Previous(const Programme& programme)
{
    // Keeps the last airing, in Week's order, with the same programme id that starts before this
    // one. It stays empty when there is no such airing.
    std::optional<ProgrammeGrid::Airing> previous;
    const std::string start = programme.placed.airing.start.Stamp();
    for (const ProgrammeGrid::Airing& airing : ProgrammeGrid::Week(programme.placed.channel, programme.now)) {
        // Start stamps are compared as text, like every other time check in this file.
        if (programme.Id() == airing.slot->id && airing.start.Stamp() < start) {
            previous = airing;
        }
    }
    return previous;
}

// Shows the current airing's songs and, when Previous finds one, the earlier airing's songs below
// them.
std::string PlaylistBody(const Programme& programme, const httplib::Request&)
{
    const ProgrammeGrid::Airing& airing = programme.placed.airing;
    std::string body = Heading(programme) + "<h2>" + PanelText::Day(airing.start) + " 선곡표</h2>\n" +
                       SongTable(ProgrammeContent::Playlist(airing), programme.now);
    if (const std::optional<ProgrammeGrid::Airing> previous = Previous(programme)) {
        body += "<h2>" + PanelText::Day(previous->start) + " 선곡표</h2>\n" +
                SongTable(ProgrammeContent::Playlist(*previous), programme.now);
    }
    return body + "<p>" + HtmlPage::Link(std::string(ProgrammePanelPages::kMessagePath) + ProgrammeQuery(programme),
                                 "사연과 신청곡") +
           " · " + HtmlPage::Link(kSchedulePath, "편성표") + "</p>";
}

// Lists up to kAllPosts posts before "now", with relative links back to the play-list and the
// schedule.
std::string MessageBody(const Programme& programme, const httplib::Request&)
{
    return Heading(programme) + "<h2>사연과 신청곡</h2>\n" +
           PostList(ProgrammeContent::Posts(programme.Slot(), CivilStamp::FromStamp(programme.now), kAllPosts)) +
           "<p class=\"note\">사연은 코뿔소 프로그램 창의 &lsquo;사연 보내기&rsquo;로 보낼 수 있습니다.</p>\n<p>" +
           HtmlPage::Link(std::string(ProgrammePanelPages::kPlaylistPath) + ProgrammeQuery(programme), "선곡표") + " · " +
           HtmlPage::Link(kSchedulePath, "편성표") + "</p>";
}

// The airing the pages tell of: today's, the latest one of the broadcast day that has begun, whose songs have
// played; else the next one.
ProgrammeAirings::Placed Told(ProgrammeAirings::Placed placed, const std::string& now)
{
    // Each matching airing that has begun replaces the last one, so the result is the last such
    // airing in Day's order. If none has begun, the airing from OnAnyChannel is kept.
    for (const ProgrammeGrid::Airing& airing : ProgrammeGrid::Day(placed.channel, now)) {
        if (placed.airing.slot->id == std::string_view(airing.slot->id) && airing.start.Stamp() <= now) {
            placed.airing = airing;
        }
    }
    return placed;
}

// One row of the route table: its path, the text after the programme title in the page title, and
// the body builder.
struct Page {
    const char* path;
    const char* titleSuffix;
    std::string (*body)(const Programme& programme, const httplib::Request& request);
};

// The mutable page's suffix begins with "-", so its title reads "<title> - OBK 코뿔소".
constexpr Page kPages[] = {
    {ProgrammePanelPages::kMutablePath, "- OBK 코뿔소", MutableBody},
    {ProgrammePanelPages::kPlaylistPath, "선곡표 - OBK 코뿔소", PlaylistBody},
    {ProgrammePanelPages::kMessagePath, "사연과 신청곡 - OBK 코뿔소", MessageBody},
};

}  // namespace

// Copies the addresses, so later changes to the caller's addresses do not reach the routes.
ProgrammePanelPages::ProgrammePanelPages(const ServiceAddresses& addresses, ServerClock clock)
    : m_addresses(addresses), m_clock(std::move(clock))
{
}

void ProgrammePanelPages::AddRoutes(RouteTable& routes) const
{
    for (const Page& page : kPages) {
        // The lambda copies the page row, the addresses and the clock, so the routes do not refer
        // back to this object.
        routes.Get(page.path, [page, addresses = m_addresses, clock = m_clock](const httplib::Request& request,
                                                                               httplib::Response& response) {
            // The time is read once, so the state, the songs marked ahead, the posts and the
            // airing choice all agree within one page.
            const std::string now = clock.Now();
            const std::optional<ProgrammeAirings::Placed> placed =
                ProgrammeAirings::OnAnyChannel(request.get_param_value("progid"), now);
            if (!placed) {
                response.status = 404;
                HtmlPage::Send(response, HtmlPage::Document("OBK 코뿔소", "<p>편성 정보를 찾을 수 없습니다.</p>"));
                return;
            }
            // Told runs before the body is built, so every page shows the day's begun airing
            // rather than the one first found.
            const Programme programme {Told(*placed, now), now, addresses};
            HtmlPage::Send(response,
                           HtmlPage::Document(std::string(placed->airing.slot->title) + " " + page.titleSuffix,
                                              page.body(programme, request)));
        });
    }
}

}  // namespace obk

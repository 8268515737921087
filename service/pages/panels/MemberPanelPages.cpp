/*
 * Serves the side panel's member pages through one table that pairs each path with a function
 * writing its page. AddRoutes registers a GET per entry that resolves the member through
 * MemberSession and shows the login page without one. Otherwise it hands the page function a Visit
 * holding the member, the store, the addresses and the current time. Memos are listed from
 * DemoMemos, with the member's newMemos count marking the newest. The gift tab splits the member's
 * kiwi count into two listed gifts, and the exchange popup lists fixed keepsakes. Every shown time
 * is the visit's time minus the item's age.
 */
#include "service/pages/panels/MemberPanelPages.h"

#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "service/pages/panels/AppLink.h"
#include "service/pages/panels/DemoMemos.h"
#include "service/pages/panels/PanelText.h"
#include "service/pages/panels/PopupPages.h"
#include "service/pages/programme/ProgrammeGrid.h"
#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

using namespace std::chrono_literals;

// What a member page is made from.
struct Visit {
    // Refers to the handler's local member, so a Visit lives no longer than the request that built
    // it.
    const Store::Member& member;
    Store& store;
    const ServiceAddresses& addresses;
    // Read once per request, so every time on one page is measured from the same instant.
    CivilStamp now;
};

struct Gift {
    // How long before the visit's time the gift is shown as received.
    std::chrono::minutes age;
    const char* from;  // UTF-8
    std::int64_t kiwis;
};

struct Keepsake {
    const char* name;  // UTF-8
    int kiwis;
};

// Prices shown on the exchange popup only; nothing here deducts them.
constexpr Keepsake kKeepsakes[] = {
    {"라크FM 스티커 묶음", 5},
    {"펄스FM 머그컵", 10},
    {"별밤 공개방송 초대권", 20},
};

std::string Greeting(const Store::Member& member)
{
    return HtmlPage::Escape(member.displayName) + "님";
}

// The memo window addressed to the DJ of the member's first own programme; empty without one.
std::string WriteToDj(const Visit& visit)
{
    // A failed lookup counts as no programmes, so the DJ link is left out.
    const std::vector<std::string> programmes = visit.store.MyProgrammes(visit.member.userId).value_or(
        std::vector<std::string>());
    if (programmes.empty()) {
        return {};
    }
    // Only the first programme gets a link; its DJ is the receiver DjOf names, "dj_" followed by
    // the id.
    const std::string& id = programmes.front();
    return HtmlPage::Link(AppLink::Memo("write", PanelText::DjOf(id), id),
                  std::string(ProgrammeGrid::Title(id)) + " DJ에게 쪽지 쓰기");
}

std::string MemoTab(const Visit& visit)
{
    std::string body = "<h1>쪽지</h1>\n<p>" + Greeting(visit.member) + ", 새 쪽지가 " +
                       std::to_string(visit.member.newMemos) + "통 있습니다.</p>\n"
                       "<table>\n<tr><th>보낸 사람</th><th>제목</th><th>받은 때</th></tr>\n";
    // Rows are marked new while their place is below newMemos: with 2 new memos the first two rows
    // are marked, and with more new memos than rows every row is.
    std::int64_t place = 0;
    for (const DemoMemos::Memo& memo : DemoMemos::All()) {
        // The reader address carries the memo's id, which RequestedMemo reads back.
        const std::string reader = visit.addresses.Http(std::string(MemberPanelPages::kMemoPath) + "?id=" +
                                                        std::to_string(memo.id));
        body += "<tr><td>" + HtmlPage::Escape(memo.senderName) + "</td><td>" +
                HtmlPage::Link(AppLink::Popup("mymsg/read", reader, "PopB", "받은 쪽지"), memo.subject) +
                (place++ < visit.member.newMemos ? " <span class=\"new\">새 쪽지</span>" : "") + "</td><td>" +
                PanelText::DayAndClock(visit.now.Plus(-memo.age)) + "</td></tr>\n";
    }
    return body + "</table>\n<p class=\"actions\">" + HtmlPage::Link("app://mymsg/goto/recv", "받은 쪽지함") +
           WriteToDj(visit) + "</p>";
}

std::string MemoPage(const Visit& visit, const DemoMemos::Memo& memo)
{
    return "<h1>" + HtmlPage::Escape(memo.subject) + "</h1>\n<table>\n<tr><th>보낸 사람</th><td>" +
           HtmlPage::Escape(memo.senderName) + "</td></tr>\n<tr><th>받은 때</th><td>" +
           PanelText::DayAndClock(visit.now.Plus(-memo.age)) + "</td></tr>\n</table>\n<p>" +
           HtmlPage::Escape(memo.text) + "</p>\n<p class=\"actions\">" +
           HtmlPage::Link(AppLink::Memo("reply", memo.sender, memo.programmeId), "답장") +
           HtmlPage::Link("app://ok?refresh=yes", "확인") + HtmlPage::Link("app://close/", "닫기") + "</p>";
}

// The member's gifts, told as two events that add up to what the store counts.
std::vector<Gift> Gifts(const Store::Member& member)
{
    std::vector<Gift> gifts;
    // A third, rounded down, comes from a friend and the rest from the broadcast: 10 kiwis give 7
    // and 3, 2 kiwis give a single gift of 2, and 0 gives none, which GiftTab shows as no gifts
    // yet.
    const std::int64_t fromFriend = member.kiwis / 3;
    if (member.kiwis - fromFriend > 0) {
        // Shown as two hours ago; the friend's gift at 1500 minutes lands a day and an hour ago.
        gifts.push_back({120min, "별밤 공개방송 사연 소개", member.kiwis - fromFriend});
    }
    if (fromFriend > 0) {
        gifts.push_back({1500min, "별빛청취자님의 선물", fromFriend});
    }
    return gifts;
}

std::string GiftTab(const Visit& visit)
{
    std::string body = "<h1>선물</h1>\n<p>" + Greeting(visit.member) + "의 키위: <strong>" +
                       std::to_string(visit.member.kiwis) + "개</strong></p>\n";
    const std::vector<Gift> gifts = Gifts(visit.member);
    if (gifts.empty()) {
        body += "<p class=\"note\">아직 받은 선물이 없습니다.</p>\n";
    } else {
        body += "<table>\n<tr><th>받은 때</th><th>내용</th><th>키위</th></tr>\n";
        for (const Gift& gift : gifts) {
            body += "<tr><td>" + PanelText::DayAndClock(visit.now.Plus(-gift.age)) + "</td><td>" +
                    HtmlPage::Escape(gift.from) + "</td><td>" + std::to_string(gift.kiwis) + "개</td></tr>\n";
        }
        body += "</table>\n";
    }
    const std::string exchange = visit.addresses.Http(MemberPanelPages::kExchangePath);
    return body + "<p class=\"actions\">" + HtmlPage::Link(AppLink::Popup("mykiwi/use", exchange, "PopC"), "키위 교환") +
           HtmlPage::Link("app://mykiwi/goto/gift", "받은 선물함") +
           HtmlPage::Link("app://mykiwi/goto/used", "사용 내역") + "</p>";
}

std::string ExchangePage(const Visit& visit)
{
    std::string body = "<h1>키위 교환</h1>\n<p>" + Greeting(visit.member) + "의 키위는 " +
                       std::to_string(visit.member.kiwis) + "개입니다.</p>\n"
                       "<table>\n<tr><th>기념품</th><th>키위</th></tr>\n";
    for (const Keepsake& keepsake : kKeepsakes) {
        body += "<tr><td>" + HtmlPage::Escape(keepsake.name) + "</td><td>" + std::to_string(keepsake.kiwis) +
                "개</td></tr>\n";
    }
    const std::string guide = visit.addresses.Http(PopupPages::kKiwiGuidePath);
    // The request button only closes the popup and reloads the opener; no exchange is recorded
    // here.
    return body + "</table>\n<p class=\"note\">교환 신청은 방송국에서 확인한 뒤 보내 드립니다.</p>\n"
                  "<p class=\"actions\">" +
           HtmlPage::Link("app://ok?refresh=yes", "교환 신청") +
           HtmlPage::Link(AppLink::Popup("popup", guide, "PopB", "키위 안내"), "키위 안내") +
           HtmlPage::Link("app://close/", "닫기") + "</p>";
}

// The memo the request names; ids are small numbers.
const DemoMemos::Memo* RequestedMemo(const httplib::Request& request)
{
    // A missing id reads as empty and is refused.
    const std::string id = request.get_param_value("id");
    // Four digits at most keep stoi in range, and "0042" reads as 42; an id Find does not know
    // gives null as well, which SendMemo answers with 404.
    if (id.empty() || id.size() > 4 || id.find_first_not_of("0123456789") != std::string::npos) {
        return nullptr;
    }
    return DemoMemos::Find(std::stoi(id));
}

void SendMemo(const Visit& visit, const httplib::Request& request, httplib::Response& response)
{
    const DemoMemos::Memo* memo = RequestedMemo(request);
    if (memo == nullptr) {
        response.status = 404;
        HtmlPage::Send(response, HtmlPage::Document("받은 쪽지 - OBK 코뿔소",
                                                    "<p>쪽지를 찾을 수 없습니다.</p>\n"
                                                    "<p class=\"actions\"><a href=\"app://close/\">닫기</a></p>"));
        return;
    }
    HtmlPage::Send(response, HtmlPage::Document(std::string(memo->subject) + " - OBK 코뿔소 받은 쪽지",
                                                MemoPage(visit, *memo)));
}

// A plain function pointer, so the capture-less lambdas below convert to it and the table can be
// constexpr.
struct Page {
    const char* path;
    void (*send)(const Visit& visit, const httplib::Request& request, httplib::Response& response);
};

constexpr Page kPages[] = {
    {MemberPanelPages::kMemoTabPath,
     [](const Visit& visit, const httplib::Request&, httplib::Response& response) {
         HtmlPage::Send(response, HtmlPage::Document("OBK 코뿔소 쪽지", MemoTab(visit)));
     }},
    {MemberPanelPages::kMemoPath, SendMemo},
    {MemberPanelPages::kGiftTabPath,
     [](const Visit& visit, const httplib::Request&, httplib::Response& response) {
         HtmlPage::Send(response, HtmlPage::Document("OBK 코뿔소 선물", GiftTab(visit)));
     }},
    {MemberPanelPages::kExchangePath,
     [](const Visit& visit, const httplib::Request&, httplib::Response& response) {
         HtmlPage::Send(response, HtmlPage::Document("키위 교환 - OBK 코뿔소", ExchangePage(visit)));
     }},
};

}  // namespace

MemberPanelPages::MemberPanelPages(Store& store, const SessionKeys& keys, const ServiceAddresses& addresses,
                                   ServerClock clock)
    : m_store(store), m_session(store, keys), m_addresses(addresses), m_clock(std::move(clock))
{
}

void MemberPanelPages::AddRoutes(RouteTable& routes) const
{
    for (const Page& page : kPages) {
        // Each route gets its own copy of the entry, session, addresses and clock; only the store
        // is shared by reference.
        routes.Get(page.path, [page, &store = m_store, session = m_session, addresses = m_addresses,
                               clock = m_clock](const httplib::Request& request, httplib::Response& response) {
            const std::optional<Store::Member> member = session.MemberOf(request);
            if (!member) {
                HtmlPage::Send(response, MemberSession::LoginPage());
                return;
            }
            // The clock is read here, per request, not when the routes are added.
            page.send(Visit {*member, store, addresses, CivilStamp::FromStamp(clock.Now())}, request, response);
        });
    }
}

}  // namespace obk

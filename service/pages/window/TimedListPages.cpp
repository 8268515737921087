#include "service/pages/window/TimedListPages.h"

#include <chrono>
#include <span>
#include <string_view>

#include <httplib.h>

#include "service/pages/panels/TabMenuItems.h"
#include "service/server/AnswerText.h"
#include "service/server/CivilStamp.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

using namespace std::chrono_literals;

// Every entry recurs daily for a week, like a broadcaster's campaign. The client drops an entry whose end lies
// before its next daily occurrence; an end days away keeps an entry whose time of day has passed today alive
// for tomorrow's occurrence, and keeps a running advertisement selectable whichever rule the client applies.
constexpr std::chrono::days kCampaign {6};

// A five-field entry, first due this long after now. Its link is the tab's link when it names a tab.
struct DailyEntry {
    std::chrono::seconds dueIn;
    const char* text;
    const char* link;
    const TabMenuItems::Item& (*tab)() = nullptr;
};

// A six-field entry that started this long before now and runs this long after it.
struct RunningEntry {
    std::chrono::seconds since;
    std::chrono::seconds until;
    const char* text;
    const char* link;
};

// A six-field entry between two times of day, from today to the end of the campaign. The client takes a keyword
// as current when its occurrence today has begun and not ended, so the times of day carry the meaning here.
struct DayPartEntry {
    const char* from;
    const char* to;
    const char* text;
    const char* link;
};

// One of each kind of link the balloons act on, the first within a minute of a login: a page opened in the
// browser, the memo tab, a tab of the side panel and the channels.
constexpr DailyEntry kBalloons[] = {
    {45s, "코뿔소 투데이가 새로 나왔습니다.\\n오늘의 선곡과 사연을\\n확인해 보세요!", "/page/today.html"},
    {3min, "새 쪽지가 도착했습니다.\\n받은 쪽지함에서\\n확인해 보세요.", "app://newmsg/"},
    {6min, "오늘의 선곡표가 올라왔습니다.\\n지금 들은 그 노래,\\n선곡표에서 찾아보세요.", nullptr, &TabMenuItems::Playlist},
    {25min, "펄스FM 보이는 라디오\\n지금 스튜디오를 공개합니다.", "app://channel/PulseFMtv"},
    {2h, "라크FM 별밤 공개방송\\n매일 밤 10시에 만나요!", "app://channel/LarkFM"},
};

constexpr DailyEntry kTimedAds[] = {
    {2min, "봄맞이 키위 두 배", "/ad/pop.html"},
    {50min, "봄맞이 키위 두 배 마감 임박", "/ad/pop.html"},
};

constexpr RunningEntry kLoginAds[] = {
    {1h, kCampaign, "어서 오세요", "/ad/login.html"},
};

constexpr RunningEntry kLogoutAds[] = {
    {1h, kCampaign, "또 만나요", "/ad/logout.html"},
};

// Searched from the end by the client: in the evening the second hint wins.
constexpr DayPartEntry kKeywords[] = {
    {"000000", "235959", "봄노래 검색하기", "/search/keyword.html"},
    {"180000", "235959", "퇴근길 신청곡 찾기", "/search/keyword.html"},
};

// A link that starts with "/" is a page of this service; any other is one of the client's own commands.
std::string Link(std::string_view link, const ServiceAddresses& addresses)
{
    return link.starts_with('/') ? addresses.Http(link) : std::string(link);
}

AnswerText DailyList(std::span<const DailyEntry> entries, const CivilStamp& now, const ServiceAddresses& addresses)
{
    AnswerText list;
    for (const DailyEntry& entry : entries) {
        const CivilStamp first = now.Plus(entry.dueIn);
        list.Fields({first.Date(), first.Plus(kCampaign).Date(), first.Time(), entry.text,
                     entry.tab != nullptr ? TabMenuItems::TabLink(entry.tab(), addresses)
                                          : Link(entry.link, addresses)});
    }
    return list;
}

AnswerText RunningList(std::span<const RunningEntry> entries, const CivilStamp& now,
                       const ServiceAddresses& addresses)
{
    AnswerText list;
    for (const RunningEntry& entry : entries) {
        const CivilStamp start = now.Plus(-entry.since);
        const CivilStamp end = now.Plus(entry.until);
        list.Fields({start.Date(), start.Time(), end.Date(), end.Time(), entry.text, Link(entry.link, addresses)});
    }
    return list;
}

AnswerText KeywordSchedule(const CivilStamp& now, const ServiceAddresses& addresses)
{
    AnswerText list;
    for (const DayPartEntry& entry : kKeywords) {
        list.Fields({now.Date(), entry.from, now.Plus(kCampaign).Date(), entry.to, entry.text,
                     Link(entry.link, addresses)});
    }
    return list;
}

// The client opens the first entry running at its "now": the play-list tab around the current hour, the chat tab
// for the rest of the day. The client reads stamps and dates alike; one entry of each keeps both in use. The
// names and links are those of the tab menu list.
AnswerText TabSchedule(const CivilStamp& now, const ServiceAddresses& addresses)
{
    const TabMenuItems::Item& playlist = TabMenuItems::Playlist();
    const TabMenuItems::Item& chat = TabMenuItems::Chat();
    AnswerText list;
    list.Fields({now.Plus(-30min).Stamp(), now.Plus(90min).Stamp(), playlist.title,
                 TabMenuItems::ListLink(playlist, addresses)});
    list.Fields({now.Date(), now.Date(), chat.title, TabMenuItems::ListLink(chat, addresses)});
    return list;
}

struct List {
    const char* path;
    AnswerText (*build)(const CivilStamp& now, const ServiceAddresses& addresses);
};

constexpr List kLists[] = {
    {"/tonlet/balloon.txt",
     [](const CivilStamp& now, const ServiceAddresses& addresses) { return DailyList(kBalloons, now, addresses); }},
    {"/tonlet/ad.txt",
     [](const CivilStamp& now, const ServiceAddresses& addresses) { return DailyList(kTimedAds, now, addresses); }},
    {"/tonlet/searchschedule.txt", KeywordSchedule},
    {"/tonlet/loginad.txt",
     [](const CivilStamp& now, const ServiceAddresses& addresses) { return RunningList(kLoginAds, now, addresses); }},
    {"/tonlet/logoutad.txt",
     [](const CivilStamp& now, const ServiceAddresses& addresses) { return RunningList(kLogoutAds, now, addresses); }},
    {"/tonlet/tabmenuschedule.txt", TabSchedule},
};

}  // namespace

TimedListPages::TimedListPages(const ServiceAddresses& addresses, ServerClock clock)
    : m_addresses(addresses), m_clock(std::move(clock))
{
}

void TimedListPages::AddRoutes(RouteTable& routes) const
{
    for (const List& list : kLists) {
        routes.Get(list.path, [addresses = m_addresses, clock = m_clock, build = list.build](
                                  const httplib::Request&, httplib::Response& response) {
            build(CivilStamp::FromStamp(clock.Now()), addresses).Send(response);
        });
    }
}

}  // namespace obk

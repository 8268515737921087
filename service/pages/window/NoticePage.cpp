/*
 * Answers the notice list route: each request reads the "channel" parameter and writes every table
 * entry that is general or matches that channel, in table order, as one "text;link;" line of an
 * AnswerText.
 */
#include "service/pages/window/NoticePage.h"

#include <string_view>

#include <httplib.h>

#include "service/server/AnswerText.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

constexpr const char* kPath = "/tonlet/notice.txt";

struct Notice {
    std::string_view channel;
    const char* text;
    const char* path;
};

// The general notices, for every channel, come last.
constexpr Notice kNotices[] = {
    {"L", "라크FM 101.3 아침 7시 라크 모닝, 새 DJ와 함께합니다", "/channel/larkfm.html"},
    {"L", "오늘 밤 10시 라크FM 별밤 공개방송에 초대합니다", "/channel/larkfm.html"},
    {"P", "펄스FM 105.9 보이는 라디오, 매일 저녁 6시에 열립니다", "/channel/pulsefm.html"},
    {"P", "점심엔 펄스, 사연과 신청곡을 기다립니다", "/channel/pulsefm.html"},
    {"T", "OBK TV 별밤 공개방송 다시보기가 올라왔습니다", "/view/tv.html"},
    {"", "봄 개편 안내: 새 편성표를 확인하세요", "/page/schedule.html"},
    {"", "코뿔소 투데이에서 오늘의 소식을 만나 보세요", "/page/today.html"},
};

// Keeping table order is what puts a channel's own notices before the general ones. For "P" the
// answer is the two "P" lines and then the two general lines. A missing parameter reads as empty,
// which matches only the general entries.
AnswerText Notices(std::string_view channel, const ServiceAddresses& addresses)
{
    AnswerText list;
    for (const Notice& notice : kNotices) {
        if (notice.channel.empty() || notice.channel == channel) {
            list.Fields({notice.text, addresses.Http(notice.path)});
        }
    }
    return list;
}

}  // namespace

void NoticePage::AddRoutes(RouteTable& routes) const
{
    routes.Get(kPath, [addresses = m_addresses](const httplib::Request& request, httplib::Response& response) {
        Notices(request.get_param_value("channel"), addresses).Send(response);
    });
}

}  // namespace obk

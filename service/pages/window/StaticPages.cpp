/*
 * Registers the fixed pages of the client's windows. Each table entry pairs a path with a title
 * and an HTML body. The document for a path is built once, when the routes are added, and every
 * request to that path gets the same bytes regardless of its parameters. The advertisement pages
 * are registered in the same call after the table, so a caller that adds these routes gets both
 * sets.
 */
#include "service/pages/window/StaticPages.h"

#include <httplib.h>

#include "service/pages/window/AdPages.h"
#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

// One fixed page. All three fields point at string literals, so the table needs no storage of its
// own and can be constexpr.
struct Page {
    // The same path strings appear as links in the other bodies here and in the notice,
    // search-result and timed lists; changing one here leaves those links pointing at a path with
    // no route.
    const char* path;
    const char* title;
    // A body fragment passed to HtmlPage::Document with the title. The search page's field allows
    // 50 characters, which at two CP949 bytes per Hangul character is the 100-byte limit the
    // result page cuts the keyword to.
    const char* body;
};

// Every title names OBK: the side panel takes a tab menu page without it for an error page and loads it again,
// and the other pages follow suit so that a browser tab always tells whose page it is.
constexpr Page kPages[] = {
    {"/page/today.html", "코뿔소 투데이 - OBK",
     "<h1>코뿔소 투데이</h1>\n"
     "<p>오늘도 OBK 코뿔소와 함께해 주셔서 고맙습니다.</p>\n"
     "<table>\n"
     "<tr><th>시간</th><th>채널</th><th>프로그램</th></tr>\n"
     "<tr><td>07:00</td><td>라크FM</td><td>라크 모닝</td></tr>\n"
     "<tr><td>12:00</td><td>펄스FM</td><td>점심엔 펄스</td></tr>\n"
     "<tr><td>18:00</td><td>펄스FM</td><td>보이는 라디오 저녁 스튜디오</td></tr>\n"
     "<tr><td>22:00</td><td>라크FM</td><td>별밤 공개방송</td></tr>\n"
     "</table>\n"
     "<p class=\"note\">시작할 때 이 창을 띄울지는 환경 설정에서 고를 수 있습니다.</p>"},
    // Browsers send a form in the encoding it names; EUC-KR here is CP949, the encoding the result page reads.
    {"/search/keyword.html", "OBK 코뿔소 음악검색",
     "<h1>음악검색</h1>\n"
     "<p>곡 제목이나 가수 이름으로 두 채널의 선곡표를 찾아 드립니다.</p>\n"
     "<form action=\"/search/result.html\" method=\"get\" accept-charset=\"EUC-KR\">\n"
     "<input type=\"text\" name=\"keyword\" maxlength=\"50\"> <button type=\"submit\">검색</button>\n"
     "</form>\n"
     "<p class=\"note\">많이 찾은 검색어: 봄노래, 벚꽃, 출근길</p>"},
    {"/page/linkbox.html", "OBK 코뿔소 바로가기",
     "<h1>바로가기</h1>\n"
     "<ul>\n"
     "<li><a href=\"/page/home.html\">코뿔소 홈페이지</a></li>\n"
     "<li><a href=\"/channel/larkfm.html\">라크FM 101.3</a></li>\n"
     "<li><a href=\"/channel/pulsefm.html\">펄스FM 105.9</a></li>\n"
     "<li><a href=\"/page/schedule.html\">편성표</a></li>\n"
     "<li><a href=\"/page/today.html\">코뿔소 투데이</a></li>\n"
     "<li><a href=\"/search/keyword.html\">음악검색</a></li>\n"
     "</ul>"},
    {"/page/schedule.html", "OBK 코뿔소 편성표",
     "<h1>편성표</h1>\n"
     "<table>\n"
     "<tr><th>시간</th><th>라크FM 101.3</th><th>펄스FM 105.9</th></tr>\n"
     "<tr><td>05:00</td><td>새벽 클래식</td><td>펄스 뉴스</td></tr>\n"
     "<tr><td>07:00</td><td>라크 모닝</td><td>출근길 펄스</td></tr>\n"
     "<tr><td>09:00</td><td>아름다운 아침</td><td>음악 캠프</td></tr>\n"
     "<tr><td>12:00</td><td>정오의 가요</td><td>점심엔 펄스</td></tr>\n"
     "<tr><td>16:00</td><td>오후의 산책</td><td>드라이브 펄스</td></tr>\n"
     "<tr><td>18:00</td><td>저녁 노을</td><td>보이는 라디오 저녁 스튜디오</td></tr>\n"
     "<tr><td>22:00</td><td>별밤 공개방송</td><td>심야 펄스</td></tr>\n"
     "</table>\n"
     "<p class=\"note\">편성은 방송 사정에 따라 바뀔 수 있습니다.</p>"},
    {"/page/home.html", "OBK 코뿔소 홈페이지",
     "<h1>OBK 코뿔소</h1>\n"
     "<p>라크FM 101.3과 펄스FM 105.9를 인터넷으로 듣는 OBK의 라디오 서비스입니다.</p>\n"
     "<ul>\n"
     "<li><a href=\"/channel/larkfm.html\">라크FM 101.3</a></li>\n"
     "<li><a href=\"/channel/pulsefm.html\">펄스FM 105.9</a></li>\n"
     "<li><a href=\"/view/tv.html\">OBK TV</a></li>\n"
     "<li><a href=\"/page/schedule.html\">편성표</a></li>\n"
     "</ul>"},
    {"/channel/larkfm.html", "라크FM 101.3 - OBK 코뿔소",
     "<h1>라크FM 101.3</h1>\n"
     "<p>음악과 이야기가 함께하는 OBK의 표준 FM입니다.</p>\n"
     "<ul>\n"
     "<li>07:00 라크 모닝</li>\n"
     "<li>12:00 정오의 가요</li>\n"
     "<li>22:00 별밤 공개방송</li>\n"
     "</ul>\n"
     "<p><a href=\"/page/schedule.html\">전체 편성표</a></p>"},
    {"/channel/pulsefm.html", "펄스FM 105.9 - OBK 코뿔소",
     "<h1>펄스FM 105.9</h1>\n"
     "<p>하루 종일 새 음악이 흐르는 OBK의 음악 FM입니다.</p>\n"
     "<ul>\n"
     "<li>07:00 출근길 펄스</li>\n"
     "<li>12:00 점심엔 펄스</li>\n"
     "<li>18:00 보이는 라디오 저녁 스튜디오</li>\n"
     "</ul>\n"
     "<p><a href=\"/page/schedule.html\">전체 편성표</a></p>"},
    {"/view/radio.html", "OBK 코뿔소 보이는 라디오",
     "<h1>보이는 라디오</h1>\n"
     "<p>지금 스튜디오에서 방송하고 있습니다.</p>\n"
     "<p><a href=\"app://viewer/mini\">작게 보기</a> · <a href=\"app://viewer/normal\">크게 보기</a></p>"},
    {"/view/tv.html", "OBK TV - OBK 코뿔소",
     "<h1>OBK TV</h1>\n"
     "<p>공개방송과 인터뷰를 영상으로 만나 보세요.</p>\n"
     "<ul>\n"
     "<li>별밤 공개방송 다시보기</li>\n"
     "<li>보이는 라디오 저녁 스튜디오</li>\n"
     "</ul>"},
};

}  // namespace

void StaticPages::AddRoutes(RouteTable& routes) const
{
    for (const Page& page : kPages) {
        // The document is built here and captured by value, so a request does no string building.
        // The request argument is unnamed because nothing in it is read.
        routes.Get(page.path, [document = HtmlPage::Document(page.title, page.body)](
                                  const httplib::Request&, httplib::Response& response) {
            HtmlPage::Send(response, document);
        });
    }
    // AdPages has no state, so a temporary is enough to add its routes.
    AdPages().AddRoutes(routes);
}

}  // namespace obk

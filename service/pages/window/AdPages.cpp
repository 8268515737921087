/*
 * Serves the window's fixed advertisement pages, their shared stylesheet, and one page that
 * deliberately takes minutes to finish. Each fixed page is built once from kPages into a document
 * that its route captures. The stalled page sends its head at once, then keeps the chunked
 * response open in short sleeps until kStall has passed, and only then sends the end of the
 * document.
 */
#include "service/pages/window/AdPages.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>

#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

using namespace std::chrono_literals;

// The page fills the window's page element (300 by 250 pixels, or 400 by 300 for the timed advertisement)
// without scroll bars; each kind has a ground of its own.
constexpr std::string_view kStylesheet =
    "html,body{margin:0;padding:0;height:100%;overflow:hidden}\n"
    ".ad{box-sizing:border-box;height:100%;display:flex;flex-direction:column;align-items:center;"
    "justify-content:center;padding:8px 14px;text-align:center;color:#FFFFFF}\n"
    ".ad h1{margin:6px 0 4px;font-size:18px;color:#FFFFFF}\n"
    ".ad p{margin:2px 0;font-size:12px}\n"
    ".ad a{color:#FFFFFF;font-weight:bold}\n"
    ".ad .note{color:#F1F1F1;font-size:11px}\n"
    ".ad svg{flex:none}\n"
    ".pop{background:linear-gradient(160deg,#FF9F43,#EE5253)}\n"
    ".login{background:linear-gradient(160deg,#10AC84,#0A6E8A)}\n"
    ".logout{background:linear-gradient(160deg,#2E86DE,#341F97)}\n"
    ".test{background:linear-gradient(160deg,#8E44AD,#C0392B)}\n"
    ".wait{background:#57606F}\n";

// Two kiwi halves.
constexpr std::string_view kKiwis =
    "<svg width=\"132\" height=\"72\" viewBox=\"0 0 132 72\" role=\"img\" aria-label=\"키위 두 개\">"
    "<g><circle cx=\"36\" cy=\"36\" r=\"32\" fill=\"#6B4F1D\"/><circle cx=\"36\" cy=\"36\" r=\"28\" fill=\"#8BC34A\"/>"
    "<circle cx=\"36\" cy=\"36\" r=\"9\" fill=\"#F4F9E9\"/>"
    "<circle cx=\"36\" cy=\"19\" r=\"2\" fill=\"#222\"/><circle cx=\"53\" cy=\"36\" r=\"2\" fill=\"#222\"/>"
    "<circle cx=\"36\" cy=\"53\" r=\"2\" fill=\"#222\"/><circle cx=\"19\" cy=\"36\" r=\"2\" fill=\"#222\"/></g>"
    "<g><circle cx=\"96\" cy=\"36\" r=\"32\" fill=\"#6B4F1D\"/><circle cx=\"96\" cy=\"36\" r=\"28\" fill=\"#8BC34A\"/>"
    "<circle cx=\"96\" cy=\"36\" r=\"9\" fill=\"#F4F9E9\"/>"
    "<circle cx=\"96\" cy=\"19\" r=\"2\" fill=\"#222\"/><circle cx=\"113\" cy=\"36\" r=\"2\" fill=\"#222\"/>"
    "<circle cx=\"96\" cy=\"53\" r=\"2\" fill=\"#222\"/><circle cx=\"79\" cy=\"36\" r=\"2\" fill=\"#222\"/></g>"
    "</svg>";

// A moon and stars over an evening stage.
constexpr std::string_view kNight =
    "<svg width=\"120\" height=\"72\" viewBox=\"0 0 120 72\" role=\"img\" aria-label=\"별밤\">"
    "<mask id=\"crescent\"><rect width=\"120\" height=\"72\" fill=\"#FFFFFF\"/>"
    "<circle cx=\"92\" cy=\"18\" r=\"14\" fill=\"#000000\"/></mask>"
    "<circle cx=\"84\" cy=\"24\" r=\"16\" fill=\"#FFE66D\" mask=\"url(#crescent)\"/>"
    "<polygon points=\"24,8 27,17 36,17 29,22 32,31 24,26 16,31 19,22 12,17 21,17\" fill=\"#FFE66D\"/>"
    "<polygon points=\"52,26 54,31 59,31 55,34 57,39 52,36 47,39 49,34 45,31 50,31\" fill=\"#FFFFFF\"/>"
    "<rect x=\"8\" y=\"56\" width=\"104\" height=\"12\" rx=\"3\" fill=\"#FFFFFF\" fill-opacity=\"0.8\"/>"
    "</svg>";

// The sun rising over the horizon.
constexpr std::string_view kMorning =
    "<svg width=\"120\" height=\"72\" viewBox=\"0 0 120 72\" role=\"img\" aria-label=\"아침 해\">"
    "<path d=\"M28 60 A32 32 0 0 1 92 60 Z\" fill=\"#FECA57\"/>"
    "<g stroke=\"#FECA57\" stroke-width=\"4\" stroke-linecap=\"round\">"
    "<line x1=\"60\" y1=\"4\" x2=\"60\" y2=\"18\"/><line x1=\"20\" y1=\"22\" x2=\"30\" y2=\"31\"/>"
    "<line x1=\"100\" y1=\"22\" x2=\"90\" y2=\"31\"/></g>"
    "<rect x=\"4\" y=\"60\" width=\"112\" height=\"6\" rx=\"3\" fill=\"#FFFFFF\"/>"
    "</svg>";

// A badge that says what it is.
constexpr std::string_view kTestBadge =
    "<svg width=\"120\" height=\"56\" viewBox=\"0 0 120 56\" role=\"img\" aria-label=\"시험\">"
    "<rect x=\"4\" y=\"4\" width=\"112\" height=\"48\" rx=\"10\" fill=\"#FFFFFF\"/>"
    "<text x=\"60\" y=\"37\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"22\" font-weight=\"bold\" "
    "fill=\"#8E44AD\">AD TEST</text></svg>";

// ground names both the class on the wrapper div and its background rule in kStylesheet, so a new
// kind of page needs a matching rule there.
struct Page {
    const char* path;
    const char* title;
    const char* ground;
    std::string_view picture;
    const char* text;
};

constexpr Page kPages[] = {
    {"/ad/pop.html", "OBK 코뿔소 광고 - 키위 두 배", "pop", kKiwis,
     "<h1>봄맞이 키위 두 배</h1>\n"
     "<p>3월 한 달 동안 친구에게 선물한 키위만큼 한 번 더 드립니다.</p>\n"
     "<p><a href=\"/page/today.html\" target=\"_blank\">자세히 보기</a></p>"},
    {"/ad/login.html", "OBK 코뿔소 광고 - 어서 오세요", "login", kNight,
     "<h1>어서 오세요</h1>\n"
     "<p>오늘 밤 10시 라크FM 별밤 공개방송에 초대합니다.</p>\n"
     "<p><a href=\"/channel/larkfm.html\" target=\"_blank\">라크FM 101.3</a></p>"},
    {"/ad/logout.html", "OBK 코뿔소 광고 - 또 만나요", "logout", kMorning,
     "<h1>또 만나요</h1>\n"
     "<p>내일 아침 7시 라크 모닝에서 다시 만나요.</p>\n"
     "<p><a href=\"/page/schedule.html\" target=\"_blank\">편성표 보기</a></p>"},
    {"/page/testad.html", "OBK 코뿔소 돌발광고 테스트", "test", kTestBadge,
     "<h1>돌발광고 테스트</h1>\n"
     "<p>돌발광고 창이 제대로 뜨는지 확인하는 시험 페이지입니다.</p>\n"
     "<p class=\"note\">이 창은 50초 뒤에 저절로 닫힙니다.</p>"},
};

// Wraps the picture and text in a div of class "ad <ground>" and links the stylesheet route. The
// text goes in unescaped, as markup.
std::string AdDocument(const char* title, const char* ground, std::string_view picture, const char* text)
{
    const std::string body =
        "<div class=\"ad " + std::string(ground) + "\">\n" + std::string(picture) + "\n" + text + "\n</div>";
    return HtmlPage::Document(title, body, {AdPages::kStylesheetPath, {}});
}

// Far past any window's wait for its page, and bounded so that no request outlives a test run by much.
constexpr std::chrono::seconds kStall = 2min;
// The longest a stopping server waits on the stalled page.
constexpr std::chrono::milliseconds kPause = 100ms;

// The stalled page's two parts: everything up to the end of its body, and the end.
struct StalledPage {
    std::string head;
    std::string tail;
};

// Splitting at the last "</body>" puts every visible element in the head, so the page shows while
// the client still waits for the tail.
StalledPage SplitStalled()
{
    const std::string document = AdDocument("OBK 코뿔소 광고 - 불러오는 중", "wait", "",
                                            "<h1>불러오는 중</h1>\n<p>이 페이지는 다 오지 않습니다.</p>");
    const std::size_t end = document.rfind("</body>");
    return {document.substr(0, end), document.substr(end)};
}

void SendStalled(httplib::Response& response)
{
    // Held through shared_ptr so that every copy of the provider shares one start time and one
    // flag.
    struct Progress {
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        bool headSent = false;
    };
    // Built on the first stalled request, then shared by all later ones.
    static const StalledPage page = SplitStalled();
    response.set_chunked_content_provider(
        HtmlPage::kHtmlType, [progress = std::make_shared<Progress>()](std::size_t, httplib::DataSink& sink) {
            // The first call sends the head and returns the write's result, so a failed write ends
            // the response.
            if (!progress->headSent) {
                progress->headSent = true;
                return sink.write(page.head.data(), page.head.size());
            }
            // Returning false when the sink cannot be written stops the provider for a client that
            // has gone.
            if (!sink.is_writable()) {
                return false;
            }
            if (std::chrono::steady_clock::now() - progress->start < kStall) {
                // Returning true after the sleep asks for another call, so two minutes in 100 ms
                // steps is about 1200 calls.
                std::this_thread::sleep_for(kPause);
                return true;
            }
            // After kStall the tail closes the document, and done() ends the chunked stream.
            sink.write(page.tail.data(), page.tail.size());
            sink.done();
            return true;
        });
}

}  // namespace

void AdPages::AddRoutes(RouteTable& routes) const
{
    for (const Page& page : kPages) {
        // Each document is built once, when the routes are added.
        routes.Get(page.path, [document = AdDocument(page.title, page.ground, page.picture, page.text)](
                                  const httplib::Request&, httplib::Response& response) {
            HtmlPage::Send(response, document);
        });
    }
    routes.Get(kStylesheetPath, [](const httplib::Request&, httplib::Response& response) {
        // The stylesheet gets an explicit CSS type with UTF-8.
        response.set_content(std::string(kStylesheet), "text/css; charset=utf-8");
    });
    // The stalled page has no fixed content, so its handler sets a content provider for each
    // request.
    routes.Get(kStalledPath, [](const httplib::Request&, httplib::Response& response) { SendStalled(response); });
}

}  // namespace obk

/*
 * Serves the search result page. The CP949 "keyword" parameter is bounded and converted to UTF-8,
 * then becomes either a prompt page when it is empty or a results page whose heading and lines
 * quote the word.
 */
#include "service/pages/window/SearchResultPage.h"

#include <httplib.h>

#include "Lib/util/Util.h"
#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

constexpr const char* kPath = "/search/result.html";

// The client's search box holds at most 100 CP949 bytes; anything longer did not come from it.
constexpr std::size_t kMostKeywordBytes = 100;

// A missing parameter reads as empty. Cp949::CutToBytes bounds the bytes before the lossy UTF-8
// conversion, so the limit counts CP949 bytes rather than the longer UTF-8 form.
std::string Keyword(const httplib::Request& request)
{
    const std::string cp949 = request.get_param_value("keyword");
    return util::Cp949::ToUtf8Lossy(util::Cp949::CutToBytes(cp949, kMostKeywordBytes));
}

// Takes a word that is already escaped. The result counts are fixed text, whatever the word is.
std::string Results(const std::string& escapedWord)
{
    const std::string quoted = "&lsquo;" + escapedWord + "&rsquo;";
    return "<h1>" + quoted + " 검색 결과</h1>\n"
           "<ul>\n"
           "<li><a href=\"/channel/larkfm.html\">라크FM 101.3 선곡표</a>에서 " + quoted + "이(가) 들어간 곡 3곡</li>\n"
           "<li><a href=\"/channel/pulsefm.html\">펄스FM 105.9 선곡표</a>에서 " + quoted + "이(가) 들어간 곡 5곡</li>\n"
           "</ul>\n"
           "<p><a href=\"/search/keyword.html\">다시 검색하기</a></p>";
}

std::string Document(const std::string& word)
{
    if (word.empty()) {
        return HtmlPage::Document("OBK 코뿔소 음악검색",
                                  "<h1>음악검색</h1>\n"
                                  "<p>검색할 단어를 입력하세요.</p>\n"
                                  "<p><a href=\"/search/keyword.html\">검색하러 가기</a></p>");
    }
    return HtmlPage::Document(word + " - OBK 코뿔소 음악검색", Results(HtmlPage::Escape(word)));
}

}  // namespace

void SearchResultPage::AddRoutes(RouteTable& routes) const
{
    routes.Get(kPath, [](const httplib::Request& request, httplib::Response& response) {
        HtmlPage::Send(response, Document(Keyword(request)));
    });
}

}  // namespace obk

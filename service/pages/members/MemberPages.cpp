/*
 * Serves the member pages as HTML: two fixed pages, a registration page listing the demo members,
 * and an information page for the member behind the request's session key. The fixed and
 * registration documents are built once, when AddRoutes runs, and each request sends that same
 * string. Only the information page is built per request, from the store's current record.
 */
#include "service/pages/members/MemberPages.h"

#include <string>

#include <httplib.h>

#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"
#include "service/store/DemoMembers.h"
#include "service/store/Store.h"

namespace obk {

namespace {

// A page whose title and body are fixed text; the body is already markup and is not escaped.
struct FixedPage {
    const char* path;
    const char* title;
    const char* body;
};

// The support address is the broadcaster's; the stand-in reads no mail.
constexpr FixedPage kFixedPages[] = {
    {MemberPages::kFindAccountPath, "OBK 코뿔소 아이디/암호 찾기",
     "<h1>아이디/암호 찾기</h1>\n"
     "<p>아이디나 암호를 잊으셨으면 가입할 때 적은 이름과 E-mail 주소를 "
     "<a href=\"mailto:help@obk.example\">help@obk.example</a> 로 보내 주세요.</p>\n"
     "<p class=\"note\">확인한 뒤 E-mail로 안내해 드립니다.</p>"},
    {MemberPages::kAgreementPath, "OBK 코뿔소 약관",
     "<h1>코뿔소 이용 약관</h1>\n"
     "<ol>\n"
     "<li>코뿔소는 OBK의 라디오 방송을 인터넷으로 들려 드리는 서비스입니다.</li>\n"
     "<li>초원톡과 게시판에서는 다른 청취자를 존중해 주세요. 욕설과 도배는 제한될 수 있습니다.</li>\n"
     "<li>방송과 음악의 저작권은 OBK와 권리자에게 있으며 녹음하여 나누어서는 안 됩니다.</li>\n"
     "<li>회원 정보는 서비스를 위해서만 쓰며 탈퇴하면 지웁니다.</li>\n"
     "</ol>\n"
     "<p>위 약관에 동의하십니까?</p>\n"
     "<p><a href=\"app://agreement/yes\">동의합니다</a> · "
     "<a href=\"app://close/\">동의하지 않습니다</a></p>"},
};

// Joining is closed on the stand-in, which lives on its demo members; their passwords are in the README, not
// on a page.
std::string RegisterPage()
{
    // Every demo member becomes one row, each field escaped since the values go into markup.
    std::string rows;
    for (const DemoMembers::Member& member : DemoMembers::All()) {
        rows += "<tr><td>" + HtmlPage::Escape(member.userId) + "</td><td>" + HtmlPage::Escape(member.displayName) +
                "</td><td>" + HtmlPage::Escape(member.note) + "</td></tr>\n";
    }
    return HtmlPage::Document("OBK 코뿔소 회원 가입",
                              "<h1>회원 가입</h1>\n"
                              "<p>시험 서비스에서는 새 회원을 받지 않습니다. 아래의 데모 회원으로 로그인해 보세요.</p>\n"
                              "<table>\n<tr><th>아이디</th><th>이름</th><th>설명</th></tr>\n" +
                                  rows + "</table>\n<p class=\"note\">데모 회원의 암호는 README에 적혀 있습니다.</p>");
}

// The heading is literal markup from the callers; only the value is escaped.
std::string Row(const char* heading, const std::string& value)
{
    return std::string("<tr><th>") + heading + "</th><td>" + HtmlPage::Escape(value) + "</td></tr>\n";
}

std::string InfoPage(const std::optional<Store::Member>& member)
{
    // Without a member, the page only points to the registration and account-recovery pages.
    if (!member) {
        return HtmlPage::Document("OBK 코뿔소 회원 정보",
                                  "<h1>회원 정보</h1>\n"
                                  "<p>회원 정보는 코뿔소에 로그인한 뒤에 볼 수 있습니다.</p>\n"
                                  "<p><a href=\"/member/register.html\">회원 가입 안내</a> · "
                                  "<a href=\"/member/findaccount.html\">아이디/암호 찾기</a></p>");
    }
    // Counts are written with std::to_string and a unit suffix, so a member with 3 kiwis shows 3개.
    return HtmlPage::Document("OBK 코뿔소 회원 정보",
                              "<h1>회원 정보</h1>\n<table>\n" + Row("아이디", member->userId) +
                                  Row("이름", member->displayName) + Row("키위", std::to_string(member->kiwis) + "개") +
                                  Row("새 쪽지", std::to_string(member->newMemos) + "통") +
                                  Row("약관 동의", member->agreedToTerms ? "동의함" : "동의하지 않음") + "</table>");
}

}  // namespace

MemberPages::MemberPages(Store& store, const SessionKeys& keys) : m_store(store), m_keys(keys)
{
}

void MemberPages::AddRoutes(RouteTable& routes) const
{
    for (const FixedPage& page : kFixedPages) {
        routes.Get(page.path, [document = HtmlPage::Document(page.title, page.body)](const httplib::Request&,
                                                                                      httplib::Response& response) {
            HtmlPage::Send(response, document);
        });
    }
    // Built once here, so the table shows the demo members as they were when the routes were
    // added.
    routes.Get(kRegisterPath, [document = RegisterPage()](const httplib::Request&, httplib::Response& response) {
        HtmlPage::Send(response, document);
    });
    // Opened before the login too, when the key is empty and the page can only say how to get in.
    routes.Get(kInfoPath, [&store = m_store, keys = m_keys](const httplib::Request& request,
                                                            httplib::Response& response) {
        // A request without a current key, or whose member the store cannot find, gets the
        // guidance page rather than an error.
        const std::optional<std::string> userId = keys.MemberOf(request);
        HtmlPage::Send(response, InfoPage(userId ? store.FindMember(*userId) : std::nullopt));
    });
}

}  // namespace obk

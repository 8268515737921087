/*
 * Turns a request into a member in two steps, SessionKeys for the user id and the store for the
 * member, and supplies the shared login page and the session's hidden form fields.
 */
#include "service/pages/panels/MemberSession.h"

#include <httplib.h>

#include "service/server/HtmlPage.h"

namespace obk {

std::optional<Store::Member> MemberSession::MemberOf(const httplib::Request& request) const
{
    const std::optional<std::string> userId = m_keys.MemberOf(request);
    // An id the store does not know gives no member, the same as no session.
    return userId ? m_store.FindMember(*userId) : std::nullopt;
}

const std::string& MemberSession::LoginPage()
{
    static const std::string page = HtmlPage::Document(
        "OBK 코뿔소 - 로그인이 필요합니다",
        "<h1>로그인이 필요합니다</h1>\n"
        "<p>이 페이지는 코뿔소에 로그인한 뒤에 볼 수 있습니다. 코뿔소 창에서 로그인해 주세요.</p>");
    return page;
}

std::string MemberSession::HiddenFields(const httplib::Request& request)
{
    std::string fields;
    // Only these names are copied; absent ones are skipped, and values are escaped for the
    // attribute.
    for (const char* name : {"otpkey", "uid", "userid"}) {
        if (request.has_param(name)) {
            fields += std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" +
                      HtmlPage::Escape(request.get_param_value(name)) + "\">\n";
        }
    }
    return fields;
}

}  // namespace obk

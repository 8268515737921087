/*
 * Serves the tab menu page together with its stylesheet and script. The page has one link per tab,
 * and each link's data-tab attribute holds the tab's menu id. The link matching the "tabid"
 * parameter gets the "on" class, and the strip's class is a skin restricted to the four known
 * ones. The script's highlightTab later moves "on" between links by comparing those same data-tab
 * ids. The stylesheet and script are fixed texts sent unchanged on every request.
 */
#include "service/pages/panels/TabMenuStrip.h"

#include <string>
#include <string_view>

#include <httplib.h>

#include "service/pages/panels/TabMenuItems.h"
#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

// The colours of the four skins' bodies, text and accents; the skin id names the strip's class.
// The side panel gives the menu a narrow column beside its content, so the tabs stand one above the other.
constexpr std::string_view kStylesheet =
    "html,body{margin:0;padding:0;height:100%;overflow:hidden}\n"
    ".tabs{display:flex;flex-direction:column;box-sizing:border-box;min-height:100%;margin:0;padding:2px 0;"
    "font:11px/28px 'Noto Sans KR','Malgun Gothic',sans-serif;"
    "background:#EEF3FB;border-right:1px solid #D3DDEE}\n"
    ".tabs a{display:block;height:28px;margin:1px 2px;border-radius:4px;text-align:center;white-space:nowrap;"
    "overflow:hidden;text-decoration:none;color:#1B2436}\n"
    ".tabs a:hover{background:#E2EBFF}\n"
    ".tabs a.on{background:#2563EB;color:#FFFFFF;font-weight:bold}\n"
    ".tabs.skin2{background:#FCF4F1;border-color:#EDD5CE}\n"
    ".skin2 a{color:#3A2521}\n.skin2 a:hover{background:#FDE4E2}\n.skin2 a.on{background:#E2505C;color:#FFFFFF}\n"
    ".tabs.skin3{background:#F0F6F1;border-color:#CADDCF}\n"
    ".skin3 a{color:#1C2A21}\n.skin3 a:hover{background:#DCF0E3}\n.skin3 a.on{background:#24875A;color:#FFFFFF}\n"
    ".tabs.skin4{background:#1F2226;border-color:#3B4048}\n"
    ".skin4 a{color:#E9ECEF}\n.skin4 a:hover{background:#3E3627}\n.skin4 a.on{background:#F2B441;color:#1B1C1F}\n";

// A menu id that names no tab leaves the highlight where it is, so a stray call cannot blank the strip.
constexpr std::string_view kScript =
    "// Called by the client with a menu id such as \"ID_T_Menu02\" when the side panel shows that tab.\n"
    "function highlightTab(id) {\n"
    "    var tabs = document.querySelectorAll(\"a[data-tab]\");\n"
    "    var known = false;\n"
    "    for (var i = 0; i < tabs.length; i++) {\n"
    "        known = known || tabs[i].getAttribute(\"data-tab\") === id;\n"
    "    }\n"
    "    if (!known) {\n"
    "        return false;\n"
    "    }\n"
    "    for (var j = 0; j < tabs.length; j++) {\n"
    "        tabs[j].classList.toggle(\"on\", tabs[j].getAttribute(\"data-tab\") === id);\n"
    "    }\n"
    "    return true;\n"
    "}\n";

// Only these names ever reach the strip's class attribute.
constexpr std::string_view kSkins[] = {"skin1", "skin2", "skin3", "skin4"};

// An unknown or missing skin id falls back to "skin1". The stylesheet has no skin1 rules, so that
// skin shows the base ".tabs" colours.
std::string_view SkinOf(const std::string& skinId)
{
    for (const std::string_view skin : kSkins) {
        if (skin == skinId) {
            return skin;
        }
    }
    return kSkins[0];
}

std::string Strip(const ServiceAddresses& addresses, const std::string& menuId, std::string_view skin)
{
    // The class comes from SkinOf, not from the request, so request text is never written into the
    // markup here.
    std::string body = "<nav class=\"tabs " + std::string(skin) + "\">";
    for (const TabMenuItems::Item& item : TabMenuItems::All()) {
        // These ids are the ones highlightTab compares. A tabid that matches none leaves every
        // link without "on".
        const std::string id = TabMenuItems::MenuId(item);
        // The tab link is escaped because it goes into an href attribute.
        body += "<a href=\"" + HtmlPage::Escape(TabMenuItems::TabLink(item, addresses)) + "\" data-tab=\"" + id +
                "\"" + (id == menuId ? " class=\"on\"" : "") + ">" + HtmlPage::Escape(item.title) + "</a>";
    }
    return body + "</nav>";
}

void SendAsset(httplib::Response& response, std::string_view content, const char* type)
{
    // The fixed text is copied into the response body with its content type.
    response.set_content(std::string(content), type);
}

}  // namespace

void TabMenuStrip::AddRoutes(RouteTable& routes) const
{
    routes.Get(kPath, [addresses = m_addresses](const httplib::Request& request, httplib::Response& response) {
        const std::string body =
            Strip(addresses, request.get_param_value("tabid"), SkinOf(request.get_param_value("skinid")));
        // Passes both asset paths to the document, so the page uses the stylesheet and script
        // served by the routes below.
        HtmlPage::Send(response, HtmlPage::Document("OBK 코뿔소 탭 메뉴", body, {kStylesheetPath, kScriptPath}));
    });
    // The assets read no parameters, so the same stylesheet and script serve every skin and tab.
    routes.Get(kStylesheetPath, [](const httplib::Request&, httplib::Response& response) {
        SendAsset(response, kStylesheet, "text/css; charset=utf-8");
    });
    routes.Get(kScriptPath, [](const httplib::Request&, httplib::Response& response) {
        SendAsset(response, kScript, "text/javascript; charset=utf-8");
    });
}

}  // namespace obk

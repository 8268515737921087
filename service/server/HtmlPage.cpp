/*
 * Builds whole UTF-8 HTML pages in one built-in style, escapes text for both element content and
 * attributes, and puts a finished page on a response. Document escapes the title and the asset
 * paths itself but inserts the body as given, so callers build bodies from Escape and Link. The
 * Content-Security-Policy meta tag limits scripts to those loaded from the same origin, which is
 * why a page's script must be a path named in Assets rather than inline code.
 */
#include "service/server/HtmlPage.h"

#include <httplib.h>

namespace obk {

namespace {

// Placed inline in every page's head ahead of any page stylesheet, so a stylesheet named in Assets
// comes later and can override these rules.
constexpr std::string_view kStyle =
    "body{margin:0;padding:12px 16px;font-family:'Noto Sans KR','Malgun Gothic',sans-serif;font-size:13px;"
    "color:#333;background:#fff}"
    "h1{margin:0 0 10px;font-size:16px;color:#2b6a2f}"
    "a{color:#2b6a2f}"
    "table{border-collapse:collapse}"
    "td,th{padding:3px 8px;border-bottom:1px solid #ddd;text-align:left}"
    ".note{color:#777;font-size:12px}"
    ".on{font-weight:bold}"
    ".new{color:#c0392b;font-size:11px}"
    ".actions a{display:inline-block;margin:6px 6px 0 0;padding:2px 8px;border:1px solid #2b6a2f;border-radius:3px;"
    "text-decoration:none}";

}  // namespace

std::string HtmlPage::Document(std::string_view title, std::string_view body, const Assets& assets)
{
    const std::string escapedTitle = Escape(title);
    std::string document;
    // The extra 400 covers the fixed markup around the parts, so the appends below normally fit
    // one allocation.
    document.reserve(body.size() + escapedTitle.size() + kStyle.size() + 400);
    document += "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self'\">\n<title>";
    document += escapedTitle;
    document += "</title>\n<style>";
    document += kStyle;
    document += "</style>\n";
    // An empty path adds no element at all, rather than a link or script with an empty address.
    if (!assets.stylesheet.empty()) {
        document += "<link rel=\"stylesheet\" href=\"" + Escape(assets.stylesheet) + "\">\n";
    }
    if (!assets.script.empty()) {
        document += "<script src=\"" + Escape(assets.script) + "\"></script>\n";
    }
    document += "</head>\n<body>\n";
    document += body;
    document += "\n</body>\n</html>\n";
    return document;
}

std::string HtmlPage::Escape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // Quotes are escaped along with the markup characters, so an escaped value cannot end a quoted
    // attribute. All other bytes, including UTF-8 sequences, pass through unchanged.
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string HtmlPage::Link(std::string_view address, std::string_view text, bool newWindow)
{
    // Link("/a?x=1&y=2", "R&D") gives <a href="/a?x=1&amp;y=2">R&amp;D</a>.
    return "<a href=\"" + Escape(address) + "\"" + (newWindow ? " target=\"_blank\"" : "") + ">" + Escape(text) +
           "</a>";
}

void HtmlPage::Send(httplib::Response& response, const std::string& document)
{
    // Sets the body and the UTF-8 HTML content type together.
    response.set_content(document, kHtmlType);
}

}  // namespace obk

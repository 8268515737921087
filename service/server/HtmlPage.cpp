#include "service/server/HtmlPage.h"

#include <httplib.h>

namespace obk {

namespace {

constexpr std::string_view kStyle =
    "body{margin:0;padding:12px 16px;font-family:'Noto Sans KR','Malgun Gothic',sans-serif;font-size:13px;"
    "color:#333;background:#fff}"
    "h1{margin:0 0 10px;font-size:16px;color:#2b6a2f}"
    "a{color:#2b6a2f}"
    "table{border-collapse:collapse}"
    "td,th{padding:3px 8px;border-bottom:1px solid #ddd;text-align:left}"
    ".note{color:#777;font-size:12px}";

}  // namespace

std::string HtmlPage::Document(std::string_view title, std::string_view body)
{
    const std::string escapedTitle = Escape(title);
    std::string document;
    document.reserve(body.size() + escapedTitle.size() + kStyle.size() + 200);
    document += "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    document += escapedTitle;
    document += "</title>\n<style>";
    document += kStyle;
    document += "</style>\n</head>\n<body>\n";
    document += body;
    document += "\n</body>\n</html>\n";
    return document;
}

std::string HtmlPage::Escape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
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

void HtmlPage::Send(httplib::Response& response, const std::string& document)
{
    response.set_content(document, kHtmlType);
}

}  // namespace obk

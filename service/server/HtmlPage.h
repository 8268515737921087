#pragma once

#include <string>
#include <string_view>

namespace httplib {
struct Response;
}

namespace obk {

// The pages that browser views and the listener's browser open: UTF-8 documents in one house style, unlike the
// CP949 lines the client itself reads. Every page lets only scripts served by this service run, so text that a
// page shows can never run as script in a view that drives the client.
class HtmlPage {
public:
    static constexpr const char* kHtmlType = "text/html; charset=utf-8";

    // A page's own stylesheet and script, paths on this service; empty for none. The stylesheet comes after the
    // house style and so overrides it.
    struct Assets {
        std::string_view stylesheet;
        std::string_view script;
    };

    // The title is text and is escaped here; the body is markup.
    static std::string Document(std::string_view title, std::string_view body, const Assets& assets = {});
    // For text from a request, so that it shows as written and never becomes markup.
    static std::string Escape(std::string_view text);
    // "<a href=...>text</a>", the address and the text escaped; a new window is the listener's browser.
    static std::string Link(std::string_view address, std::string_view text, bool newWindow = false);
    static void Send(httplib::Response& response, const std::string& document);
};

}  // namespace obk

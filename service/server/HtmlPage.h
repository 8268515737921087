#pragma once

#include <string>
#include <string_view>

namespace httplib {
struct Response;
}

namespace obk {

// The pages that browser views and the listener's browser open: UTF-8 documents in one house style, unlike the
// CP949 lines the client itself reads.
class HtmlPage {
public:
    static constexpr const char* kHtmlType = "text/html; charset=utf-8";

    // The title is text and is escaped here; the body is markup.
    static std::string Document(std::string_view title, std::string_view body);
    // For text from a request, so that it shows as written and never becomes markup.
    static std::string Escape(std::string_view text);
    static void Send(httplib::Response& response, const std::string& document);
};

}  // namespace obk

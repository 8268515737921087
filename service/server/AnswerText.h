#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace httplib {
struct Response;
}

namespace obk {

// A text answer as the client reads it: CP949 lines, each ended by CR LF and shorter than the client's
// line buffer. The service writes its texts in UTF-8; this is where they become CP949.
class AnswerText {
public:
    static constexpr const char* kTextType = "text/plain; charset=cp949";
    // Including CR LF. A longer line is cut at a character boundary rather than split by the client.
    static constexpr std::size_t kMostLineBytes = 999;

    // "tonlet.<key>=<value>", the grammar of the descriptor and of most short answers.
    AnswerText& Value(std::string_view key, std::string_view value);
    // Fields each followed by ";", the grammar of the lists.
    AnswerText& Fields(std::initializer_list<std::string_view> fields);
    AnswerText& Line(std::string_view line);

    const std::string& Bytes() const { return m_bytes; }
    void Send(httplib::Response& response) const;
    static void SendNotFound(httplib::Response& response);

private:
    std::string m_bytes;
};

}  // namespace obk

#pragma once

#include <string>
#include <string_view>

// The requests the chat pages make, as the whole address arrives: a call written name("..."), e.g.
//   javascript:sendChatMsg("<b>hi</b>","/sp/hi")
// Whatever the page sends, the parts come out as texts of their own; nothing is read out of range.
class ChatPageRequest {
public:
    struct Line {
        std::string markup;
        std::string plain;

        bool operator==(const Line&) const = default;
    };
    struct User {
        std::string id;
        std::string nickname;

        bool operator==(const User&) const = default;
    };

    // From just after the first double quote up to the last two characters (the closing quote and parenthesis);
    // empty for a call without quotes or too short to hold an argument.
    static std::string Argument(std::string_view address);
    // A line to send: its markup, the separator "\",\"/sp/", then the line as plain text. Without the separator
    // there is no line: both parts are empty, so it is refused as an empty line.
    static Line SplitLine(std::string_view argument);
    // A request about a member: the id, "&", then the nickname (which may hold "&" itself).
    static User SplitUser(std::string_view argument);
};

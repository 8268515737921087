/*
 * Asks the service for the new message count and the kiwi count. Each query posts a form to a
 * descriptor address, with the session query appended, and reads the first "tonlet.<key>=" value.
 * A count changes only on a successful answer whose value is a plain decimal; otherwise it keeps
 * its last value.
 */
#include "program/Tonlet/service/MemberCounts.h"

#include <charconv>
#include <optional>
#include <string>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/AnswerLines.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/SessionQuery.h"

namespace {

// The whole text as a decimal number, blanks around it aside.
std::optional<int> DecimalOf(const std::string& text)
{
    const std::string digits = util::TrimBlanks(text);
    const char* const last = digits.data() + digits.size();
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), last, number);
    // from_chars accepts no blanks or "+", and end must reach the last character. " 42 " gives 42,
    // while "42x", "" and numbers outside the int range give nothing.
    if (digits.empty() || error != std::errc() || end != last) {
        return std::nullopt;
    }
    return number;
}

// Posts the form to the descriptor's address and reads the decimal "tonlet.<key>=" value of the answer into count.
bool QueryCount(platform::HttpSession* session, const char* addressKey, std::string body, const char* valueKey,
                int& count)
{
    const std::string& url = g_descriptor.Get(addressKey);
    if (url.empty()) {
        return false;
    }
    std::string sessionQuery;
    if (AppendSessionQuery(sessionQuery, url)) {
        // "&" is added only after an existing body, so the new message query posts the session
        // query alone.
        body += body.empty() ? sessionQuery : "&" + sessionQuery;
    }
    std::string value;
    const auto readValue = [&value, valueKey](const std::string& line) {
        // Only the first line carrying the key sets value.
        if (value.empty()) {
            GetAnswerValue(line, valueKey, value);
        }
    };
    const bool answered = FetchAnswerLines(session, url, body.c_str(), true, readValue);
    const std::optional<int> number = DecimalOf(value);
    if (!answered || !number) {
        return false;
    }
    count = *number;
    return true;
}

}  // namespace

bool MemberCounts::QueryNewMessageCount(platform::HttpSession* session)
{
    return QueryCount(session, "mymsg.newcounturl", {}, "newmsgcount", m_newMessageCount);
}

bool MemberCounts::QueryKiwiCount(platform::HttpSession* session)
{
    return QueryCount(session, "kiwi.counturl", "userid=" + FormEncode(g_userId), "kiwicount", m_kiwiCount);
}

/*
 * Builds CP949 answer bodies line by line. Every writer goes through Line, which converts the
 * UTF-8 text, cuts it to fit the client's buffer and appends CR LF.
 */
#include "service/server/AnswerText.h"

#include <httplib.h>

#include "Lib/util/Util.h"

namespace obk {

namespace {

// CP949 lead bytes start a two-byte character; cutting between its bytes would leave a broken character.
std::string_view CutAtCharacter(std::string_view cp949, std::size_t limit)
{
    // A byte of 0x81 or above counts as the lead of a two-byte character. With the limit of 997
    // (999 less CR LF), a lead byte at offset 996 would end at 998, so the loop stops and the line
    // keeps 996 bytes.
    std::size_t end = 0;
    while (end < cp949.size()) {
        const std::size_t width = static_cast<unsigned char>(cp949[end]) >= 0x81 ? 2 : 1;
        if (end + width > limit) {
            break;
        }
        end += width;
    }
    return cp949.substr(0, end);
}

}  // namespace

AnswerText& AnswerText::Value(std::string_view key, std::string_view value)
{
    return Line("tonlet." + std::string(key) + "=" + std::string(value));
}

AnswerText& AnswerText::Fields(std::initializer_list<std::string_view> fields)
{
    std::string line;
    for (const std::string_view field : fields) {
        line.append(field);
        line += ';';
    }
    return Line(line);
}

AnswerText& AnswerText::Line(std::string_view line)
{
    const std::string cp949 = util::Cp949::FromUtf8Lossy(line);
    m_bytes.append(CutAtCharacter(cp949, kMostLineBytes - 2));
    m_bytes += "\r\n";
    return *this;
}

void AnswerText::Send(httplib::Response& response) const
{
    response.set_content(m_bytes, kTextType);
}

void AnswerText::SendNotFound(httplib::Response& response)
{
    response.status = 404;
    AnswerText().Line("not found").Send(response);
}

}  // namespace obk

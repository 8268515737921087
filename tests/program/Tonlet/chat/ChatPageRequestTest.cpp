// The requests of the chat pages taken apart: the argument of a call, a line's markup and plain text, a member's
// id and nickname.
#include <gtest/gtest.h>

#include <string>

#include "Lib/util/Cp949.h"
#include "program/Tonlet/chat/ChatPageRequest.h"
#include "program/Tonlet/service/PublishChecks.h"
#include "program/Tonlet/service/WordList.h"

namespace {

// Argument cuts the address after its first double quote and drops the last two characters. So
// "\"abcd" gives "ab", "\"abc" gives "a" and "\"ab" gives "". An address with no quote, or with
// nothing after it, gives "".
TEST(ChatPageRequestTest, TheArgumentRunsFromTheFirstQuoteToTheLastTwoCharacters)
{
    struct Case {
        std::string address;
        std::string argument;
    };
    const Case cases[] = {
        {"javascript:sendChatMsg(\"<b>hi</b>\",\"/sp/hi\")", "<b>hi</b>\",\"/sp/hi"},
        {"javascript:sendChatMsg(\"<font color=\"red\">x</font>\",\"/sp/x\")",
         "<font color=\"red\">x</font>\",\"/sp/x"},
        {"javascript:makeDumb(\"kim&" + util::Cp949::FromUtf8Lossy("김씨") + "\")",
         "kim&" + util::Cp949::FromUtf8Lossy("김씨")},
        {"javascript:sendMemo(\"a\")", "a"},
        {"javascript:sendMemo(\"\")", ""},
        {"javascript:sendMemo(\"abcd", "ab"},
        {"javascript:makeAllDumb()", ""},
        {"javascript:makeAllDumb", ""},
        {"\"", ""},
        {"x\"", ""},
        {"\"\"", ""},
        {"\"ab", ""},
        {"\"abc", "a"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The address is streamed with each failure so the failing case can be named.
        EXPECT_EQ(ChatPageRequest::Argument(c.address), c.argument) << c.address;
    }
}

// SplitLine cuts at the first "\",\"/sp/": the markup is what comes before it and the plain text
// is everything after, later separators included. An argument without the whole separator, even
// one holding "\",\"/hi", gives two empty parts.
TEST(ChatPageRequestTest, ALineSplitsAtTheFirstSeparator)
{
    using Line = ChatPageRequest::Line;
    struct Case {
        std::string argument;
        Line line;
    };
    const Case cases[] = {
        {"<b>hi</b>\",\"/sp/hi", {"<b>hi</b>", "hi"}},
        {"a\",\"/sp/b\",\"/sp/c", {"a", "b\",\"/sp/c"}},
        {"<b></b>\",\"/sp/", {"<b></b>", ""}},
        {"\",\"/sp/plain only", {"", "plain only"}},
        {"<b>hi</b>\",\"/hi", {"", ""}},
        {"hello", {"", ""}},
        {"", {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatPageRequest::SplitLine(c.argument), c.line) << c.argument;
    }
}

// Only the first ampersand divides, so a nickname that itself holds one stays whole. With no
// ampersand the whole argument is the id and the nickname is empty.
TEST(ChatPageRequestTest, AMemberRequestSplitsAtTheFirstAmpersand)
{
    using User = ChatPageRequest::User;
    // The nickname is converted to CP949 and has an ampersand inside it.
    const std::string nickname = util::Cp949::FromUtf8Lossy("코뿔소&친구");
    struct Case {
        std::string argument;
        User user;
    };
    const Case cases[] = {
        {"kim&nick", {"kim", "nick"}},
        {"kim&" + nickname, {"kim", nickname}},
        {"kim&", {"kim", ""}},
        {"&nick", {"", "nick"}},
        {"kim", {"kim", ""}},
        {"", {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatPageRequest::SplitUser(c.argument), c.user) << c.argument;
    }
}

TEST(ChatPageRequestTest, ASendRequestWithoutTheSeparatorIsRefusedAsAnEmptyLine)
{
    // Argument gives "<b>hi</b>", which lacks the separator, so SplitLine yields empty markup and
    // plain text.
    const ChatPageRequest::Line line =
        ChatPageRequest::SplitLine(ChatPageRequest::Argument("javascript:sendChatMsg(\"<b>hi</b>\")"));
    // The chat line check sees the empty markup and refuses with the Empty check and its prompt
    // text.
    const std::optional<PublishChecks::Refusal> refusal =
        PublishChecks::CheckChatLine({true, line.markup, line.plain, true, ""}, WordList());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->check, PublishChecks::Refusal::Check::Empty);
    EXPECT_EQ(refusal->text, util::Cp949::FromUtf8Lossy("채팅 메세지를 입력하세요"));
}

}  // namespace

// Feeds arbitrary request addresses, as the chat pages could send them, to the request parsing and the checks a
// line passes before it is sent: the word filter and the markup test.
#include <cstddef>
#include <cstdint>
#include <string>

#include "program/Tonlet/chat/ChatPageRequest.h"
#include "program/Tonlet/service/PublishChecks.h"
#include "program/Tonlet/service/WordList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // ASCII words in both cases, a word whose trail byte is an upper-case letter ("쌰") and one whose trail byte
    // is a lower-case letter followed by ASCII ("똠" then "ove").
    static const WordList words({"Spam", "idiot", "\x9B\x58", "\x8C\x63ove", "cove", "\xB9\xD9\xBA\xB8"}, "");
    const std::string address(reinterpret_cast<const char*>(data), size);
    const std::string argument = ChatPageRequest::Argument(address);
    const ChatPageRequest::Line line = ChatPageRequest::SplitLine(argument);
    ChatPageRequest::SplitUser(argument);
    words.ContainsBannedWord(address);
    WordList::HasMarkup(address);
    PublishChecks::CheckChatLine({true, line.markup, line.plain, true, argument}, words);
    PublishChecks::CheckMemo("kim", line.plain, words);
    return 0;
}

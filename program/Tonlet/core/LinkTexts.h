#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "platform/Platform.h"

// The parameters of the links whose messages are on their way. A view keeps a link's text here and posts the
// ticket with the message, so the handler gets that link's text even when further links came in meanwhile; the
// handler then puts it into the program-wide last-link text, where the windows that read it later find it.
class LinkTexts {
public:
    // Enough for any burst of clicks; a ticket older than that is taken for none.
    static constexpr std::size_t kKept = 64;

    // A ticket, never 0.
    platform::WParam Keep(std::string text);
    // Sets the last-link text to the ticket's text and answers whether the ticket was known; an unknown ticket (0
    // for messages that carry none) leaves the last-link text as it is.
    bool Take(platform::WParam ticket);

private:
    std::deque<std::pair<platform::WParam, std::string>> m_texts;
    platform::WParam m_lastTicket = 0;
};

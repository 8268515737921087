#pragma once

#include <functional>
#include <string>

#include "platform/Platform.h"

// Receives one line of a list answer, without its line end and trailing blanks, never empty and never a "//" line.
using AnswerLineCallback = std::function<void(const std::string& line)>;

// Reads a list answer of the service on the shared session. True only when the whole answer came with a success
// status: an error page or a broken transfer must not replace a list the program already holds.
bool FetchAnswerLines(platform::HttpSession* session, const std::string& url, const char* body, bool stripTags,
                      const AnswerLineCallback& callback);

#pragma once

#include <functional>
#include <string>

#include "platform/Platform.h"

// Receives each line of an answer, with its line feed when it had one.
using HttpLineCallback = std::function<void(const std::string& line)>;

// What else a caller may want to know of a fetch.
struct HttpFetchInfo {
    int status = 0;  // the HTTP status of the answer, 0 when there was none
};

// The service client's one request: a GET, or a form POST when a body is given, read as text lines of at most
// 1022 bytes (carriage returns dropped), each optionally stripped of markup, handed to the callback and appended
// to the output. Results: 0 the answer was read (whatever its status), -1 no address, 1 not an http or https
// address or authentication refused, 2 a network failure or a redirect (redirects are never followed).
int HttpFetch(platform::HttpSession* session, const char* url, std::string& output, const char* body, bool stripTags,
              const HttpLineCallback& callback, HttpFetchInfo* info = nullptr);

// Removes markup from a line in place; whether the line starts inside a tag is carried from the line before.
void StripTags(std::string& line, bool& insideMarkup);

// Whether an answer with this status carries the data asked for; error pages do not, so callers that replace
// stored data keep what they had.
bool IsSuccessStatus(int status);

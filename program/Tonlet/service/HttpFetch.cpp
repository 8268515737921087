/*
 * Performs one HTTP request and turns the answer body into text lines. A status of 401 or any 3xx
 * ends the transfer with a recorded refusal. Body chunks go through a LineAssembler, which cuts
 * lines, strips markup, calls the callback and appends to the output. The outcome and the refusal
 * then decide the result.
 */
#include "program/Tonlet/service/HttpFetch.h"

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Diagnostics.h"

namespace {

constexpr size_t kMaxLineBytes = 1022;

// Cuts the body into lines as it arrives and hands each one on.
class LineAssembler {
public:
    LineAssembler(std::string& output, bool stripTags, const HttpLineCallback& callback)
        : m_output(output), m_stripTags(stripTags), m_callback(callback)
    {
    }

    void Add(std::string_view chunk)
    {
        for (const char c : chunk) {
            if (c == '\r') {
                continue;
            }
            m_line += c;
            // A line is cut at 1022 bytes even without a line feed, and the rest continues as a
            // new line. 2500 bytes with no feed come out as 1022, 1022 and 456 bytes, the last
            // from Finish.
            if (c == '\n' || m_line.size() == kMaxLineBytes) {
                Emit();
            }
        }
    }

    void Finish()
    {
        if (!m_line.empty()) {
            Emit();
        }
    }

private:
    void Emit()
    {
        if (m_stripTags) {
            StripTags(m_line, m_insideMarkup);
        }
        if (m_callback) {
            m_callback(m_line);
        }
        m_output += m_line;
        m_line.clear();
    }

    std::string& m_output;
    bool m_stripTags;
    // Held by reference like m_output, so both must outlive the assembler, which lives only inside
    // HttpFetch.
    const HttpLineCallback& m_callback;
    std::string m_line;
    bool m_insideMarkup = false;
};

bool IsWebAddress(const char* url)
{
    const std::string_view text(url);
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (util::StartsWithNoCase(text, scheme)) {
            // The scheme matches in any case and must be followed by at least one character. The
            // explicit length 4 keeps the NUL in the set of refused characters.
            return text.size() > scheme.size() && text.find_first_of(std::string_view("\0\r\n ", 4)) == std::string_view::npos;
        }
    }
    return false;
}

}  // namespace

void StripTags(std::string& line, bool& insideMarkup)
{
    size_t kept = 0;
    for (const char c : line) {
        if (insideMarkup) {
            // The closing ">" is dropped with the tag, so "a<b>c" becomes "ac". A line ending in
            // "x<y" leaves insideMarkup set, so the next line loses its text up to its first ">".
            insideMarkup = c != '>';
        } else if (c == '<') {
            insideMarkup = true;
        } else {
            line[kept++] = c;
        }
    }
    line.resize(kept);
}

bool IsSuccessStatus(int status)
{
    return status >= 200 && status < 300;
}

int HttpFetch(platform::HttpSession* session, const char* url, std::string& output, const char* body, bool stripTags,
              const HttpLineCallback& callback, HttpFetchInfo* info)
{
    if (url == nullptr) {
        return -1;
    }
    if (!IsWebAddress(url)) {
        return 1;
    }
    if (session == nullptr) {
        return 2;
    }
    platform::HttpRequest request{url, {}};
    if (body != nullptr) {
        request.formBody = body;
    }
    LineAssembler lines(output, stripTags, callback);
    int refusal = 0;
    platform::HttpHandlers handlers;
    handlers.onStatus = [&refusal](int status) {
        if (status == 401) {
            refusal = 1;
        } else if (status >= 300 && status < 400) {
            refusal = 2;
        }
        return refusal == 0;
    };
    handlers.onBody = [&lines](std::string_view chunk) { lines.Add(chunk); };

    const platform::HttpResult result = session->Perform(request, handlers);
    if (info != nullptr) {
        info->status = result.status;
    }
    switch (result.outcome) {
    case platform::HttpResult::Outcome::TransportError:
        WriteDiagnostic("Error: (" + std::to_string(result.errorCode) + ") " + result.errorMessage.substr(0, 1024) + "\n");
        return 2;
    case platform::HttpResult::Outcome::Stopped:
        if (refusal == 1) {
            WriteDiagnostic("Access denied: Invalid password\n");
        }
        // A stop with no recorded refusal is reported as a network failure.
        return refusal == 0 ? 2 : refusal;
    case platform::HttpResult::Outcome::Answered:
        break;
    }
    // Only a completed transfer emits its last line that has no line feed.
    lines.Finish();
    return 0;
}

/*
 * Runs one HTTP request at a time on a libcurl easy handle kept for the session's life. Perform
 * sets the shared options again, points libcurl's callbacks at a Transfer on its own stack, and
 * turns the libcurl code into an outcome. OnHeader keeps the Location of the latest answer; OnBody
 * asks onStatus once, through AcceptStatus, before passing body data on, and stops the transfer
 * when onStatus refuses.
 */
#include "platform/curl/CurlHttpSession.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

#include "Lib/util/Util.h"

namespace platform {
namespace {

// The service may run on this machine; a proxy from the environment must never stand in between.
std::string NoProxyList()
{
    std::string list = "localhost,127.0.0.1,::1";
    // CURLOPT_NOPROXY replaces the environment's list, so the first non-empty one, lower case
    // tried first, is appended to keep the user's entries.
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            list += ",";
            list += value;
            break;
        }
    }
    return list;
}

struct HeaderListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListFree>;

HeaderList AddHeader(HeaderList list, const char* header)
{
    // When appending fails, the old list comes back unchanged and the header is left out.
    // Otherwise release comes before the new wrapper, because the head returned can be the same
    // node and must not be freed twice.
    curl_slist* grown = curl_slist_append(list.get(), header);
    if (grown == nullptr) {
        return list;
    }
    (void)list.release();
    return HeaderList(grown);
}

}  // namespace

// Shared with the callbacks through HEADERDATA and WRITEDATA for one Perform; stopped records that
// onStatus refused, which tells a refusal apart from other write errors.
struct CurlHttpSession::Transfer {
    CURL* curl;
    const HttpHandlers& handlers;
    HttpResult result;
    bool statusSeen = false;
    bool stopped = false;

    // Asks onStatus once, when the status of the final answer is known.
    bool AcceptStatus()
    {
        if (statusSeen) {
            return !stopped;
        }
        statusSeen = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.status = static_cast<int>(status);
        stopped = handlers.onStatus && !handlers.onStatus(result.status);
        return !stopped;
    }
};

CurlHttpSession::CurlHttpSession(const HttpSessionOptions& options)
    : m_options(options), m_noProxy(NoProxyList()), m_curl(curl_easy_init())
{
}

CurlHttpSession::~CurlHttpSession()
{
    if (m_curl != nullptr) {
        curl_easy_cleanup(m_curl);
    }
}

size_t CurlHttpSession::OnHeader(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::string_view line(data, size * count);
    // Each status line starts a new answer, so a Location from an earlier one, such as an interim
    // answer, is dropped.
    if (line.starts_with("HTTP/")) {
        transfer.result.location.clear();
    } else if (util::StartsWithNoCase(line, "location:")) {
        // 9 is the length of "location:"; blanks before the value and the line ending after it are
        // trimmed.
        std::string_view value = line.substr(9);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) {
            value.remove_suffix(1);
        }
        transfer.result.location = std::string(value);
    }
    return size * count;
}

size_t CurlHttpSession::OnBody(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    if (!transfer.AcceptStatus()) {
        // Returning fewer bytes than given makes libcurl end the transfer with CURLE_WRITE_ERROR.
        return 0;
    }
    if (transfer.handlers.onBody) {
        transfer.handlers.onBody(std::string_view(data, size * count));
    }
    return size * count;
}

void CurlHttpSession::ApplyCommonOptions()
{
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, m_options.agent.c_str());
    curl_easy_setopt(m_curl, CURLOPT_NOPROXY, m_noProxy.c_str());
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed; the caller sees the status and result.location.
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_options.timeouts.connectMs));
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.timeouts.totalMs));
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounds the stall time up to whole seconds: 1500 ms becomes 2 s, during which fewer than 1
    // byte per second ends the transfer.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>((m_options.timeouts.stalledMs + 999) / 1000));
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_options.caFile.empty()) {
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, m_options.caFile.c_str());
    }
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &CurlHttpSession::OnHeader);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CurlHttpSession::OnBody);
}

HttpResult CurlHttpSession::Perform(const HttpRequest& request, const HttpHandlers& handlers)
{
    Transfer transfer{m_curl, handlers, {}};
    // curl_easy_init failed in the constructor.
    if (m_curl == nullptr) {
        transfer.result.errorMessage = "no HTTP handle";
        return transfer.result;
    }
    ApplyCommonOptions();
    curl_easy_setopt(m_curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &transfer);

    // Proxies on the way must not answer from a cache.
    HeaderList headers = AddHeader(HeaderList(), "Cache-Control: no-cache");
    headers = AddHeader(std::move(headers), "Pragma: no-cache");
    if (request.formBody) {
        headers = AddHeader(std::move(headers), "Content-Type: application/x-www-form-urlencoded");
        // Some servers cannot answer "100 Continue"; the body is small anyway.
        headers = AddHeader(std::move(headers), "Expect:");
        curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.formBody->size()));
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, request.formBody->data());
    } else {
        // The handle keeps POST from an earlier request unless GET is chosen again.
        curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers.get());

    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(m_curl);
    // The error buffer and header list end with this call, so the handle must stop pointing at
    // them.
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);

    // A refusal from onStatus surfaces as a write error and is reported as Stopped, not as a
    // transport failure.
    if (code == CURLE_WRITE_ERROR && transfer.stopped) {
        transfer.result.outcome = HttpResult::Outcome::Stopped;
    } else if (code != CURLE_OK) {
        transfer.result.outcome = HttpResult::Outcome::TransportError;
        transfer.result.errorCode = static_cast<int>(code);
        transfer.result.errorMessage = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    } else {
        // An answer without a body never reached OnBody, so onStatus is asked here.
        const bool read = transfer.AcceptStatus();
        transfer.result.outcome = read ? HttpResult::Outcome::Answered : HttpResult::Outcome::Stopped;
    }
    return transfer.result;
}

}  // namespace platform

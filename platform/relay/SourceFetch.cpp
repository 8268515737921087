/*
 * Pulls one HTTP or HTTPS source on a thread of its own with libcurl's multi interface and pushes
 * the body into the StreamRing. The constructor makes both handles and sets the options; if
 * anything there fails, it closes the ring and reports kTrouble without starting the thread. Run
 * drives the transfer until it ends or the destructor sets m_stopping and wakes the poll. Take is
 * called by curl from inside curl_multi_perform on that thread: on the first bytes it checks the
 * status, begins the ring with the content type and reports kStreaming. Any end the destructor did
 * not ask for closes the ring and reports kTrouble.
 */
#include "platform/relay/SourceFetch.h"

#include <curl/curl.h>

#include <cstdlib>
#include <string_view>

#include "platform/PeerClient.h"
#include "platform/relay/StreamRing.h"

namespace platform {
namespace {

// curl shortens the wait for its own timers and a stop wakes it at once, so this only bounds an idle wait.
constexpr int kPollMs = 1000;
constexpr long kMaxRedirects = 5;
constexpr const char* kDefaultContentType = "audio/mpeg";

// A source on this machine (the stand-in service's) must never go through a proxy from the environment.
std::string NoProxyList()
{
    std::string list = "localhost,127.0.0.1,::1";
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

}  // namespace

void SourceFetch::EasyCleanup::operator()(CURL* curl) const
{
    curl_easy_cleanup(curl);
}

void SourceFetch::MultiCleanup::operator()(CURLM* multi) const
{
    curl_multi_cleanup(multi);
}

SourceFetch::SourceFetch(std::string url, const RelayOptions& options, StreamRing& ring, Report report)
    : m_url(std::move(url)),
      m_noProxy(NoProxyList()),
      m_ring(ring),
      m_report(std::move(report)),
      m_multi(curl_multi_init()),
      m_curl(curl_easy_init())
{
    // Fail runs here on the constructing thread, so the report can be called before the
    // constructor returns.
    if (!m_multi || !m_curl || !Prepare(options)) {
        Fail();
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

SourceFetch::~SourceFetch()
{
    // This is set before the wakeup so that Run, once woken, leaves its loop and skips Fail. The
    // handles are members, so they are destroyed only after this join.
    m_stopping = true;
    if (m_multi) {
        // curl_multi_wakeup ends a curl_multi_poll in progress, or makes the next one return at
        // once.
        curl_multi_wakeup(m_multi.get());
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool SourceFetch::Prepare(const RelayOptions& options)
{
    CURL* curl = m_curl.get();
    // No "Icy-MetaData" request: the body must be plain audio for the player.
    const bool ready =
        curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str()) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_NOPROXY, m_noProxy.c_str()) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs) == CURLE_OK &&
        // The stream never ends by itself, so there is no total timeout; only silence tells that it died.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.stallSeconds) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &SourceFetch::OnBody) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this) == CURLE_OK;
    if (!ready) {
        return false;
    }
    // An empty caFile keeps curl's default CA store; a path curl refuses makes Prepare fail.
    return options.caFile.empty() || curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str()) == CURLE_OK;
}

void SourceFetch::Fail()
{
    m_ring.Close();
    m_report(PeerClient::kTrouble);
}

void SourceFetch::Run()
{
    // The handle is added on the worker thread and removed there before Run returns.
    if (curl_multi_add_handle(m_multi.get(), m_curl.get()) != CURLM_OK) {
        Fail();
        return;
    }
    // This starts at 1 so the loop runs at least once. curl_multi_perform then sets it to the
    // number of transfers still going, which becomes 0 when the body ends, when Take refuses it,
    // or when the source sends under 1 byte a second for stallSeconds.
    int running = 1;
    while (running > 0 && !m_stopping) {
        if (curl_multi_perform(m_multi.get(), &running) != CURLM_OK) {
            break;
        }
        // The poll is skipped once the transfer is over, and any error from curl counts as an end
        // of the stream.
        if (running > 0 && curl_multi_poll(m_multi.get(), nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
            break;
        }
    }
    curl_multi_remove_handle(m_multi.get(), m_curl.get());
    // A stop that the destructor asked for is no failure; every other way out closes the ring and
    // reports kTrouble.
    if (!m_stopping) {
        Fail();
    }
}

std::size_t SourceFetch::OnBody(char* data, std::size_t size, std::size_t count, void* fetch)
{
    // curl hands over size * count bytes; returning any other number makes curl abort the
    // transfer.
    return static_cast<SourceFetch*>(fetch)->Take(data, size * count);
}

std::size_t SourceFetch::Take(const char* data, std::size_t bytes)
{
    // m_begun is used only on the worker thread, so it needs no lock.
    if (!m_begun) {
        long status = 0;
        curl_easy_getinfo(m_curl.get(), CURLINFO_RESPONSE_CODE, &status);
        // An error page is no audio; refusing it ends the transfer.
        if (status < 200 || status > 299) {
            // Returning 0 for a non-empty chunk makes curl fail the transfer with a write error.
            // Example: a 404 page ends Run's loop, which then reports kTrouble.
            return 0;
        }
        char* contentType = nullptr;
        curl_easy_getinfo(m_curl.get(), CURLINFO_CONTENT_TYPE, &contentType);
        // The content type string belongs to curl, and Begin's std::string parameter copies it.
        // Begin comes before Append, so readers waiting in WaitForBegin are let in with the type
        // before any bytes arrive.
        m_ring.Begin(contentType != nullptr && *contentType != '\0' ? contentType : kDefaultContentType);
        m_begun = true;
        m_ring.Append(std::string_view(data, bytes));
        // kStreaming is reported only after the first bytes are in the ring, and only once,
        // because m_begun is now set.
        m_report(PeerClient::kStreaming);
        return bytes;
    }
    m_ring.Append(std::string_view(data, bytes));
    return bytes;
}

}  // namespace platform

/*
 * Creates libcurl clients and sessions. The process-wide libcurl set-up runs once for all callers
 * and its outcome is kept, so after a failure every later Create returns null.
 */
#include "platform/curl/CurlHttpClient.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/curl/CurlHttpSession.h"

namespace platform {

std::unique_ptr<CurlHttpClient> CurlHttpClient::Create()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready ? std::make_unique<CurlHttpClient>() : nullptr;
}

std::unique_ptr<HttpSession> CurlHttpClient::CreateSession(const HttpSessionOptions& options)
{
    return std::make_unique<CurlHttpSession>(options);
}

}  // namespace platform

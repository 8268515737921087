#pragma once

#include <memory>

#include "platform/HttpSession.h"

namespace platform {

// HTTP over libcurl: one easy handle per session, so connections are kept between requests.
class CurlHttpClient : public HttpClient {
public:
    // Prepares libcurl for the process; null when it cannot be prepared.
    static std::unique_ptr<CurlHttpClient> Create();

    std::unique_ptr<HttpSession> CreateSession(const HttpSessionOptions& options) override;
};

}  // namespace platform

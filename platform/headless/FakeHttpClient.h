#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/HttpSession.h"

namespace platform {

// Answers requests from a script of addresses and records every request, for tests of the program's service
// client without a server.
class FakeHttpClient : public HttpClient {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string location;
        bool transportError = false;
    };
    struct Recorded {
        HttpRequest request;
        HttpSessionOptions options;
    };

    std::unique_ptr<HttpSession> CreateSession(const HttpSessionOptions& options) override;

    // The answer for an address: exactly this address, or else this address without its query.
    void SetAnswer(const std::string& url, Answer answer) { m_answers[url] = std::move(answer); }
    const std::vector<Recorded>& Requests() const { return m_requests; }
    std::vector<std::string> RequestedUrls() const;

    HttpResult Perform(const HttpSessionOptions& options, const HttpRequest& request, const HttpHandlers& handlers);

private:
    std::map<std::string, Answer> m_answers;
    std::vector<Recorded> m_requests;
};

}  // namespace platform

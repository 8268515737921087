/*
 * Serves scripted answers without a network. Each session keeps its options and forwards every
 * request to the client's Perform. Perform records the request and looks up an answer, first by
 * exact address and then by the address without its query. It reports the status and gives the
 * whole body to the handlers in one call.
 */
#include "platform/headless/FakeHttpClient.h"

namespace platform {
namespace {

class FakeHttpSession : public HttpSession {
public:
    // Holds the client by reference, so the client must outlive every session it creates.
    FakeHttpSession(FakeHttpClient& client, HttpSessionOptions options) : m_client(client), m_options(std::move(options))
    {
    }

    HttpResult Perform(const HttpRequest& request, const HttpHandlers& handlers) override
    {
        return m_client.Perform(m_options, request, handlers);
    }

private:
    FakeHttpClient& m_client;
    HttpSessionOptions m_options;
};

}  // namespace

std::unique_ptr<HttpSession> FakeHttpClient::CreateSession(const HttpSessionOptions& options)
{
    return std::make_unique<FakeHttpSession>(*this, options);
}

std::vector<std::string> FakeHttpClient::RequestedUrls() const
{
    std::vector<std::string> urls;
    for (const auto& recorded : m_requests) {
        urls.push_back(recorded.request.url);
    }
    return urls;
}

HttpResult FakeHttpClient::Perform(const HttpSessionOptions& options, const HttpRequest& request,
                                   const HttpHandlers& handlers)
{
    // Recorded before the lookup, so failed and stopped requests also appear in Requests.
    m_requests.push_back({request, options});
    auto found = m_answers.find(request.url);
    if (found == m_answers.end()) {
        found = m_answers.find(request.url.substr(0, request.url.find('?')));
    }
    HttpResult result;
    if (found == m_answers.end() || found->second.transportError) {
        result.outcome = HttpResult::Outcome::TransportError;
        result.errorCode = 7;
        result.errorMessage = "Could not connect to server";
        return result;
    }
    const Answer& answer = found->second;
    result.status = answer.status;
    result.location = answer.location;
    if (handlers.onStatus && !handlers.onStatus(answer.status)) {
        result.outcome = HttpResult::Outcome::Stopped;
        return result;
    }
    if (handlers.onBody && !answer.body.empty()) {
        handlers.onBody(answer.body);
    }
    result.outcome = HttpResult::Outcome::Answered;
    return result;
}

}  // namespace platform

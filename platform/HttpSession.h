#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HttpRequest {
    std::string url;                      // absolute http or https address
    std::optional<std::string> formBody;  // when given: a POST of application/x-www-form-urlencoded
};

// What reading an answer may do: look at the status first (and stop before the body), then take the body in
// pieces as it arrives.
struct HttpHandlers {
    std::function<bool(int status)> onStatus;
    std::function<void(std::string_view chunk)> onBody;
};

struct HttpResult {
    enum class Outcome {
        Answered,       // the whole answer was read
        Stopped,        // onStatus declined the body
        TransportError  // no answer, a broken connection, a time-out or a certificate that does not verify
    };
    Outcome outcome = Outcome::TransportError;
    int status = 0;
    std::string location;  // the Location header, when the answer had one
    int errorCode = 0;
    std::string errorMessage;
};

// Limits of every request, so a server that never answers cannot hold the program.
struct HttpTimeouts {
    std::uint32_t connectMs = 15000;
    std::uint32_t totalMs = 60000;
    // A transfer slower than one byte per second for this long is given up.
    std::uint32_t stalledMs = 30000;
};

struct HttpSessionOptions {
    std::string agent;
    HttpTimeouts timeouts;
    // The certificate authorities to trust instead of the system's; "" keeps the system's. Certificates are
    // always verified.
    std::string caFile;
};

// A synchronous HTTP client that keeps its connections between requests. Redirects are never followed.
class HttpSession {
public:
    virtual ~HttpSession() = default;
    virtual HttpResult Perform(const HttpRequest& request, const HttpHandlers& handlers) = 0;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::unique_ptr<HttpSession> CreateSession(const HttpSessionOptions& options) = 0;
};

}  // namespace platform

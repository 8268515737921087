#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The way a starting instance talks to the running one of the same user.
class InstanceChannel {
public:
    using RequestHandler = std::function<void(const std::string& request)>;

    virtual ~InstanceChannel() = default;
    // Starts accepting requests; the handler runs on a thread of the channel, so it must only post.
    virtual bool Listen(RequestHandler handler) = 0;
    virtual void StopListening() = 0;
    // Sends one request (one line of at most 255 bytes, no line feed) to the listening instance; true when it
    // was delivered within the time.
    virtual bool SendRequest(const std::string& request, std::uint32_t timeoutMs) = 0;
};

}  // namespace platform

#pragma once

#include <sys/types.h>

#include <string>
#include <thread>

#include "platform/InstanceChannel.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

// A Unix stream socket, meant to live in a private folder. A request is one line; the listener answers "ok"
// once the handler has taken it. Both ends talk only to processes of the same user.
class UnixInstanceChannel final : public InstanceChannel {
public:
    // The longest request line, newline included; longer requests are refused on both ends.
    static constexpr size_t kMaxRequestBytes = 256;

    explicit UnixInstanceChannel(std::string socketPath);
    ~UnixInstanceChannel() override;
    UnixInstanceChannel(const UnixInstanceChannel&) = delete;
    UnixInstanceChannel& operator=(const UnixInstanceChannel&) = delete;

    // False when already listening, or when another process answers on the socket path.
    bool Listen(RequestHandler handler) override;
    void StopListening() override;
    bool SendRequest(const std::string& request, std::uint32_t timeoutMs) override;

private:
    void Serve();
    void ServeOne();
    void CloseSocket();

    std::string m_path;
    RequestHandler m_handler;
    UniqueFd m_listener;
    UniqueFd m_wake;
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
    std::thread m_thread;
};

}  // namespace platform

#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "service/server/UniqueFd.h"

class ChatMessage;

namespace obk::test {

// One TCP connection of a test's chat client on the loopback host, every wait bounded.
class ChatTestClient {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr std::chrono::milliseconds kWait {10000};

    explicit ChatTestClient(int port);

    bool Connected() const { return m_connected; }
    bool Send(const Bytes& bytes);
    // The message's whole packet with the user value given.
    bool Send(ChatMessage& message, std::int32_t user = -1);

    // One whole packet; empty at the end of the stream or when none comes in time.
    Bytes ReadPacket();
    // The next packet read into the message; false when it is another message or none comes.
    bool Read(ChatMessage& message);
    // Pings the server and reads to its answer: the packets that came before it. As the server handles a
    // connection's packets in order, everything it did for what this client sent earlier has happened then.
    std::vector<Bytes> Settle();
    // The server has ended the connection: nothing more comes, and the stream ends.
    bool SeesEnd();

private:
    bool ReadExactly(std::uint8_t* to, std::size_t size);

    UniqueFd m_fd;
    bool m_connected = false;
    bool m_ended = false;
};

}  // namespace obk::test

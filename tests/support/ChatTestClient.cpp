/*
 * Drives one chat connection for a test. The constructor connects to the loopback port, and Send
 * writes raw bytes or a built packet. Every read goes through ReadExactly, which bounds each wait
 * by kWait with poll. ReadPacket reads the 28-byte header, takes the big-endian total size from
 * bytes 12 to 15, then reads the rest. Settle uses a ping as a fence, and SeesEnd relies on
 * m_ended, which ReadExactly sets when the stream closes or is reset.
 */
#include "tests/support/ChatTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "Lib/chat/ChatMessage.h"
#include "Lib/chat/ChatPacket.h"
#include "Lib/common/CApiSockHead.h"
#include "Lib/util/CApiSerial.h"
#include "tests/support/HandWire.h"

namespace obk::test {

namespace {

// More packets than any test's exchange before a ping's answer.
constexpr int kMostBeforeAnswer = 1000;

}  // namespace

ChatTestClient::ChatTestClient(int port) : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connected is false both when no socket could be made and when connect failed; the object is
    // built either way.
    m_connected =
        m_fd.Get() >= 0 && connect(m_fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool ChatTestClient::Send(const Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error here instead of a SIGPIPE that would end
        // the test process. send may take only part of the buffer, so the loop resumes at done.
        const ssize_t sent = send(m_fd.Get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

bool ChatTestClient::Send(ChatMessage& message, std::int32_t user)
{
    CApiSerial packet;
    return ChatPacket::Build(packet, message, user) &&
           Send(Bytes(packet.GetData(), packet.GetData() + packet.GetSize()));
}

ChatTestClient::Bytes ChatTestClient::ReadPacket()
{
    Bytes packet(28);
    if (!ReadExactly(packet.data(), packet.size())) {
        return {};
    }
    const std::uint32_t total = static_cast<std::uint32_t>(packet[12]) << 24 | packet[13] << 16 |
                                packet[14] << 8 | packet[15];
    // A size below 28 cannot hold the header, and a size above 1 MiB is refused so a corrupt
    // header cannot make a huge buffer. A total of 40 reads 12 more bytes.
    if (total < 28 || total > (1u << 20)) {
        return {};
    }
    packet.resize(total);
    return ReadExactly(packet.data() + 28, total - 28) ? packet : Bytes();
}

bool ChatTestClient::Read(ChatMessage& message)
{
    const Bytes packet = ReadPacket();
    // A message cut short by its own sizes also counts as a failed read.
    return ChatPacket::Read(packet.data(), static_cast<int>(packet.size()), message) && !message.WasTruncated();
}

std::vector<ChatTestClient::Bytes> ChatTestClient::Settle()
{
    std::vector<Bytes> before;
    if (!Send(HandWire::Framed(CApiSockHead::enTypePing, {}))) {
        return before;
    }
    // Stops at the ping answer, at a timeout or end, or after kMostBeforeAnswer packets; the
    // answer itself is not returned.
    for (int i = 0; i < kMostBeforeAnswer; ++i) {
        Bytes packet = ReadPacket();
        if (packet.empty() || HandWire::TypeOf(packet) == CApiSockHead::enTypePingAnswer) {
            break;
        }
        before.push_back(std::move(packet));
    }
    return before;
}

bool ChatTestClient::SeesEnd()
{
    std::uint8_t byte = 0;
    // A timeout also makes ReadExactly fail, so m_ended tells a real end apart from silence.
    return !ReadExactly(&byte, 1) && m_ended;
}

bool ChatTestClient::ReadExactly(std::uint8_t* to, std::size_t size)
{
    while (size > 0) {
        pollfd ready{m_fd.Get(), POLLIN, 0};
        // The limit applies to each poll, so a packet arriving in pieces may take up to kWait per
        // piece.
        if (poll(&ready, 1, static_cast<int>(kWait.count())) <= 0) {
            return false;
        }
        const ssize_t got = recv(m_fd.Get(), to, size, 0);
        if (got <= 0) {
            m_ended = got == 0 || errno == ECONNRESET;
            return false;
        }
        to += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace obk::test

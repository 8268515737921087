// The real program's notification link against the real stand-in: it logs in to the chat server after the web
// login and stays linked until the same listener logs in elsewhere, which ends it with the listener told and
// logged out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <thread>

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtLoginAck.h"
#include "Lib/chat/MtLoginReq.h"
#include "Lib/util/CApiSerial.h"
#include "tests/e2e/ProgramAgainstService.h"
#include "tests/support/DescriptorClient.h"

namespace {

using namespace std::chrono_literals;

// The listener's second computer: a web login and a chat login of its own.
class SecondComputer {
public:
    static std::size_t TotalSize(const std::vector<std::uint8_t>& head)
    {
        return (std::size_t{head[12]} << 24) | (std::size_t{head[13]} << 16) | (std::size_t{head[14]} << 8) | head[15];
    }

    explicit SecondComputer(int chatPort)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(chatPort));
        timeval limit{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SecondComputer() { ::close(m_fd); }

    // The chat server's answer to a login with the session key; -1 when none came.
    int LogIn(const std::string& userId, const std::string& sessionKey)
    {
        MtLoginReq login;
        login.record.id = userId;
        login.record.attempt = 1;
        login.record.sessionKey = sessionKey;
        CApiSerial packet;
        ChatPacket::Build(packet, login, ChatPacket::kNoSeat);
        if (!m_connected || ::send(m_fd, packet.GetData(), static_cast<std::size_t>(packet.GetSize()), 0) !=
                                packet.GetSize()) {
            return -1;
        }
        std::vector<std::uint8_t> bytes;
        std::uint8_t chunk[4096];
        while (bytes.size() < 16 || bytes.size() < TotalSize(bytes)) {
            const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (got <= 0) {
                return -1;
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        MtLoginAck answer;
        return ChatPacket::Read(bytes.data(), static_cast<int>(bytes.size()), answer) ? answer.result : -1;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

class ChatAgainstService : public ProgramAgainstService {};

TEST_F(ChatAgainstService, ALoginElsewhereEndsTheProgramsChatLinkAndLogsItOut)
{
    XScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    const auto program = Launch(m_announced["descriptor"], {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1"});
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(LogInAsDemo(screen)) << "the login dialog did not open";
    ASSERT_TRUE(WaitForWindow(screen, "OBK코뿔소").has_value()) << "the main window did not show";
    // The notification link logs in right after the web login; give it time on a loaded machine.
    std::this_thread::sleep_for(4s);

    const obk::test::DescriptorClient web(m_announced["descriptor-http"], m_announced["ca"]);
    const auto answer = web.PostForm(web.Address("loginurl"), "uid=demo&pwd=demo1234");
    const auto lines = obk::test::DescriptorClient::Lines(answer);
    ASSERT_TRUE(lines && !lines->empty() && lines->back().rfind("tonlet.otpkey=", 0) == 0);
    const std::string chat = m_announced["chat"];
    SecondComputer second(std::stoi(chat.substr(chat.rfind(':') + 1)));
    const int logoutsBefore = Requests("/tonlet/logout");
    EXPECT_EQ(second.LogIn("demo", lines->back().substr(14)), 0);

    // The program tells the listener in its own message box, and logs out once it is closed.
    const std::optional<XScreen::Area> box = WaitForWindow(screen, "OBK 코뿔소");
    ASSERT_TRUE(box.has_value()) << "no message about the login elsewhere";
    screen.PressKey("Return");
    bool loggedOut = false;
    for (int tries = 0; tries < 100 && !loggedOut; ++tries) {
        std::this_thread::sleep_for(100ms);
        loggedOut = Requests("/tonlet/logout") > logoutsBefore;
    }
    EXPECT_TRUE(loggedOut) << "the program logged out of the web service";

    program->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(*program), 0);
}

}  // namespace

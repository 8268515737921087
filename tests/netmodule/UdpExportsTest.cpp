/*
 * Drives the module's UDP control end to end over loopback. The test adds plexer 1 with a UDP
 * setting and control, starts it, and waits for a first event. Then, on plexer 1's thread through
 * RunOn, it hands the control a socket the test made, checks the registration record that comes
 * back, and sends one and many datagrams to a peer socket. A datagram sent back by the peer must
 * arrive as a module event of type 10 carrying the control id, the sender's address and the
 * payload. Closing the control must close the adopted descriptor, and SetLive must then open a new
 * socket.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Lib/util/CApiSerial.h"
#include "tests/netmodule/ModuleInstance.h"
#include "tests/netmodule/NetModuleSupport.h"

namespace {

// Control id of the UDP control; each received-datagram event is checked to carry it.
constexpr int kCtrl = 20;

// A UDP socket bound to 127.0.0.1 with a port chosen by the system.
int BoundUdpSocket(int& port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The zeroed address asked for port 0, so getsockname is what reveals the port the kernel
    // assigned.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// The next datagram within five seconds, with the port it came from.
std::string Receive(int fd, int& fromPort)
{
    pollfd entry{fd, POLLIN, 0};
    // Both a timeout (0) and an error (-1) give "(nothing)", so a test comparing against a payload
    // fails after five seconds instead of blocking.
    if (poll(&entry, 1, 5000) != 1) {
        return "(nothing)";
    }
    char data[256];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // Payloads here are a few bytes; recvfrom would cut a datagram longer than 256 bytes.
    const ssize_t n = recvfrom(fd, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &length);
    fromPort = ntohs(from.sin_port);
    return n >= 0 ? std::string(data, static_cast<std::size_t>(n)) : "(error)";
}

TEST(NetModuleUdp, AdoptsASocketSendsToOneAndManyAndDeliversWhatArrives)
{
    ModuleInstance module;
    const ApiModuleExports& api = module.Api();
    // Plexer id 1; the UDP setting, the control and RunOn all refer to it by that id.
    ASSERT_NE(api.Proxy_AddOneProxyInst(module.Proxy(), 1, 1), nullptr);
    const std::vector<std::uint8_t> setting = UdpSettingBytes();
    api.Proxy_AddUdpSetting(module.Proxy(), 1, setting.data(), static_cast<std::int32_t>(setting.size()), 3);
    void* udp = module.AddUdpControl(1, kCtrl, 3);
    ASSERT_NE(udp, nullptr);
    ASSERT_EQ(api.Proxy_StartMain(module.Proxy()), 1);
    ASSERT_TRUE(module.WaitFor([](const std::vector<ModuleEvent>& events) { return !events.empty(); }));

    int peerPort = 0;
    const int peer = BoundUdpSocket(peerPort);
    int ownPort = 0;
    const int own = BoundUdpSocket(ownPort);
    // A registration is two 32-bit ints, 8 bytes. So 7 is one byte short, and 16 leaves room and
    // comes back as 8.
    std::int32_t tooSmall = 7;
    std::int32_t adoptLength = 16;
    std::int32_t stubLength = 8;
    std::int32_t stubTooSmall = 7;
    std::uint8_t adopted[16] = {};
    std::uint8_t stub[8] = {};
    int refused = -1;
    int attached = -1;
    int alive = -1;
    int stubAnswer = -1;
    int stubRefused = -1;
    // The lambda captures by reference and runs on plexer 1's thread; the results are checked only
    // after RunOn returns.
    ASSERT_TRUE(module.RunOn(1, [&] {
        // The 7-byte attempt is refused and leaves both the length and the socket with the caller,
        // which is why the second call can still adopt the same descriptor.
        refused = api.Udp_BlockConnectAttach(udp, own, adopted, &tooSmall);
        attached = api.Udp_BlockConnectAttach(udp, own, adopted, &adoptLength);
        alive = api.Udp_IsAliveSock(udp);
        stubAnswer = api.Udp_GetOneStubHandle(udp, stub, &stubLength);
        stubRefused = api.Udp_GetOneStubHandle(udp, stub, &stubTooSmall);
        const std::vector<std::uint8_t> one = UdpSendOneBytes("127.0.0.1", peerPort, "hello");
        api.Udp_SendOne(udp, one.data(), static_cast<std::int32_t>(one.size()));
        const std::vector<std::uint8_t> many = UdpSendManyBytes("127.0.0.1", {peerPort, peerPort}, "again");
        api.Udp_SendMany(udp, many.data(), static_cast<std::int32_t>(many.size()));
    }));
    EXPECT_EQ(refused, 0) << "a registration does not fit 7 bytes; the socket stays the caller's";
    EXPECT_EQ(tooSmall, 7);
    ASSERT_EQ(attached, 1);
    ASSERT_EQ(adoptLength, 8);
    CApiSerial registration;
    // The registration reads as the handle, which equals the adopted descriptor, followed by a
    // unique number that is not negative.
    registration.SetBuffer(adopted, adoptLength);
    std::int32_t handle = -1;
    std::int32_t unique = -1;
    registration.ReadInt(handle).ReadInt(unique);
    EXPECT_EQ(handle, own);
    EXPECT_GE(unique, 0);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(stubAnswer, 1) << "a direct control answers the empty registration";
    // The stub registration is eight 0xFF bytes, and with 7 bytes of room it is refused.
    EXPECT_EQ(std::vector<std::uint8_t>(stub, stub + 8), std::vector<std::uint8_t>(8, 0xFF));
    EXPECT_EQ(stubRefused, 0);

    int fromPort = 0;
    // The datagrams leave through the adopted socket, so the peer sees ownPort as their source.
    // The SendMany list names peerPort twice, so "again" arrives twice.
    EXPECT_EQ(Receive(peer, fromPort), "hello");
    EXPECT_EQ(fromPort, ownPort);
    EXPECT_EQ(Receive(peer, fromPort), "again");
    EXPECT_EQ(Receive(peer, fromPort), "again");

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(ownPort));
    ASSERT_EQ(sendto(peer, "world", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 5);
    // Waits for the first type-10 event, which is the type the checks below read as a received
    // datagram.
    ASSERT_TRUE(module.WaitFor([](const std::vector<ModuleEvent>& events) {
        for (const ModuleEvent& event : events) {
            if (event.nType == 10) {
                return true;
            }
        }
        return false;
    }));
    for (const ModuleEvent& event : module.Events()) {
        if (event.nType == 10) {
            EXPECT_EQ(event.nId, kCtrl);
            EXPECT_EQ(event.strIp, "127.0.0.1");
            EXPECT_EQ(event.nPort, peerPort);
            EXPECT_EQ(std::string(event.vecData.begin(), event.vecData.end()), "world");
        }
    }

    int closed = -1;
    int aliveAfterClose = -1;
    bool ownClosed = false;
    int reopened = -1;
    ASSERT_TRUE(module.RunOn(1, [&] {
        closed = api.Udp_SetClose(udp);
        aliveAfterClose = api.Udp_IsAliveSock(udp);
        // Before a new socket could take the number again.
        ownClosed = fcntl(own, F_GETFD) == -1;
        const std::vector<std::uint8_t> param = McastParamBytes(0, 0);
        api.Udp_SetLive(udp, param.data(), static_cast<std::int32_t>(param.size()));
        reopened = api.Udp_IsAliveSock(udp);
    }));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(aliveAfterClose, 0);
    EXPECT_TRUE(ownClosed) << "the adopted socket was the control's to close";
    EXPECT_EQ(reopened, 1) << "a unicast socket on a port of the system's choice";
    // The module is closed first, and then the test's own peer socket.
    module.CloseAndDelete();
    close(peer);
}

}  // namespace

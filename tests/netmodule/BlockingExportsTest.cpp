/*
 * Tests the module's blocking exports, its cancel pair, connect, and connect-write-read, against
 * small local servers. Each fixture loads a module instance and gets from it a non-blocking socket
 * pair, which every blocking request receives as its two cancel descriptors. Each request is
 * created with `kUser` and two parser callbacks that store what they were handed into guarded
 * globals, which the tests then read. Requests are created, used for one call and deleted in that
 * order, and every returned descriptor is closed by the test.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "tests/netmodule/ModuleInstance.h"
#include "tests/netmodule/NetModuleSupport.h"

namespace {

// Passed to each BlockingIoCreate; the callbacks must get it back as their `user`.
constexpr std::int64_t kUser = 77;

// What the parsers of the requests saw.
std::mutex g_seenLock;
// Written by the parser callbacks and read by the tests, both under `g_seenLock`.
std::string g_seen;
std::int64_t g_seenUser = 0;

// Each call replaces what was stored with all the data handed over so far. It returns 11 once at
// least four bytes are there and 10 before that, so after a "pong" reply the stored text is
// exactly "pong".
int CollectUntilPong(std::int64_t user, const std::uint8_t* data, int size)
{
    std::lock_guard lock(g_seenLock);
    g_seenUser = user;
    g_seen.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    return g_seen.size() >= 4 ? 11 : 10;
}

int TakeDatagram(std::int64_t user, const char* ip, int, const std::uint8_t* data, int size)
{
    std::lock_guard lock(g_seenLock);
    g_seenUser = user;
    g_seen = std::string(ip) + " " + std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    return 11;
}

// A server on 127.0.0.1 for one kind of socket: every request of four bytes is answered with "pong" (a TCP
// connection is then closed). It stops at destruction.
class PongServer {
public:
    // Binding port 0 on loopback lets the kernel choose a free port, which getsockname reads back.
    // The serving thread starts only after the socket is bound, and listening for a TCP server.
    explicit PongServer(int type) : m_fd(socket(AF_INET, type | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (type == SOCK_STREAM) {
            listen(m_fd, 4);
        }
        m_thread = std::thread([this, type] { type == SOCK_STREAM ? ServeStream() : ServeDatagrams(); });
    }
    ~PongServer()
    {
        // The thread polls in 50 ms slices, so it sees the stop flag within about that long. The
        // socket is closed only after join, once the thread no longer uses it.
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    PongServer(const PongServer&) = delete;
    PongServer& operator=(const PongServer&) = delete;

    int Port() const { return m_port; }

private:
    // Returns true as soon as the descriptor is readable. It returns false only once the stop flag
    // is set, so a quiet peer makes it wait until shutdown.
    bool Readable(int fd)
    {
        pollfd entry{fd, POLLIN, 0};
        while (!m_stop) {
            if (poll(&entry, 1, 50) > 0) {
                return true;
            }
        }
        return false;
    }
    void ServeStream()
    {
        while (Readable(m_fd)) {
            // One connection is served at a time; the next accept waits until this peer is closed.
            const int peer = accept(m_fd, nullptr, nullptr);
            char request[4];
            std::size_t got = 0;
            // Partial reads are added up until exactly four bytes are in. A peer that closes or
            // fails earlier gets no answer, and its socket is closed just the same.
            while (got < sizeof request && Readable(peer)) {
                const ssize_t n = recv(peer, request + got, sizeof request - got, 0);
                if (n <= 0) {
                    break;
                }
                got += static_cast<std::size_t>(n);
            }
            if (got == sizeof request) {
                send(peer, "pong", 4, MSG_NOSIGNAL);
            }
            close(peer);
        }
    }
    void ServeDatagrams()
    {
        while (Readable(m_fd)) {
            char request[64];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            // Only datagrams of exactly four bytes get an answer, sent back to the sender's
            // address. Longer datagrams are ignored; beyond 64 bytes they are cut to 64, which is
            // still not 4.
            if (recvfrom(m_fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length) == 4) {
                sendto(m_fd, "pong", 4, 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        }
    }

    int m_fd;
    int m_port = 0;
    // Atomic because the test thread writes it while the serving thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class NetModuleBlocking : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_module.Inst(), nullptr);
        // The pair must exist before any request, since NewRequest passes both ends to the module.
        ASSERT_EQ(Api().CreateSockPairNonBlocking(m_cancel), 1);
    }
    void TearDown() override
    {
        // Both ends are closed here, after every request of the test has been deleted.
        close(m_cancel[0]);
        close(m_cancel[1]);
    }

    const ApiModuleExports& Api() const { return m_module.Api(); }
    // Each blocking request serves one call.
    void* NewRequest() { return Api().BlockingIoCreate(kUser, m_cancel[0], m_cancel[1], &CollectUntilPong, &TakeDatagram); }

    ModuleInstance m_module;
    std::int32_t m_cancel[2] = {-1, -1};
};

TEST_F(NetModuleBlocking, TheCancelPairIsAConnectedNonBlockingPair)
{
    // Both ends must be non-blocking, and a byte written on one end must arrive on the other.
    EXPECT_NE(fcntl(m_cancel[0], F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(m_cancel[1], F_GETFL) & O_NONBLOCK, 0);
    ASSERT_EQ(send(m_cancel[1], "w", 1, MSG_NOSIGNAL), 1);
    char got = 0;
    pollfd entry{m_cancel[0], POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, 5000), 1);
    EXPECT_EQ(recv(m_cancel[0], &got, 1, 0), 1);
    EXPECT_EQ(got, 'w');
}

TEST_F(NetModuleBlocking, ConnectsAndExchangesARequestOverTcpAndUdp)
{
    PongServer tcp(SOCK_STREAM);
    void* request = NewRequest();
    ASSERT_NE(request, nullptr);
    // On success the result is a connected descriptor, which the caller then owns and must close.
    const int connected = Api().DoBlockingConnect(request, "127.0.0.1", tcp.Port(), 5000);
    EXPECT_GE(connected, 0);
    EXPECT_EQ(fcntl(connected, F_GETFL) & O_NONBLOCK, 0) << "handed back in blocking mode";
    close(connected);
    Api().BlockingIoDelete(request);

    request = NewRequest();
    // The TCP and UDP exchanges differ in the server's port and in the argument before the
    // timeout, 1 here and 0 for the datagram call.
    const int exchanged = Api().DoBlockConnectWriteRead(request, "127.0.0.1", tcp.Port(), 0,
                                                        reinterpret_cast<const std::uint8_t*>("ping"), 4, 1, 5000);
    EXPECT_GE(exchanged, 0);
    close(exchanged);
    Api().BlockingIoDelete(request);
    {
        std::lock_guard lock(g_seenLock);
        // The TCP reply went through CollectUntilPong, which also received this fixture's user
        // value.
        EXPECT_EQ(g_seen, "pong");
        EXPECT_EQ(g_seenUser, kUser);
    }

    PongServer udp(SOCK_DGRAM);
    request = NewRequest();
    const int datagram = Api().DoBlockConnectWriteRead(request, "127.0.0.1", udp.Port(), 0,
                                                       reinterpret_cast<const std::uint8_t*>("ping"), 4, 0, 5000);
    EXPECT_GE(datagram, 0);
    close(datagram);
    Api().BlockingIoDelete(request);
    std::lock_guard lock(g_seenLock);
    // The datagram reply went through TakeDatagram, which records the sender's address in front of
    // the payload.
    EXPECT_EQ(g_seen, "127.0.0.1 pong");
}

TEST_F(NetModuleBlocking, FailsForAPortNobodyListensOnAndOnceTheInstanceIsClosing)
{
    void* request = NewRequest();
    // FreeLoopbackPort gives a port with no listener, so the connect must fail with -1.
    EXPECT_EQ(Api().DoBlockingConnect(request, "127.0.0.1", FreeLoopbackPort(), 5000), -1);
    Api().BlockingIoDelete(request);

    PongServer tcp(SOCK_STREAM);
    // Once CloseAll has succeeded, a connect fails with -1 even to a server that is listening.
    EXPECT_EQ(Api().BaseInstCloseAll(m_module.Inst()), 1);
    request = NewRequest();
    EXPECT_EQ(Api().DoBlockingConnect(request, "127.0.0.1", tcp.Port(), 5000), -1);
    Api().BlockingIoDelete(request);
    // A null request is passed to delete; the test only needs the call to return.
    Api().BlockingIoDelete(nullptr);
}

}  // namespace

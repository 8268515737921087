/*
 * Tests the socket layer on loopback. It checks the mapping from errno to Windows Sockets codes
 * and names, and how socket errors are traced. It covers CApiBaseSock's create, bind, connect,
 * accept, send and receive paths, with non-blocking, close-on-exec descriptors. It also checks
 * CApiBlockPoller's ready, time-out and error answers, and CreateSockPair. Failures are checked in
 * two ways: through the condition texts that AssertCapture records, and through whole trace
 * entries found by TraceHasEntry in ApiTraceSnapshot output.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "Lib/socket/ApiSockError.h"
#include "Lib/socket/ApiSockPair.h"
#include "Lib/socket/CApiBaseSock.h"
#include "Lib/socket/CApiBlockPoller.h"
#include "Lib/util/ApiCommon.h"
#include "tests/Lib/socket/support/BaseSockSupport.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

// Generous bound for events that take a millisecond on loopback.
constexpr int kBoundedWait = 5000;

// True when the trace buffer holds the text as a whole entry: right behind the buffer's own prefix, which ends
// with the time "hh:mm:ss : ", and ending the entry.
bool TraceHasEntry(const std::string& text)
{
    const std::string trace = ApiTraceSnapshot();
    const std::string entry = text + "\r\n";
    // For "Bind = WSAEADDRINUSE" and a trace holding "10:20:30 : Bind = WSAEADDRINUSE\r\n", pos
    // points at 'B': the 3 bytes before it are " : ", the 2 before those are "30", and then comes
    // ':'. A match inside "ChatMgr : Connect = ..." is skipped because "gr" is not digits. The
    // search resumes at pos + 1, so a later entry can still match.
    for (auto pos = trace.find(entry); pos != std::string::npos; pos = trace.find(entry, pos + 1)) {
        const auto digit = [&](std::size_t at) { return std::isdigit(static_cast<unsigned char>(trace[at])) != 0; };
        // pos >= 6 keeps every lookback inside the string.
        if (pos >= 6 && trace.compare(pos - 3, 3, " : ") == 0 && digit(pos - 4) && digit(pos - 5) &&
            trace[pos - 6] == ':') {
            return true;
        }
    }
    return false;
}

// Puts SIGPIPE at its default for the life of a test: a send that raised it would end the test binary.
class DefaultSigPipe {
public:
    DefaultSigPipe()
    {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        // The old action is saved so the destructor restores it; copying is deleted so the restore
        // happens only once.
        sigaction(SIGPIPE, &action, &m_old);
    }
    ~DefaultSigPipe() { sigaction(SIGPIPE, &m_old, nullptr); }
    DefaultSigPipe(const DefaultSigPipe&) = delete;
    DefaultSigPipe& operator=(const DefaultSigPipe&) = delete;

private:
    struct sigaction m_old {};
};

int WaitAndPoll(CApiBlockPoller& poller)
{
    return poller.Polling(kBoundedWait);
}

TEST(ApiSockError, MapsErrnoToTheWindowsSocketsCodeAndName)
{
    struct Case {
        int nErrno;
        int nCode;
        const char* pName;
    };
    // EWOULDBLOCK and EAGAIN share one code, and EPIPE maps to WSAESHUTDOWN. An unmapped errno and
    // 0 both give code 0 and an empty name.
    const Case cases[] = {
        {EWOULDBLOCK, 10035, "WSAEWOULDBLOCK"},  {EAGAIN, 10035, "WSAEWOULDBLOCK"},
        {EINPROGRESS, 10036, "WSAEINPROGRESS"},  {ECONNREFUSED, 10061, "WSAECONNREFUSED"},
        {ECONNRESET, 10054, "WSAECONNRESET"},    {EPIPE, 10058, "WSAESHUTDOWN"},
        {ETIMEDOUT, 10060, "WSAETIMEDOUT"},      {EHOSTUNREACH, 10065, "WSAEHOSTUNREACH"},
        {EADDRINUSE, 10048, "WSAEADDRINUSE"},    {EINTR, 10004, "WSAEINTR"},
        {EMFILE, 10024, "WSAEMFILE"},            {ENOTSOCK, 10038, "WSAENOTSOCK"},
        {ENOENT, 0, ""},                         {0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nErrno);
        EXPECT_EQ(ApiSockErrorCode(c.nErrno), c.nCode);
        EXPECT_STREQ(ApiSockErrorName(c.nErrno), c.pName);
    }
}

TEST(ApiSockError, NamesEveryCodeOfTheTableAndTheFirstNameOfASharedCodeWins)
{
    struct Case {
        int nCode;
        const char* pName;
    };
    // Codes outside the table, such as 0, 10000 and 11005, get an empty name.
    const Case cases[] = {
        {10004, "WSAEINTR"},   {10071, "WSAEREMOTE"},         {10093, "WSANOTINITIALISED"},
        {10112, "WSAEREFUSED"}, {11001, "WSAHOST_NOT_FOUND"}, {11004, "WSANO_DATA"},
        {0, ""},               {10000, ""},                   {11005, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCode);
        EXPECT_STREQ(ApiSockCodeName(c.nCode), c.pName);
    }
}

TEST(ApiSockError, TracesWordAndNamePrefixedByTheManagerAndKeepsErrno)
{
    // The call must leave errno as the caller set it.
    errno = EAGAIN;
    ApiTraceSockError("ChatMgr", "Connect", ECONNREFUSED);
    EXPECT_EQ(errno, EAGAIN);
    // A null manager drops the "name : " prefix, and an empty one is treated the same way. An
    // errno with no name leaves the text after " = " empty, as the third check shows.
    ApiTraceSockError(nullptr, "Bind", EADDRINUSE);
    ApiTraceSockError("", "SendTo", ENOENT);
    EXPECT_TRUE(TraceHasEntry("ChatMgr : Connect = WSAECONNREFUSED"));
    EXPECT_TRUE(TraceHasEntry("Bind = WSAEADDRINUSE"));
    EXPECT_TRUE(TraceHasEntry("SendTo = "));
}

TEST(CApiBaseSock, ConnectsAcceptsAndTalksOverLoopback)
{
    CApiBaseSock listener;
    ASSERT_TRUE(listener.Create(SOCK_STREAM));
    EXPECT_TRUE(BaseIsNonBlocking(listener.GetHandle()));
    EXPECT_TRUE(BaseIsCloseOnExec(listener.GetHandle()));
    ASSERT_TRUE(listener.Bind("127.0.0.1", 0));
    ASSERT_TRUE(listener.Listen(8));
    CApiIpPort clsListen;
    ASSERT_TRUE(listener.GetSockName(clsListen));
    EXPECT_STREQ(clsListen.m_strIP.GetData(), "127.0.0.1");
    const int nPort = clsListen.m_nPort;
    ASSERT_GT(nPort, 0);

    CApiBaseSock client;
    ASSERT_TRUE(client.Create(SOCK_STREAM));
    // A non-blocking connect returns true while it is still in progress; the poller then reports
    // when it completes.
    ASSERT_TRUE(client.Connect(CApiIpPort("127.0.0.1", nPort)));
    CApiBlockPoller connectPoller;
    ASSERT_TRUE(connectPoller.AddSock(client.GetHandle(), CApiBlockPoller::enKindConnect));
    ASSERT_EQ(WaitAndPoll(connectPoller), CApiBlockPoller::enPollReady);
    EXPECT_EQ(connectPoller.Test(client.GetHandle()), CApiBlockPoller::enPollReady);

    CApiBlockPoller acceptPoller;
    ASSERT_TRUE(acceptPoller.AddSock(listener.GetHandle(), CApiBlockPoller::enKindAccept));
    ASSERT_EQ(WaitAndPoll(acceptPoller), CApiBlockPoller::enPollReady);
    ASSERT_EQ(acceptPoller.Test(listener.GetHandle()), CApiBlockPoller::enPollReady);
    CApiBaseSock server;
    // Accepted descriptors come back non-blocking and close-on-exec, just as created ones do.
    const int hAccepted = listener.Accept();
    ASSERT_GE(hAccepted, 0);
    EXPECT_TRUE(BaseIsNonBlocking(hAccepted));
    EXPECT_TRUE(BaseIsCloseOnExec(hAccepted));
    ASSERT_TRUE(server.Attach(hAccepted));
    EXPECT_EQ(listener.Accept(), -1) << "nothing else is pending";
    EXPECT_EQ(errno, EAGAIN);

    CApiIpPort clsPeer;
    ASSERT_TRUE(client.GetPeerName(clsPeer));
    EXPECT_STREQ(clsPeer.m_strIP.GetData(), "127.0.0.1");
    EXPECT_EQ(clsPeer.m_nPort, nPort);
    CApiIpPort clsClient;
    ASSERT_TRUE(client.GetSockName(clsClient));
    ASSERT_TRUE(server.GetPeerName(clsPeer));
    EXPECT_EQ(clsPeer.m_nPort, clsClient.m_nPort);

    ASSERT_EQ(client.Send("ping", 4), 4);
    ASSERT_NE(BaseWaitFor(server.GetHandle(), POLLIN, kBoundedWait), 0);
    char buffer[8] = {};
    ASSERT_EQ(server.Recv(buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");

    // After the client's shutdown, the server reads end of stream (0) rather than would-block.
    EXPECT_TRUE(client.Shutdown());
    ASSERT_NE(BaseWaitFor(server.GetHandle(), POLLIN, kBoundedWait), 0);
    EXPECT_EQ(server.Recv(buffer, sizeof buffer), 0) << "the peer shut down";

    // Detach hands over the open descriptor; after that the object is invalid and its calls fail.
    BaseFd detached(server.Detach());
    EXPECT_EQ(detached.Get(), hAccepted);
    EXPECT_FALSE(server.IsValid());
    EXPECT_FALSE(server.GetPeerName(clsPeer));
    EXPECT_FALSE(server.Shutdown());
    EXPECT_TRUE(BaseIsNonBlocking(detached.Get())) << "Detach leaves the handle open";
    ASSERT_TRUE(CApiBaseSock::MakeBlocking(detached.Get()));
    EXPECT_FALSE(BaseIsNonBlocking(detached.Get()));
    ASSERT_TRUE(CApiBaseSock::MakeNonBlocking(detached.Get()));
    EXPECT_TRUE(BaseIsNonBlocking(detached.Get()));
}

TEST(CApiBaseSock, ReportsMisuseWithTheConditionTexts)
{
    AssertCapture asserts;
    CApiBaseSock sock;
    EXPECT_FALSE(sock.Bind("", 0));
    EXPECT_TRUE(asserts.Saw("m_hSocket != INVALID_SOCKET"));
    // Only stream and datagram types are accepted.
    EXPECT_FALSE(sock.Create(SOCK_RAW));
    EXPECT_TRUE(asserts.Saw("nType == SOCK_STREAM || nType == SOCK_DGRAM"));
    EXPECT_FALSE(sock.Attach(-1));
    EXPECT_TRUE(asserts.Saw("g_ApiIsValidSock(hSocket)"));
    ASSERT_TRUE(sock.Create(SOCK_STREAM));
    const int hFirst = sock.GetHandle();
    EXPECT_FALSE(sock.Create(SOCK_STREAM));
    EXPECT_TRUE(asserts.Saw("!g_ApiIsValidSock(m_hSocket )"));
    EXPECT_EQ(sock.GetHandle(), hFirst) << "the socket held is kept";
    // The failure is traced under "SetNonBlocking", even though MakeBlocking was called.
    EXPECT_FALSE(CApiBaseSock::MakeBlocking(-1));
    EXPECT_TRUE(TraceHasEntry("SetNonBlocking = WSAEBADF"));
}

TEST(CApiBaseSock, BindSwitchesAddressReuseOnForFixedPortsOnly)
{
    struct Case {
        int nPort;
        int nReuse;
    };
    // Port 0 must leave SO_REUSEADDR off, while a fixed nonzero port must turn it on.
    const Case cases[] = {{0, 0}, {BaseClosedPort(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nPort);
        CApiBaseSock sock;
        ASSERT_TRUE(sock.Create(SOCK_STREAM));
        ASSERT_TRUE(sock.Bind("127.0.0.1", c.nPort));
        int nReuse = -1;
        socklen_t nSize = sizeof nReuse;
        ASSERT_EQ(getsockopt(sock.GetHandle(), SOL_SOCKET, SO_REUSEADDR, &nReuse, &nSize), 0);
        EXPECT_EQ(nReuse != 0 ? 1 : 0, c.nReuse);
    }
}

TEST(CApiBaseSock, AnAddressThatCannotBeMadeFailsAndIsTraced)
{
    // The name has an empty label, so the resolver rejects it without asking the network.
    const char* const pBadHost = "velomira..invalid";
    struct Case {
        const char* pName;
        int nType;
        std::function<bool(CApiBaseSock&)> call;
        const char* pTrace;
    };
    // Port 70000 is beyond 65535 and is traced as WSAEINVAL. SendTo reports failure with a
    // negative result, hence the >= 0 test.
    const Case cases[] = {
        {"connect to a bad host", SOCK_STREAM,
         [&](CApiBaseSock& s) { return s.Connect(CApiIpPort(pBadHost, 80)); }, "Connect = WSAHOST_NOT_FOUND"},
        {"connect to a bad port", SOCK_STREAM,
         [](CApiBaseSock& s) { return s.Connect(CApiIpPort("127.0.0.1", 70000)); }, "Connect = WSAEINVAL"},
        {"bind to a bad host", SOCK_STREAM, [&](CApiBaseSock& s) { return s.Bind(pBadHost, 0); },
         "Bind = WSAHOST_NOT_FOUND"},
        {"datagram to a bad host", SOCK_DGRAM,
         [&](CApiBaseSock& s) { return s.SendTo("x", 1, CApiIpPort(pBadHost, 9)) >= 0; },
         "SendTo = WSAHOST_NOT_FOUND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        CApiBaseSock sock;
        ASSERT_TRUE(sock.Create(c.nType));
        // Each failure must overwrite errno, so the preset EAGAIN detects a failure path that left
        // it untouched.
        errno = EAGAIN;
        EXPECT_FALSE(c.call(sock));
        EXPECT_NE(errno, EAGAIN) << "a caller must not take the failure for would-block";
        EXPECT_TRUE(TraceHasEntry(c.pTrace));
    }
}

TEST(CApiBaseSock, ARefusedConnectIsAFailureNeverAConnection)
{
    CApiBaseSock sock;
    ASSERT_TRUE(sock.Create(SOCK_STREAM));
    // A refused loopback connect may fail at once with ECONNREFUSED and a trace, or succeed as in
    // progress and then poll as an error. Either way, there is no peer name afterwards.
    if (sock.Connect(CApiIpPort("127.0.0.1", BaseClosedPort()))) {
        CApiBlockPoller poller;
        ASSERT_TRUE(poller.AddSock(sock.GetHandle(), CApiBlockPoller::enKindConnect));
        ASSERT_EQ(WaitAndPoll(poller), CApiBlockPoller::enPollReady);
        EXPECT_EQ(poller.Test(sock.GetHandle()), CApiBlockPoller::enPollError);
    } else {
        EXPECT_EQ(errno, ECONNREFUSED);
        EXPECT_TRUE(TraceHasEntry("Connect = WSAECONNREFUSED"));
    }
    CApiIpPort clsPeer;
    EXPECT_FALSE(sock.GetPeerName(clsPeer));
}

TEST(CApiBaseSock, ASendToADepartedPeerFailsWithoutSigPipe)
{
    DefaultSigPipe sigPipe;
    int nPort = 0;
    BaseFd listener = BaseListen(1, nPort);
    ASSERT_GE(listener.Get(), 0);
    CApiBaseSock sock;
    ASSERT_TRUE(sock.Create(SOCK_STREAM));
    ASSERT_TRUE(sock.Connect(CApiIpPort("127.0.0.1", nPort)));
    // The accepted side is closed at once, so the connection is reset.
    BaseAcceptWithin(listener.Get(), kBoundedWait).Reset();

    // The first writes meet the peer's reset; once that is reported, every further write fails with EPIPE, the
    // error that raises SIGPIPE unless the send says otherwise.
    int nResult = 0;
    int nError = 0;
    // Sends are tried up to 50 times, waiting up to 100 ms for POLLERR between tries. Successes
    // and ECONNRESET keep the loop going; EPIPE or any other error ends it.
    for (int i = 0; i < 50 && nError != EPIPE; ++i) {
        nResult = sock.Send("x", 1);
        nError = nResult < 0 ? errno : 0;
        if (nResult < 0 && nError != ECONNRESET) {
            break;
        }
        BaseWaitFor(sock.GetHandle(), POLLERR, 100);
    }
    // With SIGPIPE at its default, reaching this line shows that Send suppresses the signal.
    EXPECT_EQ(nResult, -1);
    EXPECT_EQ(nError, EPIPE);
}

TEST(CApiBaseSock, DatagramsTravelWithTheirSender)
{
    CApiBaseSock first;
    CApiBaseSock second;
    for (CApiBaseSock* pSock : {&first, &second}) {
        ASSERT_TRUE(pSock->Create(SOCK_DGRAM));
        ASSERT_TRUE(pSock->SetBuffers(65536, 0));
        ASSERT_TRUE(pSock->Bind("127.0.0.1", 0));
    }
    CApiIpPort clsFirst;
    CApiIpPort clsSecond;
    ASSERT_TRUE(first.GetSockName(clsFirst));
    ASSERT_TRUE(second.GetSockName(clsSecond));

    ASSERT_EQ(first.SendTo("hello", 5, clsSecond), 5);
    ASSERT_NE(BaseWaitFor(second.GetHandle(), POLLIN, kBoundedWait), 0);
    char buffer[16] = {};
    CApiIpPort clsFrom;
    ASSERT_EQ(second.RecvFrom(buffer, sizeof buffer, clsFrom), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_STREQ(clsFrom.m_strIP.GetData(), "127.0.0.1");
    EXPECT_EQ(clsFrom.m_nPort, clsFirst.m_nPort);
    // The datagram socket is non-blocking, so a second read with nothing queued fails with EAGAIN.
    EXPECT_EQ(second.RecvFrom(buffer, sizeof buffer, clsFrom), -1);
    EXPECT_EQ(errno, EAGAIN);
}

// What a poller case watches; it owns whatever the socket needs to stay in its state.
struct PollScene {
    // Descriptors that must stay open, or be closed, to keep the scene's state.
    std::vector<BaseFd> keep;
    // The descriptor the poller watches.
    int fd = -1;
};

TEST(CApiBlockPoller, AnswersReadyTimeOutOrErrorForEachMode)
{
    struct Case {
        const char* pName;
        int nMode;
        int nWait;
        std::function<PollScene()> make;
        int nPolling;
        int nTest;
    };
    // With bWrite, one byte waits on the first end. With bClosePeer, the second end is closed when
    // second goes out of scope, so the first end sees its peer gone.
    const auto pairScene = [](bool bWrite, bool bClosePeer) {
        PollScene scene;
        int hFirst = -1;
        int hSecond = -1;
        if (CreateSockPair(hFirst, hSecond)) {
            scene.fd = hFirst;
            scene.keep.emplace_back(hFirst);
            BaseFd second(hSecond);
            if (bWrite) {
                send(hSecond, "x", 1, MSG_NOSIGNAL);
            }
            if (!bClosePeer) {
                scene.keep.push_back(std::move(second));
            }
        }
        return scene;
    };
    // Without bListen, nothing listens on the closed port and the connect is refused. With it, a
    // listener on that port accepts the connection.
    const auto connectScene = [](bool bListen) {
        PollScene scene;
        int nPort = BaseClosedPort();
        if (bListen) {
            scene.keep.push_back(BaseListen(1, nPort));
        }
        scene.keep.push_back(BaseStartConnect(nPort));
        scene.fd = scene.keep.back().Get();
        return scene;
    };
    const Case cases[] = {
        {"read, data waiting", CApiBlockPoller::enKindRead, kBoundedWait, [&] { return pairScene(true, false); },
         CApiBlockPoller::enPollReady, CApiBlockPoller::enPollReady},
        {"read, nothing", CApiBlockPoller::enKindRead, 0, [&] { return pairScene(false, false); },
         CApiBlockPoller::enPollTimeOut, CApiBlockPoller::enPollTimeOut},
        {"read, peer gone", CApiBlockPoller::enKindRead, kBoundedWait, [&] { return pairScene(true, true); },
         CApiBlockPoller::enPollReady, CApiBlockPoller::enPollError},
        {"accept, connection pending", CApiBlockPoller::enKindAccept, kBoundedWait,
         [] {
             PollScene scene;
             int nPort = 0;
             scene.keep.push_back(BaseListen(1, nPort));
             scene.fd = scene.keep.back().Get();
             scene.keep.push_back(BaseStartConnect(nPort));
             return scene;
         },
         CApiBlockPoller::enPollReady, CApiBlockPoller::enPollReady},
        {"accept, nothing", CApiBlockPoller::enKindAccept, 0,
         [] {
             PollScene scene;
             int nPort = 0;
             scene.keep.push_back(BaseListen(1, nPort));
             scene.fd = scene.keep.back().Get();
             return scene;
         },
         CApiBlockPoller::enPollTimeOut, CApiBlockPoller::enPollTimeOut},
        {"connect, listener", CApiBlockPoller::enKindConnect, kBoundedWait, [&] { return connectScene(true); },
         CApiBlockPoller::enPollReady, CApiBlockPoller::enPollReady},
        {"connect, refused", CApiBlockPoller::enKindConnect, kBoundedWait, [&] { return connectScene(false); },
         CApiBlockPoller::enPollReady, CApiBlockPoller::enPollError},
        {"closed descriptor", CApiBlockPoller::enKindRead, kBoundedWait,
         [&] {
             // Closing the watched descriptor itself makes Polling answer ready while Test answers
             // error for it.
             PollScene scene = pairScene(false, false);
             scene.keep.front().Reset();
             return scene;
         },
         CApiBlockPoller::enPollReady, CApiBlockPoller::enPollError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const PollScene scene = c.make();
        ASSERT_GE(scene.fd, 0);
        CApiBlockPoller poller;
        ASSERT_TRUE(poller.AddSock(scene.fd, c.nMode));
        EXPECT_EQ(poller.Polling(c.nWait), c.nPolling);
        EXPECT_EQ(poller.Test(scene.fd), c.nTest);
        // Test answers time-out for any descriptor the poller does not watch.
        EXPECT_EQ(poller.Test(scene.fd + 1000), CApiBlockPoller::enPollTimeOut) << "a socket not watched";
    }
}

TEST(CApiBlockPoller, AFailedWaitAnswersErrorAndIsTraced)
{
    int hFirst = -1;
    int hSecond = -1;
    ASSERT_TRUE(CreateSockPair(hFirst, hSecond));
    BaseFd first(hFirst);
    BaseFd second(hSecond);
    CApiBlockPoller poller;
    ASSERT_TRUE(poller.AddSock(hFirst, CApiBlockPoller::enKindRead));
    ASSERT_TRUE(poller.AddSock(hSecond, CApiBlockPoller::enKindRead));

    // poll refuses to watch more descriptors than the process may open.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // poll fails with EINVAL when it is asked to watch more descriptors than RLIMIT_NOFILE allows,
    // and two exceeds one.
    tight.rlim_cur = 1;
    // The trace's clock reads its time zone file once; let it do so while it still may open a file.
    ApiTraceGlobal("CApiBlockPoller test: descriptor limit lowered\r\n");
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int nResult = poller.Polling(0);
    // The limit is restored before any check, so a failed expectation cannot leave the process
    // unable to open files.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_EQ(nResult, CApiBlockPoller::enPollError);
    EXPECT_TRUE(TraceHasEntry("CApiBlockPoller::Polling = WSAEINVAL"));
}

TEST(CApiBlockPoller, WatchesAtMostFourSocketsInKnownModes)
{
    AssertCapture asserts;
    CApiBlockPoller poller;
    // Mode 7 is none of the three kinds. AddSock does not check the descriptor numbers, so 100 and
    // up serve as placeholders.
    EXPECT_FALSE(poller.AddSock(3, 7));
    EXPECT_TRUE(asserts.Saw("nMode == enKindRead || nMode == enKindConnect || nMode == enKindAccept"));
    for (int i = 0; i < CApiBlockPoller::enMaxSockCount; ++i) {
        EXPECT_TRUE(poller.AddSock(100 + i, CApiBlockPoller::enKindRead));
    }
    EXPECT_FALSE(poller.AddSock(200, CApiBlockPoller::enKindRead));
    EXPECT_TRUE(asserts.Saw("m_nSockCount < enMaxSockCount"));
    // Reset empties the poller, so a socket can be added again.
    poller.Reset();
    EXPECT_TRUE(poller.AddSock(200, CApiBlockPoller::enKindRead));
}

TEST(CreateSockPair, GivesTwoConnectedNonBlockingCloseOnExecSockets)
{
    int hFirst = -1;
    int hSecond = -1;
    ASSERT_TRUE(CreateSockPair(hFirst, hSecond));
    BaseFd first(hFirst);
    BaseFd second(hSecond);
    ASSERT_NE(hFirst, hSecond);
    for (int fd : {hFirst, hSecond}) {
        EXPECT_TRUE(BaseIsNonBlocking(fd));
        EXPECT_TRUE(BaseIsCloseOnExec(fd));
    }
    const int arrEnds[2][2] = {{hFirst, hSecond}, {hSecond, hFirst}};
    // Both directions are checked. The 8 bytes arrive in one read despite the 16-byte buffer, and
    // the next read fails because the ends are non-blocking.
    for (const auto& ends : arrEnds) {
        const std::uint8_t arrZero[8] = {};
        ASSERT_EQ(send(ends[0], arrZero, sizeof arrZero, MSG_NOSIGNAL), 8);
        std::uint8_t arrRead[16] = {};
        EXPECT_EQ(recv(ends[1], arrRead, sizeof arrRead, 0), 8);
        EXPECT_EQ(recv(ends[1], arrRead, sizeof arrRead, 0), -1) << "drained; a read would block";
    }
}

}  // namespace

/*
 * Tests the one-shot blocking calls of CApiBlockingIo against loopback listeners and echo servers:
 * a plain connect, and a connect that writes a request and reads the answer. Each test builds a
 * socket pair and passes the raw descriptors to the object; the write end is expected to be
 * registered with a fake registry, and writing to it ends a wait early. A ParseLog, reached
 * through the int64 user value, records what the stream and datagram parsers were given and picks
 * their answer. The tests check the returned descriptor's flags, that register and unregister
 * calls balance, timeouts and the idle limit, the one-call rule, and that no descriptors leak.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "Lib/socket/ApiSockPair.h"
#include "Lib/socket/CApiBlockingIo.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiMemItem.h"
#include "tests/Lib/socket/support/BaseSockSupport.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

// Bound in milliseconds for helpers that wait, so a stuck step ends the test instead of hanging
// it; the canceller also uses it as a count of 1 ms sleeps.
constexpr int kBoundedWait = 5000;

// What the parsers saw; handed to them through the user value.
struct ParseLog {
    // The whole answer the parsers wait for: shorter data gets enParseMore, equal data
    // enParseDone, and anything else 3.
    std::string strExpected;
    // When set, the parsers answer this whatever they see.
    int nFixedAnswer = 0;
    // Checked as exactly 1 when a parser rejects, and as 0 when no byte ever arrives.
    int nCalls = 0;
    std::string strLastData;
    std::string strFromIp;
    int nFromPort = 0;
};

// The log's address travels as the user value and LogOf casts it back, so the log must outlive
// every call on an object that was given it.
std::int64_t UserValue(ParseLog& log)
{
    return reinterpret_cast<std::int64_t>(&log);
}

ParseLog& LogOf(std::int64_t nUser)
{
    return *reinterpret_cast<ParseLog*>(static_cast<std::intptr_t>(nUser));
}

// Trace with strExpected "abc": "ab" has size 2 < 3 and gives enParseMore, "abc" gives
// enParseDone, "abd" gives 3. A non-zero nFixedAnswer wins before any of this, so a fixed answer
// of 0 cannot be forced.
int AnswerFor(ParseLog& log, const std::uint8_t* pData, int nSize)
{
    ++log.nCalls;
    log.strLastData.assign(reinterpret_cast<const char*>(pData), static_cast<std::size_t>(nSize));
    if (log.nFixedAnswer != 0) {
        return log.nFixedAnswer;
    }
    if (log.strLastData.size() < log.strExpected.size()) {
        return CApiBlockingIo::enParseMore;
    }
    return log.strLastData == log.strExpected ? CApiBlockingIo::enParseDone : 3;
}

int StreamParse(std::int64_t nUser, const std::uint8_t* pData, int nSize)
{
    return AnswerFor(LogOf(nUser), pData, nSize);
}

// Keeps the sender's address and port, then answers by the same rules as the stream parser.
int DgramParse(std::int64_t nUser, const char* pIp, int nPort, const std::uint8_t* pData, int nSize)
{
    ParseLog& log = LogOf(nUser);
    log.strFromIp = pIp;
    log.nFromPort = nPort;
    return AnswerFor(log, pData, nSize);
}

// Copies exactly GetSize bytes, so zero bytes inside the answer survive the comparison.
std::string Text(const CApiMemItem& clsMem)
{
    return std::string(reinterpret_cast<const char*>(clsMem.GetData()), static_cast<std::size_t>(clsMem.GetSize()));
}

// A cancel pair, a stand-in registry and a request object over them; the pair outlives the object, as its owner
// must make sure.
class BlockingIo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeRequest()); }

    // Starts over with a new pair, registry, parse log and object.
    bool MakeRequest()
    {
        // The old object goes first, so it never holds descriptors that the Reset calls below
        // close; the log is cleared while no object can call a parser.
        m_pIo.reset();
        m_pRegistry = std::make_unique<BaseFakeRegistry>();
        m_log = {};
        int hPoll = -1;
        int hReg = -1;
        if (!CreateSockPair(hPoll, hReg)) {
            return false;
        }
        // The fixture owns the descriptors and closes them; the object is given only their
        // numbers.
        m_poll.Reset(hPoll);
        m_reg.Reset(hReg);
        m_pIo = std::make_unique<CApiBlockingIo>(UserValue(m_log), hPoll, hReg, StreamParse, DgramParse);
        return true;
    }

    // A served call registers once and unregisters the serial it registered, and the registered
    // cancel socket must be hReg, never the poll end.
    void ExpectBalancedRegistry()
    {
        EXPECT_EQ(m_pRegistry->m_nRegisterCount, 1);
        EXPECT_EQ(m_pRegistry->m_nUnregisterCount, 1);
        EXPECT_EQ(m_pRegistry->m_nUnregisteredSerial, m_pRegistry->m_nSerial);
        EXPECT_EQ(m_pRegistry->m_hCancelSock, m_reg.Get()) << "the write end is the one to register";
    }

    // Declared before the object, which must go first.
    BaseFd m_poll;
    BaseFd m_reg;
    ParseLog m_log;
    std::unique_ptr<BaseFakeRegistry> m_pRegistry;
    std::unique_ptr<CApiBlockingIo> m_pIo;
};

// The returned descriptor belongs to the caller: blocking again and close-on-exec. Two bytes sent
// by the accepted peer and read back prove that it is connected.
TEST_F(BlockingIo, AConnectHandsOverABlockingSocket)
{
    int nPort = 0;
    BaseFd listener = BaseListen(4, nPort);
    BaseFd connected(m_pIo->DoBlockingConnect(*m_pRegistry, "127.0.0.1", nPort, 10000));
    ASSERT_GE(connected.Get(), 0);
    EXPECT_FALSE(BaseIsNonBlocking(connected.Get()));
    EXPECT_TRUE(BaseIsCloseOnExec(connected.Get()));
    BaseFd peer = BaseAcceptWithin(listener.Get(), kBoundedWait);
    ASSERT_GE(peer.Get(), 0);
    ASSERT_EQ(send(peer.Get(), "ok", 2, MSG_NOSIGNAL), 2);
    char buffer[2] = {};
    EXPECT_EQ(recv(connected.Get(), buffer, sizeof buffer, MSG_WAITALL), 2) << "the handed-over socket is connected";
    ExpectBalancedRegistry();
    EXPECT_GE(m_pRegistry->m_nSerial, 2) << "a process serial number";
}

TEST_F(BlockingIo, ARefusedConnectFails)
{
    // A refused connect returns -1 but still registers and unregisters once.
    EXPECT_EQ(m_pIo->DoBlockingConnect(*m_pRegistry, "127.0.0.1", BaseClosedPort(), 10000), -1);
    ExpectBalancedRegistry();
}

// The stalled listener leaves the connect waiting; a write to the registered end must end that
// wait long before the 60000 ms limit.
TEST_F(BlockingIo, ACancelDuringTheConnectWaitEndsIt)
{
    BaseStalledListener stalled;
    if (!stalled.IsStalled()) {
        GTEST_SKIP() << "the system completed every connect, so none can be left waiting";
    }
    std::atomic<std::uint32_t> uCancelTick{0};
    std::thread canceller([&] {
        // Polls for about kBoundedWait ms until the call has registered, so the cancel is not sent
        // before the object is listening for it.
        for (int i = 0; i < kBoundedWait && m_pRegistry->m_nRegisterCount == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Gives the connect time to enter its wait before the cancel is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::uint8_t arrZero[8] = {};
        // The tick is taken before the send, so the measured delay covers the whole path from the
        // cancel to the return.
        uCancelTick = ApiGetTickCount();
        send(m_reg.Get(), arrZero, sizeof arrZero, MSG_NOSIGNAL);
    });
    const int nResult = m_pIo->DoBlockingConnect(*m_pRegistry, "127.0.0.1", stalled.Port(), 60000);
    const std::uint32_t uReturnTick = ApiGetTickCount();
    canceller.join();
    EXPECT_EQ(nResult, -1);
    ASSERT_NE(uCancelTick, 0u);
    // Unsigned subtraction keeps the difference right across a tick wrap.
    EXPECT_LT(uReturnTick - uCancelTick, 30000u) << "the cancel, not the 60 s limit, ended the wait";
    ExpectBalancedRegistry();
}

// An object serves one call only. The first call, even a failed one, raises no assert; the later
// connect and write-read calls each assert "(!m_bOnceCalled)", return -1 and never register, so
// the register count stays at 1.
TEST_F(BlockingIo, ServesOneCallAndReportsAnother)
{
    AssertCapture asserts;
    EXPECT_EQ(m_pIo->DoBlockingConnect(*m_pRegistry, "127.0.0.1", BaseClosedPort(), 10000), -1);
    EXPECT_TRUE(asserts.conditions.empty());
    int nPort = 0;
    BaseFd listener = BaseListen(4, nPort);
    EXPECT_EQ(m_pIo->DoBlockingConnect(*m_pRegistry, "127.0.0.1", nPort, 10000), -1);
    EXPECT_TRUE(asserts.Saw("(!m_bOnceCalled)"));
    CApiMemItem clsAnswer;
    EXPECT_EQ(m_pIo->DoBlockConnectWriteRead(*m_pRegistry, true, "127.0.0.1", nPort, "x", 1, 10000, false, clsAnswer),
              -1);
    EXPECT_EQ(asserts.conditions.size(), 2u);
    EXPECT_EQ(m_pRegistry->m_nRegisterCount, 1) << "a refused call does not register";
}

// Every case runs all three kinds of call on fresh objects that share the fixture's pair. A zero
// or negative timeout returns -1 before registering. A registry already closing gets one register
// call and no unregister; one that closes after the register gets one of each.
TEST_F(BlockingIo, GivesUpWithoutWorkWhenNoTimeIsGivenOrTheInstanceCloses)
{
    struct Case {
        const char* pName;
        int nTimeOut;
        bool bClosing;
        bool bCloseAfterRegister;
        int nRegisterCount;
    };
    const Case cases[] = {
        {"no time", 0, false, false, 0},
        {"negative time", -1, false, false, 0},
        {"instance closed", 10000, true, false, 1},
        {"instance closing during the call", 10000, false, true, 1},
    };
    int nPort = 0;
    BaseFd listener = BaseListen(16, nPort);
    BaseUdpEchoServer udpEcho;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        for (int nCall = 0; nCall < 3; ++nCall) {
            BaseFakeRegistry registry;
            registry.m_bClosing = c.bClosing;
            registry.m_bCloseAfterRegister = c.bCloseAfterRegister;
            ParseLog log;
            log.strExpected = "q";
            // The fixture's pair is reused here; these cases do not check which end was
            // registered.
            CApiBlockingIo io(UserValue(log), m_poll.Get(), m_reg.Get(), StreamParse, DgramParse);
            CApiMemItem clsAnswer;
            if (nCall == 0) {
                EXPECT_EQ(io.DoBlockingConnect(registry, "127.0.0.1", nPort, c.nTimeOut), -1);
            } else {
                // nCall 1 is a TCP write-read to the listener, nCall 2 a UDP write-read to the
                // echo server.
                const bool bTcp = nCall == 1;
                EXPECT_EQ(io.DoBlockConnectWriteRead(registry, bTcp, "127.0.0.1", bTcp ? nPort : udpEcho.Port(),
                                                     "q", 1, c.nTimeOut, false, clsAnswer),
                          -1);
            }
            EXPECT_EQ(registry.m_nRegisterCount, c.nRegisterCount);
            EXPECT_EQ(registry.m_nUnregisterCount, c.bCloseAfterRegister ? 1 : 0);
        }
    }
}

TEST_F(BlockingIo, ATcpRequestGetsItsAnswer)
{
    BaseTcpEchoServer echo;
    // A short request and a 200000-byte one. Each gets a fresh object from MakeRequest, because an
    // object serves one call.
    const std::string strRequests[] = {"GET /velomira\r\n\r\n", std::string(200000, 'v')};
    for (const std::string& strRequest : strRequests) {
        SCOPED_TRACE(strRequest.size());
        ASSERT_TRUE(MakeRequest());
        m_log.strExpected = strRequest;
        CApiMemItem clsAnswer;
        BaseFd connected(m_pIo->DoBlockConnectWriteRead(*m_pRegistry, true, "127.0.0.1", echo.Port(),
                                                        strRequest.data(), static_cast<int>(strRequest.size()),
                                                        10000, false, clsAnswer));
        ASSERT_GE(connected.Get(), 0);
        EXPECT_FALSE(BaseIsNonBlocking(connected.Get()));
        // The echo sends the request back, so the answer must equal it, with none of the written
        // bytes left in clsAnswer.
        EXPECT_EQ(Text(clsAnswer), strRequest) << "the answer alone, without the request";
        EXPECT_EQ(m_log.strLastData, strRequest);
        ExpectBalancedRegistry();
    }
}

TEST_F(BlockingIo, AUdpRequestGetsItsAnswerWithTheSender)
{
    BaseUdpEchoServer echo;
    m_log.strExpected = "udp question";
    CApiMemItem clsAnswer;
    BaseFd socket(m_pIo->DoBlockConnectWriteRead(*m_pRegistry, false, "127.0.0.1", echo.Port(), "udp question", 12,
                                                 10000, false, clsAnswer));
    ASSERT_GE(socket.Get(), 0);
    EXPECT_FALSE(BaseIsNonBlocking(socket.Get()));
    EXPECT_EQ(Text(clsAnswer), "udp question");
    // DgramParse recorded the sender, which must be the echo server's address and port.
    EXPECT_EQ(m_log.strFromIp, "127.0.0.1");
    EXPECT_EQ(m_log.nFromPort, echo.Port());
    ExpectBalancedRegistry();
}

// 12 is neither enParseMore nor enParseDone. After one parser call the request fails with -1 over
// both transports, and the registry still balances.
TEST_F(BlockingIo, AParserThatRejectsTheAnswerFailsTheRequest)
{
    BaseTcpEchoServer tcpEcho;
    BaseUdpEchoServer udpEcho;
    for (const bool bTcp : {true, false}) {
        SCOPED_TRACE(bTcp);
        ASSERT_TRUE(MakeRequest());
        m_log.nFixedAnswer = 12;
        CApiMemItem clsAnswer;
        const int nPort = bTcp ? tcpEcho.Port() : udpEcho.Port();
        EXPECT_EQ(m_pIo->DoBlockConnectWriteRead(*m_pRegistry, bTcp, "127.0.0.1", nPort, "abc", 3, 10000, false,
                                                 clsAnswer),
                  -1);
        EXPECT_EQ(m_log.nCalls, 1);
        ExpectBalancedRegistry();
    }
}

// A parser that always asks for more keeps the read going until kTimeOut has passed. The call
// returns -1 but clsAnswer keeps the echoed bytes read so far.
TEST_F(BlockingIo, AParserThatAlwaysWantsMoreEndsAtTheTimeOut)
{
    BaseTcpEchoServer echo;
    m_log.nFixedAnswer = CApiBlockingIo::enParseMore;
    constexpr int kTimeOut = 1500;
    CApiMemItem clsAnswer;
    const std::uint32_t uStart = ApiGetTickCount();
    EXPECT_EQ(m_pIo->DoBlockConnectWriteRead(*m_pRegistry, true, "127.0.0.1", echo.Port(), "more", 4, kTimeOut, false,
                                             clsAnswer),
              -1);
    EXPECT_GE(ApiGetTickCount() - uStart, static_cast<std::uint32_t>(kTimeOut));
    EXPECT_GE(m_log.nCalls, 1);
    EXPECT_EQ(Text(clsAnswer), "more") << "what came before the time ran out";
    ExpectBalancedRegistry();
}

// With the idle flag, a read that gets nothing for enMaxIdleTime ms ends early. The time spent is
// at least that and less than the 30000 ms limit, and the parser is never called because no byte
// came.
TEST_F(BlockingIo, WithTheIdleOptionTheReadEndsAfterFiveSilentSeconds)
{
    // The listener's queue completes the connect and takes the request; nobody ever answers.
    int nPort = 0;
    BaseFd listener = BaseListen(4, nPort);
    constexpr int kTimeOut = 30000;
    CApiMemItem clsAnswer;
    const std::uint32_t uStart = ApiGetTickCount();
    EXPECT_EQ(m_pIo->DoBlockConnectWriteRead(*m_pRegistry, true, "127.0.0.1", nPort, "hello?", 6, kTimeOut, true,
                                             clsAnswer),
              -1);
    const std::uint32_t uSpent = ApiGetTickCount() - uStart;
    EXPECT_GE(uSpent, static_cast<std::uint32_t>(CApiBlockingIo::enMaxIdleTime));
    EXPECT_LT(uSpent, static_cast<std::uint32_t>(kTimeOut));
    EXPECT_EQ(m_log.nCalls, 0);
}

// Twenty rounds cycle through four kinds: 0 is a good connect, 1 a refused connect, 2 a UDP
// write-read, and 3 a connect whose registry closes after the register, which fails. Only kinds 0
// and 2 return a descriptor. Each round closes everything it made, and at the end the open count
// must equal the baseline.
TEST_F(BlockingIo, CreatingAndDeletingRequestsLeavesNoDescriptorBehind)
{
    int nPort = 0;
    BaseFd listener = BaseListen(4, nPort);
    BaseUdpEchoServer udpEcho;
    const int nClosedPort = BaseClosedPort();
    // The fixture's object and pair are closed before the baseline is counted, so they are not
    // part of it.
    m_pIo.reset();
    m_poll.Reset();
    m_reg.Reset();
    const int nBefore = BaseCountOpenFds();
    for (int i = 0; i < 20; ++i) {
        int hPoll = -1;
        int hReg = -1;
        ASSERT_TRUE(CreateSockPair(hPoll, hReg));
        BaseFakeRegistry registry;
        registry.m_bCloseAfterRegister = i % 4 == 3;
        ParseLog log;
        log.strExpected = "fd";
        auto pIo = std::make_unique<CApiBlockingIo>(UserValue(log), hPoll, hReg, StreamParse, DgramParse);
        CApiMemItem clsAnswer;
        int hResult = -1;
        switch (i % 4) {
        case 0:
        case 3:
            hResult = pIo->DoBlockingConnect(registry, "127.0.0.1", nPort, 10000);
            break;
        case 1:
            hResult = pIo->DoBlockingConnect(registry, "127.0.0.1", nClosedPort, 10000);
            break;
        default:
            hResult = pIo->DoBlockConnectWriteRead(registry, false, "127.0.0.1", udpEcho.Port(), "fd", 2, 10000,
                                                   false, clsAnswer);
            break;
        }
        EXPECT_EQ(hResult >= 0, i % 4 == 0 || i % 4 == 2) << i;
        BaseFd result(hResult);
        // Rounds 0 and 3 wait a bounded time for the connection they may have queued at the
        // listener; the others only check without waiting. Any accepted socket is closed at once.
        BaseAcceptWithin(listener.Get(), i % 4 == 0 || i % 4 == 3 ? kBoundedWait : 0).Reset();
        result.Reset();
        // The object is destroyed before its pair is closed, in the same order the fixture keeps.
        pIo.reset();
        close(hPoll);
        close(hReg);
    }
    EXPECT_EQ(BaseCountOpenFds(), nBefore);
}

}  // namespace

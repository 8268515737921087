/*
 * Tests CApiSock alone over a nonblocking AF_UNIX socket pair. The tick source is replaced by
 * m_uNow, so time moves only when a test sets it. Each case builds the object with InitAccepted or
 * InitConnecting and lets the peer write or read raw bytes. ReadSocket and ProcessRead are checked
 * for what the parser yields, and Send, QueueOnly and Flush for compression, slicing and queueing.
 * CloseTest, PingTick, PendingTick and DeleteDue are checked for every timeout. Table-driven tests
 * call TearDown and SetUp before each case, so every case gets a fresh pair, setting and tick.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Lib/common/CApiSockHead.h"
#include "Lib/common/CApiStreamParser.h"
#include "Lib/common/CApiTcpSetting.h"
#include "Lib/socket/ApiSockError.h"
#include "Lib/socket/CApiSock.h"
#include "Lib/util/Util.h"
#include "tests/Lib/util/AssertCapture.h"
#include "tests/vectors/WireVectors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWait = CApiStreamParser::enParseWait;
constexpr int kConsumed = CApiStreamParser::enParseConsumed;
constexpr int kOne = CApiStreamParser::enParseOne;
constexpr int kClose = CApiStreamParser::enParseClose;

Bytes Of(const CApiSerial& serial)
{
    // Copies the serial's bytes so they can be compared after the serial is reused.
    return {serial.GetData(), serial.GetData() + serial.GetSize()};
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Filled(size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    }
    return bytes;
}

Bytes Packet(std::uint16_t type, std::int32_t user, const Bytes& payload, bool compress = false)
{
    CApiSerial packet;
    // The packet comes from the same MakePacket the code under test uses. The compress flag is
    // only a request, as the 256-byte case below shows.
    CApiSockHead::MakePacket(packet, type, user, payload.data(), static_cast<int>(payload.size()), compress);
    return Of(packet);
}

CApiSerial& Serial(CApiSerial& serial, const Bytes& bytes)
{
    // Init before SetBuffer so the serial reused across calls starts empty each time.
    serial.Init();
    serial.SetBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return serial;
}

bool TraceEndsWith(const std::string& text)
{
    const std::string trace = ApiTraceSnapshot();
    // Only the last trace line counts, so an earlier line with the same text cannot satisfy a
    // check.
    return trace.size() >= text.size() && trace.compare(trace.size() - text.size(), text.size(), text) == 0;
}

std::string SockErrorTrace(const char* word, int errnoValue)
{
    // A non-empty name keeps the expected line from collapsing to a text that would match
    // unrelated trace output.
    EXPECT_STRNE(ApiSockErrorName(errnoValue), "");
    return std::string("SockMgr : ") + word + " = " + ApiSockErrorName(errnoValue) + "\r\n";
}

// One connection over a socket pair: the object under test holds one end, the test plays the peer on the other.
// Time stands still unless a test moves it.
class CApiSockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this, so TearDown resets the tick source before the fixture goes
        // away.
        ApiSetTickSource([this] { return m_uNow; });
        int fds[2];
        // Both ends are nonblocking, so PeerRead and the object's own reads and writes return at
        // once when nothing can move. The manager name SockMgr is the prefix the error traces
        // carry.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        m_hLocal = fds[0];
        m_hPeer = fds[1];
        m_clsSetting = CApiTcpSetting();
        std::snprintf(m_clsSetting.m_szMgrName, sizeof m_clsSetting.m_szMgrName, "%s", "SockMgr");
    }

    void TearDown() override
    {
        // Closing the peer only when m_hPeer is still set lets cases that close it themselves set
        // it to -1 and avoid a double close.
        m_clsSock.CloseSocket();
        if (m_hPeer >= 0) {
            close(m_hPeer);
        }
        ApiSetTickSource(nullptr);
    }

    void Accept(std::int32_t nRawMode = 0)
    {
        // Second number 7 is what ReportsStateChangesOutOfOrder reads back. m_nManager and m_nLink
        // serve only as addresses for the manager and link pointers.
        m_clsSock.InitAccepted(&m_nManager, m_clsSetting, CApiSockUni(m_hLocal, 7), &m_nLink, nRawMode);
    }

    // Everything the peer can read now.
    Bytes PeerRead()
    {
        Bytes all;
        std::uint8_t chunk[65536];
        while (true) {
            // On an empty nonblocking socket recv returns -1, and at end of stream it returns 0.
            // Either ends the loop, so this never waits.
            const ssize_t n = recv(m_hPeer, chunk, sizeof chunk, 0);
            if (n <= 0) {
                break;
            }
            all.insert(all.end(), chunk, chunk + n);
        }
        return all;
    }

    // A short nonblocking write fails the test rather than leaving the peer's stream half written.
    void PeerWrite(const Bytes& bytes) { ASSERT_EQ(send(m_hPeer, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }

    // The packets in what the peer received, as its own parser delivers them.
    std::vector<Bytes> PeerPackets(const Bytes& stream)
    {
        CApiStreamParser parser;
        // A limit of 0x1000000 lets the peer take any packet these tests send.
        parser.Init(0, 0x1000000, "Peer");
        CApiMemItem buffer;
        buffer.Append(stream.data(), static_cast<int>(stream.size()));
        std::vector<Bytes> packets;
        CApiSerial out;
        while (parser.Parse(buffer, out) == kOne) {
            packets.push_back(Of(out));
        }
        // Bytes left unparsed would mean a packet was truncated or the stream misframed.
        EXPECT_EQ(buffer.GetSize(), 0);
        return packets;
    }

    // Sends packets until the peer's buffer is full and the write blocks; the packets sent, in order.
    std::vector<Bytes> SendUntilBlocked()
    {
        std::vector<Bytes> sent;
        CApiSerial serial;
        // Each packet carries 30000 bytes of payload. The loop stops as soon as the write blocks,
        // and the 1000 bound keeps a write that never blocks from spinning.
        for (int i = 0; i < 1000 && m_clsSock.GetWriteState() != CApiSock::enSockIoBlocked; ++i) {
            sent.push_back(Packet(0x0100, i, Filled(30000, static_cast<std::uint8_t>(i))));
            EXPECT_TRUE(m_clsSock.Send(Serial(serial, sent.back())));
        }
        EXPECT_EQ(m_clsSock.GetWriteState(), CApiSock::enSockIoBlocked);
        return sent;
    }

    // Lets the peer read while the connection flushes, until the queue is empty; all the peer got.
    Bytes DrainQueue()
    {
        Bytes got;
        // Each round frees the peer's buffer before flushing, so every Flush can move more. The
        // bound stops a queue that never drains.
        for (int i = 0; i < 100000 && m_clsSock.GetPendingSize() > 0; ++i) {
            const Bytes chunk = PeerRead();
            got.insert(got.end(), chunk.begin(), chunk.end());
            EXPECT_TRUE(m_clsSock.Flush());
        }
        EXPECT_EQ(m_clsSock.GetPendingSize(), 0);
        const Bytes rest = PeerRead();
        got.insert(got.end(), rest.begin(), rest.end());
        return got;
    }

    std::uint32_t m_uNow = 1000;
    int m_hLocal = -1;
    int m_hPeer = -1;
    int m_nManager = 0;
    int m_nLink = 0;
    CApiTcpSetting m_clsSetting;
    CApiSock m_clsSock;
};

TEST_F(CApiSockTest, ReceivesPacketsAndAnswersTheLinkItself)
{
    const Bytes app1 = Packet(0x0102, 7, Filled(100, 1));
    const Bytes app2 = Packet(0x0103, 8, Filled(400, 2), true);
    const Bytes& ping = WireVector("packet.ping.header");
    const Bytes echoAnswer = Packet(CApiSockHead::enTypeEchoAnswer, -1, Filled(20, 3));
    const Bytes echo = Packet(CApiSockHead::enTypeEcho, 1, Filled(300, 4), true);
    struct Case {
        const char* name;
        std::int32_t rawMode;
        std::vector<int> results;
        std::vector<Bytes> delivered;
    };
    // In framed mode the stream holds three application packets and three link packets. In raw
    // mode it is just bytes.
    const Bytes stream = Concat({app1, ping, app2, WireVector("packet.pinganswer.header"), echo, echoAnswer});
    const Case cases[] = {
        {"framed", 0, {kOne, kConsumed, kOne, kConsumed, kConsumed, kOne, kWait},
         {app1, Concat({Bytes(app2.begin(), app2.begin() + 28), Filled(400, 2)}), echoAnswer}},
        {"raw", 1, {kOne, kWait}, {stream}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Accept(c.rawMode);
        // The tick moves before the read, so the read tick shows ReadSocket stamped the current
        // time.
        m_uNow += 50;
        PeerWrite(stream);
        ASSERT_TRUE(m_clsSock.ReadSocket());
        EXPECT_EQ(m_clsSock.GetLastReadTick(), m_uNow);
        std::vector<int> results;
        std::vector<Bytes> delivered;
        CApiSerial out;
        // Stops at the first wait. The bound of 20 ends a parser that never waits.
        for (int result = 0; result != kWait && results.size() < 20;) {
            result = m_clsSock.ProcessRead(out);
            results.push_back(result);
            if (result == kOne) {
                delivered.push_back(Of(out));
            }
        }
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(delivered, c.delivered);
        const Bytes answers = PeerRead();
        if (c.rawMode != 0) {
            EXPECT_TRUE(answers.empty());
            continue;
        }
        const std::vector<Bytes> packets = PeerPackets(answers);
        ASSERT_EQ(packets.size(), 2u);
        // The ping gets the ping-answer vector. The echo comes back as an echo answer with the
        // same payload, compressed.
        EXPECT_EQ(packets[0], WireVector("packet.pinganswer.header"));
        const CApiSockHead head(packets[1].data());
        EXPECT_EQ(head.GetType(), CApiSockHead::enTypeEchoAnswer);
        EXPECT_EQ(head.GetFlag(), CApiSockHead::enFlagCompressed);
        EXPECT_EQ(Bytes(packets[1].begin() + 28, packets[1].end()), Filled(300, 4));
        // Writing the answers moved the last write tick as well.
        EXPECT_EQ(m_clsSock.GetLastWriteTick(), m_uNow);
    }
}

// 100,000 zero bytes deflate to about 120: far beyond 256 times, so the echo is neither answered nor delivered.
TEST_F(CApiSockTest, AnEchoInflatingBeyond256TimesClosesTheConnection)
{
    const Bytes echo = Packet(CApiSockHead::enTypeEcho, 1, Bytes(100000, 0), true);
    // Confirms the deflated payload is under 1/256 of its inflated size, so the ratio rule must
    // fire.
    ASSERT_LT((echo.size() - 28) * 256, 100000u);
    Accept();
    PeerWrite(echo);
    ASSERT_TRUE(m_clsSock.ReadSocket());
    CApiSerial out;
    EXPECT_EQ(m_clsSock.ProcessRead(out), kClose);
    EXPECT_TRUE(m_clsSock.IsError());
    // An errored socket is due for closing at once, whatever the timeouts.
    EXPECT_TRUE(m_clsSock.CloseTest(m_uNow, 10000, 10000, 10000));
    EXPECT_TRUE(PeerRead().empty());
}

TEST_F(CApiSockTest, CompressesAbove256BytesAndSlicesAboveTheFragmentSize)
{
    m_clsSetting.m_nMaxFragmemt = 1000;
    Accept();
    CApiSerial serial;
    // Both sizes ask for compression. 256 bytes go out with flag 0 and 257 with flag 1, and the
    // peer reads the same payload back either way.
    for (const int size : {256, 257}) {
        const Bytes payload(static_cast<size_t>(size), 0x33);
        ASSERT_TRUE(CApiSockHead::MakePacket(serial, 0x0200, size, payload.data(), size, true));
        ASSERT_TRUE(m_clsSock.Send(serial));
        const Bytes got = PeerRead();
        ASSERT_GE(got.size(), 28u);
        EXPECT_EQ(CApiSockHead(got.data()).GetFlag(), size == 256 ? 0 : 1) << size;
        const std::vector<Bytes> packets = PeerPackets(got);
        ASSERT_EQ(packets.size(), 1u) << size;
        EXPECT_EQ(Bytes(packets[0].begin() + 28, packets[0].end()), payload) << size;
    }

    // One slice goes out at once and one more with the flush that follows; each Flush sends one further slice.
    const Bytes big = Packet(0x0201, 1, Filled(4972, 5));
    // big is 28 + 4972 = 5000 bytes. Two 1000-byte slices leave at Send and 3000 stay queued, then
    // each Flush moves one slice: 2000, 1000, 0.
    m_uNow += 10;
    ASSERT_TRUE(m_clsSock.Send(Serial(serial, big)));
    EXPECT_EQ(m_clsSock.GetLastWriteTick(), m_uNow);
    Bytes got = PeerRead();
    EXPECT_EQ(got.size(), 2000u);
    EXPECT_EQ(m_clsSock.GetPendingSize(), 3000);
    for (const int pending : {2000, 1000, 0}) {
        ASSERT_TRUE(m_clsSock.Flush());
        const Bytes slice = PeerRead();
        EXPECT_EQ(slice.size(), 1000u);
        got.insert(got.end(), slice.begin(), slice.end());
        EXPECT_EQ(m_clsSock.GetPendingSize(), pending);
    }
    EXPECT_EQ(got, big);
    // A send behind a queue waits its turn.
    const Bytes queued = Filled(1500, 6);
    ASSERT_TRUE(m_clsSock.QueueOnly(Serial(serial, queued)));
    EXPECT_TRUE(PeerRead().empty());
    ASSERT_TRUE(m_clsSock.Send(Serial(serial, Filled(10, 7))));
    // Send first flushes one 1000-byte slice of the queue ahead of it. 500 queued bytes plus the
    // new 10 leave 510 pending, and draining yields them in order.
    EXPECT_EQ(PeerRead(), Bytes(queued.begin(), queued.begin() + 1000));
    EXPECT_EQ(m_clsSock.GetPendingSize(), 510);
    EXPECT_EQ(DrainQueue(), Concat({Bytes(queued.begin() + 1000, queued.end()), Filled(10, 7)}));
}

TEST_F(CApiSockTest, ABlockedWriteQueuesUntilThePeerReads)
{
    Accept();
    m_uNow = 5000;
    std::vector<Bytes> sent = SendUntilBlocked();
    // Part of the last packet is still queued.
    EXPECT_GT(m_clsSock.GetPendingSize(), 0);
    EXPECT_EQ(m_clsSock.GetLastWriteTick(), 5000u);
    // Still blocked: the tick keeps the moment the write first blocked.
    m_uNow = 6000;
    CApiSerial serial;
    sent.push_back(Packet(0x0101, -5, Filled(100, 9)));
    ASSERT_TRUE(m_clsSock.Send(Serial(serial, sent.back())));
    ASSERT_TRUE(m_clsSock.Flush());
    EXPECT_EQ(m_clsSock.GetWriteState(), CApiSock::enSockIoBlocked);
    // The Send and Flush at 6000 moved nothing past the block, so the tick stays at 5000.
    EXPECT_EQ(m_clsSock.GetLastWriteTick(), 5000u);

    m_uNow = 7000;
    EXPECT_EQ(PeerPackets(DrainQueue()), sent);
    EXPECT_EQ(m_clsSock.GetWriteState(), CApiSock::enSockIoIdle);
    // Draining the queue moves the write tick to the time it emptied and returns the state to
    // idle.
    EXPECT_EQ(m_clsSock.GetLastWriteTick(), 7000u);
    EXPECT_FALSE(m_clsSock.IsError());
}

TEST_F(CApiSockTest, DropsOrFailsSendsItMustNotTake)
{
    struct Case {
        const char* name;
        std::function<void()> before;
        bool error;
        // The failing call's word and errno, which the trace names as Windows Sockets does.
        const char* word;
        int errnoValue;
    };
    const Case cases[] = {
        {"queue beyond the pending cap",
         [this] {
             // The queue is capped at 100000 bytes. Sends go on until one is refused with an
             // error.
             m_clsSetting.m_nMaxPendingSize = 100000;
             Accept();
             SendUntilBlocked();
             CApiSerial serial;
             const Bytes packet = Packet(1, 1, Filled(30000, 1));
             for (int i = 0; i < 10 && !m_clsSock.IsError(); ++i) {
                 // The queue may exceed the cap by no more than two whole packets of 30028 bytes:
                 // 30000 payload plus a 28-byte header.
                 EXPECT_LE(m_clsSock.GetPendingSize(), 100000 + 2 * 30028);
                 m_clsSock.Send(Serial(serial, packet));
             }
         },
         true, nullptr, 0},
        {"after a close request", [this] { Accept(); m_clsSock.RequestClose(); }, false, nullptr, 0},
        {"to a departed peer",
         [this] {
             Accept();
             // The peer's end is closed, so the next write fails with EPIPE.
             close(m_hPeer);
             m_hPeer = -1;
         },
         true, "WriteSocket10", EPIPE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.before();
        // Recorded so a refused send can be shown to have queued nothing.
        const int pending = m_clsSock.GetPendingSize();
        CApiSerial serial;
        // Without MSG_NOSIGNAL the departed peer would end the whole test run here with SIGPIPE.
        EXPECT_FALSE(m_clsSock.Send(Serial(serial, Packet(2, 2, Filled(10, 2)))));
        // QueueOnly is refused in the same states as Send.
        EXPECT_FALSE(m_clsSock.QueueOnly(serial));
        EXPECT_EQ(m_clsSock.IsError(), c.error);
        EXPECT_EQ(m_clsSock.GetPendingSize(), pending);
        if (c.word != nullptr) {
            EXPECT_TRUE(TraceEndsWith(SockErrorTrace(c.word, c.errnoValue)));
        }
        if (m_hPeer >= 0 && pending == 0) {
            EXPECT_TRUE(PeerRead().empty());
        }
        // Once in error, reading fails, parsing asks to close and CloseTest closes at once.
        if (c.error) {
            EXPECT_FALSE(m_clsSock.ReadSocket());
            CApiSerial out;
            EXPECT_EQ(m_clsSock.ProcessRead(out), kClose);
            EXPECT_TRUE(m_clsSock.CloseTest(m_uNow, 10000, 10000, 10000));
        }
    }
}

TEST_F(CApiSockTest, ReadingStopsAtTheEndOfTheStreamOrOnAnError)
{
    struct Case {
        const char* name;
        std::function<void()> peer;
        bool error;
        // The failing call's word and errno, which the trace names as Windows Sockets does.
        const char* word;
        int errnoValue;
    };
    const Case cases[] = {
        {"peer closed", [this] { shutdown(m_hPeer, SHUT_WR); }, false, nullptr, 0},
        // The peer leaves unread data behind, so its close resets the connection.
        {"peer reset",
         [this] {
             CApiSerial serial;
             m_clsSock.Send(Serial(serial, Filled(10, 1)));
             close(m_hPeer);
             m_hPeer = -1;
         },
         true, "ReadSocket10", ECONNRESET},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Accept();
        // The first read finds nothing yet, which is not a failure.
        EXPECT_TRUE(m_clsSock.ReadSocket());
        c.peer();
        EXPECT_FALSE(m_clsSock.ReadSocket());
        EXPECT_EQ(m_clsSock.IsError(), c.error);
        if (c.word != nullptr) {
            EXPECT_TRUE(TraceEndsWith(SockErrorTrace(c.word, c.errnoValue)));
        }
    }
}

TEST_F(CApiSockTest, ReadingWaitsOnceTheBufferIsAChunkPastTheLargestPacket)
{
    // Raw mode delivers whatever is buffered, which makes the read size easy to follow.
    m_clsSetting.m_nMaxSockPktSize = 1000;
    Accept(1);
    Bytes written;
    const auto peerWrite = [&](size_t limit) {
        while (written.size() < limit) {
            // Chunks of up to 8192 bytes. The seed changes with each 8192-byte block, so misplaced
            // chunks show.
            const Bytes chunk = Filled(std::min<size_t>(8192, limit - written.size()), static_cast<std::uint8_t>(written.size() / 8192));
            const ssize_t n = send(m_hPeer, chunk.data(), chunk.size(), 0);
            // The nonblocking send stops once the socket buffer is full.
            if (n <= 0) {
                break;
            }
            written.insert(written.end(), chunk.begin(), chunk.begin() + n);
        }
    };
    peerWrite(2000);
    ASSERT_TRUE(m_clsSock.ReadSocket());
    ASSERT_EQ(m_clsSock.GetReadSize(), 2000);

    // More than one chunk waits in the socket; one chunk takes the buffer past the bound and reading stops there.
    const int sendBuffer = 1 << 20;
    ASSERT_EQ(setsockopt(m_hPeer, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer), 0);
    peerWrite(SIZE_MAX);
    ASSERT_GT(written.size(), 2000u + CApiSock::enReadChunk);
    ASSERT_TRUE(m_clsSock.ReadSocket());
    // 2000 buffered bytes are still short of the bound, so one more chunk is read. 2000 +
    // enReadChunk is past it, so the next call reads nothing and FIONREAD shows the rest still
    // waiting in the socket.
    EXPECT_EQ(m_clsSock.GetReadSize(), 2000 + CApiSock::enReadChunk);
    ASSERT_TRUE(m_clsSock.ReadSocket());
    EXPECT_EQ(m_clsSock.GetReadSize(), 2000 + CApiSock::enReadChunk);
    int waiting = 0;
    ASSERT_EQ(ioctl(m_hLocal, FIONREAD, &waiting), 0);
    EXPECT_EQ(static_cast<size_t>(waiting), written.size() - 2000 - CApiSock::enReadChunk);

    // Once the parser has taken the buffer, reading goes on where it stopped.
    Bytes received;
    CApiSerial out;
    for (int round = 0; round < 100 && received.size() < written.size(); ++round) {
        // Each ProcessRead empties the buffer as one raw packet, and each ReadSocket then reads on
        // where it stopped. Everything arrives in order.
        ASSERT_EQ(m_clsSock.ProcessRead(out), kOne);
        received.insert(received.end(), out.GetData(), out.GetData() + out.GetSize());
        ASSERT_TRUE(m_clsSock.ReadSocket());
    }
    EXPECT_EQ(received, written);
}

TEST_F(CApiSockTest, ClosesOnEveryTimeoutAndNotBefore)
{
    enum Action { Close, Ping, Connected, RequestClose, Block, ReceiveAnswer };
    struct Step {
        std::uint32_t at;
        Action action;
        bool expected;
    };
    struct Case {
        const char* name;
        bool connecting;
        std::int32_t rawMode;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"connect not completed", true, 0, {{10000, Close, false}, {10001, Close, true}}},
        {"connect completed in time", true, 0, {{9000, Connected, true}, {19001, Close, false}, {40000, Close, false}}},
        {"write blocked", false, 0, {{100, Block, true}, {10100, Close, false}, {10101, Close, true}}},
        {"close requested", false, 0, {{100, RequestClose, true}, {20100, Close, false}, {20101, Close, true}}},
        {"close requested again", false, 0,
         {{100, RequestClose, true}, {15000, RequestClose, true}, {20101, Close, false}, {35000, Close, false},
          {35001, Close, true}}},
        {"ping unanswered", false, 0,
         {{180000, Ping, false}, {180001, Ping, true}, {180002, Ping, false}, {190001, Close, false}, {190002, Close, true}}},
        {"ping answered", false, 0,
         {{180001, Ping, true}, {185000, ReceiveAnswer, true}, {195000, Close, false}, {365001, Ping, true}}},
        {"idle", false, 0, {{300000, Close, false}, {300001, Close, true}}},
        {"raw connections send no ping", false, 1, {{180001, Ping, false}, {290000, Close, false}}},
    };
    // Near the end of the tick range, so every limit is also crossed across the wrap.
    for (const std::uint32_t base : {1000u, 0xFFFFF000u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(base));
            TearDown();
            SetUp();
            m_uNow = base;
            if (c.connecting) {
                // Second number 3 marks the connecting socket. Only InitConnecting starts the
                // connect timeout.
                m_clsSock.InitConnecting(&m_nManager, m_clsSetting, CApiSockUni(m_hLocal, 3), &m_nLink, c.rawMode);
            } else {
                Accept(c.rawMode);
            }
            for (const Step& step : c.steps) {
                m_uNow = base + step.at;
                bool result = false;
                switch (step.action) {
                case Close:
                    result = m_clsSock.CloseTest(m_uNow, 10000, 10000, 10000);
                    break;
                case Ping:
                    result = m_clsSock.PingTick(m_uNow, 180000);
                    if (result) {
                        EXPECT_EQ(PeerRead(), WireVector("packet.ping.header"));
                    }
                    break;
                case Connected:
                    result = m_clsSock.SetConnected();
                    break;
                case RequestClose:
                    m_clsSock.RequestClose();
                    result = m_clsSock.IsCloseRequested();
                    break;
                case Block:
                    SendUntilBlocked();
                    result = m_clsSock.GetWriteState() == CApiSock::enSockIoBlocked;
                    break;
                case ReceiveAnswer:
                    PeerWrite(WireVector("packet.pinganswer.header"));
                    m_clsSock.ReadSocket();
                    result = !m_clsSock.IsPingSent();
                    break;
                }
                EXPECT_EQ(result, step.expected) << "at " << step.at;
            }
            // A connect that timed out leaves its own trace line.
            if (c.connecting && !c.steps.empty() && c.steps.back().expected) {
                EXPECT_TRUE(TraceEndsWith("close sock connect timeout\r\n"));
            }
        }
    }
}

// A connection that only receives writes nothing but its pings; they must count as writes, or the idle rule
// would close it after 300 s however busy the peer is.
TEST_F(CApiSockTest, AConnectionThatOnlyReceivesStaysOpenThroughItsPings)
{
    Accept();
    const Bytes app = Packet(0x0102, 1, Filled(20, 1));
    int pings = 0;
    // The peer writes every second, so reads never go idle. Pings come about every 180 s, and five
    // fit in 1000 s. Each ping counts as a write, so the idle rule never fires.
    for (std::uint32_t t = 1000; t <= 1000 + 1000000; t += 1000) {
        m_uNow = t;
        PeerWrite(app);
        ASSERT_TRUE(m_clsSock.ReadSocket());
        CApiSerial out;
        while (m_clsSock.ProcessRead(out) != kWait) {
        }
        if (m_clsSock.PingTick(t, 180000)) {
            ++pings;
            ASSERT_EQ(PeerRead(), WireVector("packet.ping.header"));
            PeerWrite(WireVector("packet.pinganswer.header"));
        }
        ASSERT_FALSE(m_clsSock.CloseTest(t, 10000, 10000, 10000)) << "at " << t;
    }
    EXPECT_EQ(pings, 5);
}

TEST_F(CApiSockTest, ShutsDownOnceTheQueueHasDrained)
{
    struct Case {
        const char* name;
        bool queued;
    };
    const Case cases[] = {{"empty queue", false}, {"queued data", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Accept();
        m_uNow = 2000;
        std::vector<Bytes> sent;
        if (c.queued) {
            sent = SendUntilBlocked();
        }
        m_clsSock.RequestClose();
        EXPECT_TRUE(m_clsSock.IsCloseRequested());
        // With nothing queued, shutdown is done at once. With a queue it waits until the queue has
        // drained.
        EXPECT_EQ(m_clsSock.IsShutdownDone(), !c.queued);
        Bytes got;
        // The pending round retries a queue that has not moved for 5001 ms, one slice each time.
        for (int round = 0; round < 1000 && !m_clsSock.IsShutdownDone(); ++round) {
            const Bytes chunk = PeerRead();
            got.insert(got.end(), chunk.begin(), chunk.end());
            const int pending = m_clsSock.GetPendingSize();
            // 5000 ms after the last write the queue must not move. One millisecond later
            // PendingTick sends one slice.
            m_uNow = m_clsSock.GetLastWriteTick() + 5000;
            m_clsSock.PendingTick(m_uNow);
            EXPECT_EQ(m_clsSock.GetPendingSize(), pending);
            m_uNow += 1;
            m_clsSock.PendingTick(m_uNow);
        }
        EXPECT_TRUE(m_clsSock.IsShutdownDone());
        EXPECT_EQ(m_clsSock.GetPendingSize(), 0);
        const Bytes rest = PeerRead();
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(PeerPackets(got), sent);
        std::uint8_t byte = 0;
        // recv returning 0 shows the peer saw the end of stream after all the data.
        EXPECT_EQ(recv(m_hPeer, &byte, 1, 0), 0);
    }
}

TEST_F(CApiSockTest, ReportsStateChangesOutOfOrder)
{
    AssertCapture asserts;
    Accept();
    EXPECT_EQ(m_clsSock.GetSockHandleState(), CApiSock::enSockStateConnect);
    EXPECT_EQ(m_clsSock.GetLinkObj(), &m_nLink);
    EXPECT_EQ(m_clsSock.GetManager(), &m_nManager);
    EXPECT_TRUE(m_clsSock.GetSockUni() == CApiSockUni(m_hLocal, 7));
    // An accepted socket is already connected, so SetConnected is refused with a trace line but no
    // failed check.
    EXPECT_FALSE(m_clsSock.SetConnected());
    EXPECT_TRUE(TraceEndsWith("CApiSock::SetConnected() state = 12\r\n"));
    EXPECT_TRUE(asserts.conditions.empty());
    // DeleteDue is only valid after MarkDelete, so it returns false and records the state check.
    EXPECT_FALSE(m_clsSock.DeleteDue(m_uNow + 1000000, 10000));
    EXPECT_TRUE(asserts.Saw("m_nSockHandleState == enSockRegDelete"));

    // MarkDelete drops the link and makes SetConnected a reported fault.
    m_clsSock.MarkDelete();
    EXPECT_EQ(m_clsSock.GetSockHandleState(), CApiSock::enSockRegDelete);
    EXPECT_EQ(m_clsSock.GetLinkObj(), nullptr);
    EXPECT_FALSE(m_clsSock.SetConnected());
    EXPECT_TRUE(TraceEndsWith("CApiSock::SetConnected() state = 13\r\n"));
    EXPECT_TRUE(asserts.Saw("m_nSockHandleState == enSockStateConnect"));
    // Marked at m_uNow with a delay of 10000. At m_uNow + 10000 it is not due, and at m_uNow +
    // 10001 it is.
    EXPECT_FALSE(m_clsSock.DeleteDue(m_uNow + 10000, 10000));
    EXPECT_TRUE(m_clsSock.DeleteDue(m_uNow + 10001, 10000));

    // Taking over a new socket while still holding one closes the old.
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    m_clsSock.InitAccepted(&m_nManager, m_clsSetting, CApiSockUni(fds[0], 8), nullptr, 0);
    EXPECT_TRUE(asserts.Saw("m_hSocket < 0"));
    // F_GETFD failing shows the old descriptor was closed when the new one was taken over.
    EXPECT_EQ(fcntl(m_hLocal, F_GETFD), -1);
    EXPECT_EQ(m_clsSock.GetSocket(), fds[0]);
    close(fds[1]);
}

}  // namespace

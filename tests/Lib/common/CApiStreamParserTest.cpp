/*
 * Drives CApiStreamParser, which cuts a byte buffer into whole packets, through framing errors,
 * arbitrary cuts of a stream, raw mode, the ping and echo link filter, peer-naming traces and a
 * maximum too small for a header. Test packets come from CApiSockHead::MakePacket, from stored
 * vectors, or from edited copies resealed so only the intended fault remains. Drain calls Parse
 * repeatedly on one buffer, collecting every result and delivered packet until a result other than
 * enParseOne. The parser is used through a const reference, and bytes not yet consumed stay in the
 * buffer for the next append.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Lib/common/CApiSockHead.h"
#include "Lib/common/CApiStreamParser.h"
#include "Lib/util/Util.h"
#include "tests/Lib/util/AssertCapture.h"
#include "tests/vectors/WireVectors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Largest total packet size the parsers are set up with, header included.
constexpr int kMax = 65536;
constexpr int kWait = CApiStreamParser::enParseWait;
constexpr int kOne = CApiStreamParser::enParseOne;
constexpr int kClose = CApiStreamParser::enParseClose;

Bytes Of(const CApiSerial& serial)
{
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

Bytes Packet(std::uint16_t type, std::int32_t user, const Bytes& payload, bool compress = false)
{
    CApiSerial packet;
    CApiSockHead::MakePacket(packet, type, user, payload.data(), static_cast<int>(payload.size()), compress);
    return Of(packet);
}

Bytes Filled(size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The value wraps at 256, giving a varied but repeatable pattern for each seed.
        bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    }
    return bytes;
}

// A header whose checks match whatever the other fields say, as a peer that lost its framing could send.
Bytes Resealed(Bytes packet)
{
    // Recomputes check A over the edited header and check B from it, then stores B at bytes 2 and
    // 3 and A at 4 and 5, high byte first.
    const std::uint16_t a = CApiSockHead::ComputeCheckA(packet.data());
    const std::uint16_t b = CApiSockHead::CheckBFor(a);
    packet[2] = static_cast<std::uint8_t>(b >> 8);
    packet[3] = static_cast<std::uint8_t>(b);
    packet[4] = static_cast<std::uint8_t>(a >> 8);
    packet[5] = static_cast<std::uint8_t>(a);
    return packet;
}

Bytes WithTotal(Bytes packet, std::uint32_t total)
{
    // The total sits at bytes 12 to 15, big-endian; resealing makes the size check, not the
    // checksum, the thing a parser trips on.
    packet[12] = static_cast<std::uint8_t>(total >> 24);
    packet[13] = static_cast<std::uint8_t>(total >> 16);
    packet[14] = static_cast<std::uint8_t>(total >> 8);
    packet[15] = static_cast<std::uint8_t>(total);
    return Resealed(packet);
}

// A compressed packet over any bytes, with valid checks, so only the inflate can fail.
Bytes CompressedOver(const Bytes& body)
{
    CApiSockHead head;
    head.Build(0x0010, 5, CApiSockHead::enFlagCompressed, body.data(), static_cast<int>(body.size()));
    return Concat({Bytes(head.GetBytes(), head.GetBytes() + 28), body});
}

Bytes Deflated(const Bytes& plain)
{
    std::vector<std::uint8_t> packed;
    EXPECT_TRUE(ApiZip::Deflate(plain.data(), plain.size(), packed));
    return packed;
}

struct Outcome {
    std::vector<int> results;
    std::vector<Bytes> packets;
};

// Parses until the parser stops answering "one packet".
Outcome Drain(const CApiStreamParser& parser, CApiMemItem& buffer, int hPeer = -1)
{
    Outcome outcome;
    CApiSerial out;
    // The step limit ends the loop if a parser kept answering one packet; out is reused, so each
    // delivered packet is copied as it comes.
    for (int step = 0; step < 1000; ++step) {
        const int result = parser.Parse(buffer, out, hPeer);
        outcome.results.push_back(result);
        if (result != kOne) {
            break;
        }
        outcome.packets.push_back(Of(out));
    }
    return outcome;
}

TEST(CApiStreamParser, AnswersEveryFramingCaseOfTheTable)
{
    const Bytes app = Packet(0x0102, 7, WireVector("packet.app-0102-user7.payload"));
    const Bytes empty = Concat({WireVector("packet.app-0001-empty.header")});
    const Bytes compressed = Concat({WireVector("packet.compressed.header"), WireVector("packet.compressed.payload")});
    Bytes badA = app;
    // Flips a bit of check A; badB flips one of check B only, and badData flips the payload byte
    // at offset 30 so only the data check fails.
    badA[5] ^= 0x01;
    Bytes badB = app;
    badB[2] ^= 0x80;
    Bytes badData = app;
    badData[30] ^= 0x01;
    Bytes corruptZlib = WireVector("packet.compressed.payload");
    // Corrupts the stored compressed blob at byte 4; truncatedZlib keeps only its first 8 bytes.
    corruptZlib[4] ^= 0xFF;
    Bytes truncatedZlib = WireVector("packet.compressed.payload");
    truncatedZlib.resize(8);
    // One byte more than enMinInflateCap of zeros, deflated small enough to fit under the 65536
    // maximum, so only the inflate limit can refuse it.
    const Bytes bomb = Deflated(Bytes(CApiStreamParser::enMinInflateCap + 1, 0));
    ASSERT_LT(bomb.size() + 28, static_cast<size_t>(kMax));
    // Far below the absolute cap, so only the bound of 256 times the compressed length refuses these.
    const Bytes zeros100k = CompressedOver(Deflated(Bytes(100000, 0)));
    ASSERT_LT((zeros100k.size() - 28) * 256, 100000u);
    // 7680 zeros deflate to 30 bytes, and 30 × 256 = 7680 is just allowed; 7681 zeros deflate to
    // the same 30 bytes and exceed the bound by one.
    const Bytes atRatio = CompressedOver(Deflated(Bytes(7680, 0)));
    const Bytes overRatio = CompressedOver(Deflated(Bytes(7681, 0)));
    ASSERT_EQ((atRatio.size() - 28) * 256, 7680u) << "the zlib at hand deflates 7680 zero bytes into 30";
    ASSERT_EQ(overRatio.size(), atRatio.size());
    // kMax - 28 payload bytes give a total of exactly 65536; one byte more gives 65537.
    const Bytes atMax = Packet(0x0005, 1, Filled(kMax - 28, 3));
    const Bytes overMax = Packet(0x0005, 1, Filled(kMax - 27, 3));
    // Flag byte 2, resealed so the checks pass; the table expects it delivered as a plain packet.
    Bytes flagTwo = app;
    flagTwo[1] = 2;
    flagTwo = Resealed(flagTwo);

    struct Case {
        const char* name;
        Bytes input;
        std::vector<int> results;
        std::vector<Bytes> packets;
        const char* trace;
    };
    // Totals below 28, including the marker-only header's 0, and totals above kMax all close with
    // the too-big trace. A compressed packet is delivered as its received header followed by the
    // inflated body, here 300 bytes of 0x41.
    const Case cases[] = {
        {"nothing", {}, {kWait}, {}, nullptr},
        {"27 bytes", Bytes(app.begin(), app.begin() + 27), {kWait}, {}, nullptr},
        {"empty packet", empty, {kOne, kWait}, {empty}, nullptr},
        {"bad check A", badA, {kClose}, {}, "Sock head Checksum error\r\n"},
        {"bad check B only", badB, {kClose}, {}, "Sock head Checksum error\r\n"},
        {"marker-only header (total 0)", WireVector("packet.markeronly.header"), {kClose}, {}, "Sock head too big size packet\r\n"},
        {"total 27", WithTotal(empty, 27), {kClose}, {}, "Sock head too big size packet\r\n"},
        {"total 0x80000000", WithTotal(empty, 0x80000000u), {kClose}, {}, "Sock head too big size packet\r\n"},
        {"total 0xFFFFFFFF", WithTotal(empty, 0xFFFFFFFFu), {kClose}, {}, "Sock head too big size packet\r\n"},
        {"total = max", atMax, {kOne, kWait}, {atMax}, nullptr},
        {"total = max + 1", overMax, {kClose}, {}, "Sock head too big size packet\r\n"},
        {"total beyond the bytes", Bytes(atMax.begin(), atMax.end() - 1), {kWait}, {}, nullptr},
        {"bad data check", badData, {kClose}, {}, "Sock head DATA Checksum error\r\n"},
        {"two packets in one read", Concat({app, empty}), {kOne, kOne, kWait}, {app, empty}, nullptr},
        {"compressed", compressed, {kOne, kWait},
         {Concat({WireVector("packet.compressed.header"), Bytes(300, 0x41)})}, nullptr},
        {"corrupt zlib", CompressedOver(corruptZlib), {kClose}, {}, "Sock head UnZip error\r\n"},
        {"truncated zlib", CompressedOver(truncatedZlib), {kClose}, {}, "Sock head UnZip error\r\n"},
        {"compressed and empty", CompressedOver({}), {kClose}, {}, "Sock head UnZip error\r\n"},
        {"bomb", CompressedOver(bomb), {kClose}, {}, "Sock head UnZip error\r\n"},
        {"100,000 zero bytes beyond 256 times", zeros100k, {kClose}, {}, "Sock head UnZip error\r\n"},
        {"exactly 256 times", atRatio, {kOne, kWait}, {Concat({Bytes(atRatio.begin(), atRatio.begin() + 28), Bytes(7680, 0)})}, nullptr},
        {"one byte beyond 256 times", overRatio, {kClose}, {}, "Sock head UnZip error\r\n"},
        {"flag 2 is plain", flagTwo, {kOne, kWait}, {flagTwo}, nullptr},
        {"a packet and a half", Concat({app, Bytes(app.begin(), app.begin() + 10)}), {kOne, kWait}, {app}, nullptr},
    };
    int index = 0;
    for (const auto& c : cases) {
        // A distinct manager name per case, because the trace snapshot still holds earlier cases'
        // lines; the search then finds only this case's trace, or confirms there is none.
        const std::string mgr = "Case" + std::to_string(index++);
        CApiStreamParser parser;
        parser.Init(0, kMax, mgr.c_str());
        CApiMemItem buffer;
        buffer.Append(c.input.data(), static_cast<int>(c.input.size()));
        const Outcome outcome = Drain(parser, buffer);
        EXPECT_EQ(outcome.results, c.results) << c.name;
        EXPECT_EQ(outcome.packets, c.packets) << c.name;
        const std::string trace = ApiTraceSnapshot();
        if (c.trace != nullptr) {
            EXPECT_NE(trace.find(mgr + " " + c.trace), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(trace.find(mgr + " "), std::string::npos) << c.name;
        }
    }
}

TEST(CApiStreamParser, ReassemblesAnyCutOfTheStream)
{
    // Payloads range from empty, through sizes under and over 256 bytes, up to 5000 bytes; odd
    // indices ask for compression, which only takes effect above 256 bytes.
    const std::vector<Bytes> payloads = {{}, {0x01}, Filled(5, 1), Filled(300, 0), Filled(257, 9), Filled(1000, 2),
                                         Filled(3000, 4), Bytes(5000, 0x41), Filled(256, 8)};
    Bytes stream;
    std::vector<Bytes> expected;
    for (size_t i = 0; i < payloads.size(); ++i) {
        const bool compress = i % 2 == 1;
        const Bytes packet = Packet(static_cast<std::uint16_t>(i), static_cast<std::int32_t>(i * 100), payloads[i], compress);
        stream.insert(stream.end(), packet.begin(), packet.end());
        // Each expected delivery keeps its packet's own header but carries the plain payload,
        // since compressed bodies arrive inflated.
        expected.push_back(Concat({Bytes(packet.begin(), packet.begin() + 28), payloads[i]}));
    }

    CApiStreamParser parser;
    parser.Init(0, kMax, "Split");
    // One byte at a time: nothing before the last byte of each packet.
    {
        CApiMemItem buffer;
        std::vector<int> results;
        std::vector<Bytes> packets;
        const Bytes packet = Packet(2, 200, payloads[2]);
        // Payload 2 is 5 bytes, so the packet is 28 + 5 = 33 bytes.
        ASSERT_EQ(packet.size(), 33u);
        for (const std::uint8_t byte : packet) {
            buffer.Append(&byte, 1);
            const Outcome outcome = Drain(parser, buffer);
            results.insert(results.end(), outcome.results.begin(), outcome.results.end());
            packets.insert(packets.end(), outcome.packets.begin(), outcome.packets.end());
        }
        // Appends 1 to 32 each give one wait; the 33rd gives one packet and then a wait, 34
        // results in all.
        std::vector<int> wanted(33, kWait);
        wanted[32] = kOne;
        wanted.push_back(kWait);
        EXPECT_EQ(results, wanted);
        EXPECT_EQ(packets, std::vector<Bytes>{expected[2]});
    }
    // Forty seeds cut the same stream at random sizes, up to 64 bytes a piece for even seeds and
    // up to 4096 for odd ones. Cuts therefore land inside headers, inside bodies and across packet
    // boundaries. The same parser serves every seed, and after the last piece the buffer must be
    // empty.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<size_t> cut(1, seed % 2 == 0 ? 64 : 4096);
        CApiMemItem buffer;
        std::vector<Bytes> packets;
        size_t fed = 0;
        while (fed < stream.size()) {
            const size_t size = std::min(cut(random), stream.size() - fed);
            buffer.Append(stream.data() + fed, static_cast<int>(size));
            fed += size;
            const Outcome outcome = Drain(parser, buffer);
            // Every feed must end in a wait; a close would mean a partial packet was taken for a
            // framing error.
            ASSERT_EQ(outcome.results.back(), kWait) << "seed " << seed;
            packets.insert(packets.end(), outcome.packets.begin(), outcome.packets.end());
        }
        EXPECT_EQ(packets, expected) << "seed " << seed;
        EXPECT_EQ(buffer.GetSize(), 0) << "seed " << seed;
    }
}

TEST(CApiStreamParser, RawModeDeliversEveryByteAsItCame)
{
    CApiStreamParser parser;
    // In raw mode 1 the buffer is handed over whole as one packet without header checks, here a
    // ping header followed by three extra bytes.
    parser.Init(1, kMax, "Raw");
    EXPECT_TRUE(parser.IsRaw());
    const Bytes input = Concat({WireVector("packet.ping.header"), {0xFF, 0x00, 0x01}});
    CApiMemItem buffer;
    buffer.Append(input.data(), static_cast<int>(input.size()));
    const Outcome outcome = Drain(parser, buffer);
    EXPECT_EQ(outcome.results, (std::vector<int>{kOne, kWait}));
    EXPECT_EQ(outcome.packets, std::vector<Bytes>{input});
    EXPECT_EQ(buffer.GetSize(), 0);
}

TEST(CApiStreamParser, LinkFilterAnswersPingAndEchoAndLetsTheRestThrough)
{
    const Bytes big = Filled(300, 5);
    const Bytes small = Filled(10, 6);
    struct Case {
        const char* name;
        int rawMode;
        Bytes wire;
        bool consumed;
        // The answer as its receiver gets it after parsing: header fields and the payload.
        bool answered;
        std::uint16_t answerType;
        std::uint8_t answerFlag;
        Bytes answerPayload;
    };
    // Pings get a ping answer and echoes get an echo answer with the same payload, both with user
    // -1. A ping answer is consumed without reply. Echo answers, application packets and anything
    // on a raw connection pass through. The answer is compressed only where the echo arrived
    // compressed.
    const Case cases[] = {
        {"ping", 0, WireVector("packet.ping.header"), true, true, CApiSockHead::enTypePingAnswer, 0, {}},
        {"ping answer", 0, WireVector("packet.pinganswer.header"), true, false, 0, 0, {}},
        {"echo 300 B compressed", 0, Packet(CApiSockHead::enTypeEcho, 9, big, true), true, true, CApiSockHead::enTypeEchoAnswer, 1, big},
        {"echo 300 B plain", 0, Packet(CApiSockHead::enTypeEcho, 9, big, false), true, true, CApiSockHead::enTypeEchoAnswer, 0, big},
        {"echo 10 B", 0, Packet(CApiSockHead::enTypeEcho, 9, small, true), true, true, CApiSockHead::enTypeEchoAnswer, 0, small},
        {"echo answer", 0, Packet(CApiSockHead::enTypeEchoAnswer, -1, small), false, false, 0, 0, {}},
        {"application", 0, Packet(0x0102, 7, small), false, false, 0, 0, {}},
        {"ping on a raw connection", 1, WireVector("packet.ping.header"), false, false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        CApiStreamParser parser;
        parser.Init(c.rawMode, kMax, "Link");
        CApiMemItem buffer;
        buffer.Append(c.wire.data(), static_cast<int>(c.wire.size()));
        CApiSerial packet;
        // LinkFilter sees the packet as Parse delivered it, so a compressed echo's payload is
        // already inflated.
        ASSERT_EQ(parser.Parse(buffer, packet), kOne) << c.name;
        CApiSerial answer;
        EXPECT_EQ(parser.LinkFilter(packet, answer), c.consumed) << c.name;
        ASSERT_EQ(answer.GetSize() > 0, c.answered) << c.name;
        if (!c.answered) {
            continue;
        }
        const CApiSockHead head(answer.GetData());
        EXPECT_EQ(head.GetType(), c.answerType) << c.name;
        EXPECT_EQ(head.GetUser(), -1) << c.name;
        EXPECT_EQ(head.GetFlag(), c.answerFlag) << c.name;
        // The answer is parsed as its peer would parse it, so its checks, framing and any
        // compression are tested, not just its bytes.
        CApiStreamParser receiver;
        receiver.Init(0, kMax, "Peer");
        CApiMemItem received;
        received.Append(answer.GetData(), answer.GetSize());
        const Outcome outcome = Drain(receiver, received);
        ASSERT_EQ(outcome.results, (std::vector<int>{kOne, kWait})) << c.name;
        EXPECT_EQ(Bytes(outcome.packets[0].begin() + 28, outcome.packets[0].end()), c.answerPayload) << c.name;
    }

    // The one-byte echo of the vectors is answered with the vector answer.
    CApiStreamParser parser;
    parser.Init(0, kMax, "Link");
    CApiMemItem buffer;
    const Bytes echo = Concat({WireVector("packet.echo.header"), WireVector("packet.echo.payload")});
    buffer.Append(echo.data(), static_cast<int>(echo.size()));
    CApiSerial packet;
    CApiSerial answer;
    ASSERT_EQ(parser.Parse(buffer, packet), kOne);
    EXPECT_TRUE(parser.LinkFilter(packet, answer));
    // The answer must match the stored echo-answer vector byte for byte.
    EXPECT_EQ(Of(answer), Concat({WireVector("packet.echoanswer.header"), WireVector("packet.echo.payload")}));
}

// The framing traces name the peer of a real IPv4 connection.
TEST(CApiStreamParser, FramingTracesNameThePeer)
{
    // A real loopback connection: the listener binds port 0, getsockname reads the port the system
    // chose, and the client's local port is the peer port the accepted socket sees.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    sockaddr_in local{};
    length = sizeof local;
    ASSERT_EQ(getsockname(client, reinterpret_cast<sockaddr*>(&local), &length), 0);
    const std::string port = std::to_string(ntohs(local.sin_port));

    CApiStreamParser parser;
    parser.Init(0, kMax, "PeerMgr");
    Bytes bad = WireVector("packet.ping.header");
    // Flips check A so the parse closes with the header checksum trace, which must be followed by
    // the peer's address in CApiIpPort's trace form.
    bad[4] ^= 1;
    CApiMemItem buffer;
    buffer.Append(bad.data(), static_cast<int>(bad.size()));
    CApiSerial out;
    EXPECT_EQ(parser.Parse(buffer, out, accepted), kClose);
    EXPECT_NE(ApiTraceSnapshot().find("PeerMgr Sock head Checksum error\r\n"), std::string::npos);
    EXPECT_NE(ApiTraceSnapshot().find("m_strIP = 127.0.0.1 Port = " + port + "\r\n"), std::string::npos);

    Bytes badData = Packet(1, 1, Filled(8, 1));
    // Flips the first payload byte so only the data check fails; this trace names the peer by its
    // IP only.
    badData[28] ^= 1;
    buffer.Clear();
    buffer.Append(badData.data(), static_cast<int>(badData.size()));
    EXPECT_EQ(parser.Parse(buffer, out, accepted), kClose);
    EXPECT_NE(ApiTraceSnapshot().find("PeerMgr Sock head DATA Checksum error\r\n"), std::string::npos);
    EXPECT_NE(ApiTraceSnapshot().find("IP = 127.0.0.1\r\n"), std::string::npos);
    close(accepted);
    close(client);
    close(listener);
}

TEST(CApiStreamParser, ReportsAMaximumThatCannotHoldAHeader)
{
    AssertCapture asserts;
    CApiStreamParser parser;
    // 27 is one byte less than a header; Init reports it, and a valid ping is still refused with a
    // close.
    parser.Init(0, 27, "Small");
    EXPECT_TRUE(asserts.Saw("nMaxSockPktSize >= kHead"));
    const Bytes& ping = WireVector("packet.ping.header");
    CApiMemItem buffer;
    buffer.Append(ping.data(), static_cast<int>(ping.size()));
    CApiSerial out;
    EXPECT_EQ(parser.Parse(buffer, out), kClose);
}

}  // namespace

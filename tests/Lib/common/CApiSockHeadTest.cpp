/*
 * Checks CApiSockHead, the 28-byte packet header, against stored vectors. It covers byte-exact
 * building by MakePacket and by the reserve-then-finish path, the two header checks and the data
 * check, and the compression threshold with an inflate round trip. It also covers refusal of a
 * packet too short for a header. Concat and Of turn header plus payload, and a CApiSerial, into
 * byte vectors to compare.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Lib/common/CApiSockHead.h"
#include "Lib/util/Util.h"
#include "tests/Lib/util/AssertCapture.h"
#include "tests/vectors/WireVectors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Concat(const Bytes& a, const Bytes& b)
{
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

Bytes Of(const CApiSerial& serial)
{
    return {serial.GetData(), serial.GetData() + serial.GetSize()};
}

TEST(CApiSockHead, BuildsEveryVectorPacketByteForByte)
{
    struct Case {
        const char* name;
        std::uint16_t type;
        std::int32_t user;
        Bytes payload;
    };
    // Both echo vectors share one payload; ping, ping answer and the empty application packet have
    // none.
    const Case cases[] = {
        {"packet.ping", CApiSockHead::enTypePing, -1, {}},
        {"packet.pinganswer", CApiSockHead::enTypePingAnswer, -1, {}},
        {"packet.echo", CApiSockHead::enTypeEcho, -1, WireVector("packet.echo.payload")},
        {"packet.echoanswer", CApiSockHead::enTypeEchoAnswer, -1, WireVector("packet.echo.payload")},
        {"packet.app-0001-empty", 0x0001, -1, {}},
        {"packet.app-0102-user7", 0x0102, 7, WireVector("packet.app-0102-user7.payload")},
    };
    for (const auto& c : cases) {
        const Bytes& header = WireVector(std::string(c.name) + ".header");
        CApiSerial packet;
        ASSERT_TRUE(CApiSockHead::MakePacket(packet, c.type, c.user, c.payload.data(), static_cast<int>(c.payload.size()), false));
        EXPECT_EQ(Of(packet), Concat(header, c.payload)) << c.name;

        // The same packet written the way senders do: reserve, write the body, finish.
        CApiSerial reserved;
        // Leaves the first 28 bytes for FinishPacket to fill once the body's size and data check
        // are known.
        reserved.ReserveHead(CApiSockHead::enHeadSize);
        reserved.WriteRaw(c.payload.data(), static_cast<int>(c.payload.size()));
        ASSERT_TRUE(CApiSockHead::FinishPacket(reserved, c.type, c.user, false));
        EXPECT_EQ(Of(reserved), Of(packet)) << c.name;

        const CApiSockHead head(header.data());
        EXPECT_TRUE(head.IsValid()) << c.name;
        EXPECT_TRUE(head.IsDataValid(c.payload.data(), c.payload.size())) << c.name;
        EXPECT_EQ(head.GetType(), c.type) << c.name;
        EXPECT_EQ(head.GetUser(), c.user) << c.name;
        // The total counts the header, so an empty payload gives 28.
        EXPECT_EQ(head.GetTotalSize(), c.payload.size() + 28) << c.name;
        EXPECT_FALSE(head.IsCompressed()) << c.name;
    }

    // The deflated bytes depend on the zlib build; the header over the fixed blob does not.
    const Bytes& blob = WireVector("packet.compressed.payload");
    CApiSockHead compressed;
    // Built over the stored blob rather than a fresh deflate, so the header vector stays fixed;
    // total 0x29 is 28 header bytes plus the 13-byte blob.
    compressed.Build(0x0010, 5, CApiSockHead::enFlagCompressed, blob.data(), static_cast<int>(blob.size()));
    EXPECT_EQ(Bytes(compressed.GetBytes(), compressed.GetBytes() + 28), WireVector("packet.compressed.header"));
    EXPECT_TRUE(compressed.IsCompressed());
    EXPECT_EQ(compressed.GetTotalSize(), 0x29u);
}

TEST(CApiSockHead, ChecksFollowTheHandWorkedVectors)
{
    const Bytes& markerOnly = WireVector("packet.markeronly.header");
    ASSERT_EQ(markerOnly.size(), 28u);
    Bytes zeroed = markerOnly;
    // Zeroes the check bytes 2 to 5 first; the marker byte 0xFF alone then sums to 0x00FF, and
    // check B is that value XOR 0xF0F0, giving 0xF00F.
    zeroed[2] = zeroed[3] = zeroed[4] = zeroed[5] = 0;
    EXPECT_EQ(CApiSockHead::ComputeCheckA(zeroed.data()), 0x00FF);
    const CApiSockHead head(markerOnly.data());
    EXPECT_EQ(head.GetCheckA(), 0x00FF);
    EXPECT_EQ(head.GetCheckB(), 0xF00F);
    EXPECT_TRUE(head.IsValid());

    struct DataCase {
        const char* vector;
        Bytes payload;
        std::uint32_t check;
    };
    // The bytes 61 62 63 give 0xACAFAECD as a three-byte tail placed high first as 0x61626300, but
    // 0xCDAEAFAC once a fourth zero byte makes them a full word read little-endian as 0x00636261.
    const DataCase data[] = {
        {"packet.datacheck.empty", {}, 0xCDCDCDCD},
        {"packet.datacheck.01", {0x01}, 0xCCCDCDCD},
        {"packet.datacheck.0102", {0x01, 0x02}, 0xCCCFCDCD},
        {"packet.datacheck.010203", {0x01, 0x02, 0x03}, 0xCCCFCECD},
        {"packet.datacheck.01020304", {0x01, 0x02, 0x03, 0x04}, 0xC9CECFCC},
        {"packet.datacheck.0102030405", {0x01, 0x02, 0x03, 0x04, 0x05}, 0xCCCECFCC},
        {"packet.datacheck.616263", {0x61, 0x62, 0x63}, 0xACAFAECD},
        {"packet.datacheck.61626300", {0x61, 0x62, 0x63, 0x00}, 0xCDAEAFAC},
    };
    for (const auto& c : data) {
        EXPECT_EQ(CApiSockHead::ComputeDataCheck(c.payload.data(), c.payload.size()), c.check) << c.vector;
        CApiSockHead built;
        built.Build(1, 0, CApiSockHead::enFlagPlain, c.payload.data(), static_cast<int>(c.payload.size()));
        // Bytes 8 to 11 of the header hold the data check in little-endian order.
        EXPECT_EQ(Bytes(built.GetBytes() + 8, built.GetBytes() + 12), WireVector(c.vector)) << c.vector;
        EXPECT_EQ(built.GetDataCheck(), c.check) << c.vector;
    }
}

TEST(CApiSockHead, CompressesOnlyAbove256BytesAndRoundTrips)
{
    struct Case {
        int size;
        bool compress;
        std::uint8_t flag;
    };
    // 256 bytes stay plain and 257 are compressed when asked; nothing is compressed when compress
    // is false, and an empty payload stays plain.
    const Case cases[] = {{0, true, 0}, {256, true, 0}, {257, true, 1}, {100000, true, 1}, {257, false, 0}};
    for (const auto& c : cases) {
        Bytes payload(static_cast<size_t>(c.size));
        for (size_t i = 0; i < payload.size(); ++i) {
            // A repeating i % 7 pattern deflates well, so a compressed body must come out shorter.
            payload[i] = static_cast<std::uint8_t>(i % 7);
        }
        CApiSerial packet;
        ASSERT_TRUE(CApiSockHead::MakePacket(packet, 0x0203, 11, payload.data(), c.size, c.compress));
        const CApiSockHead head(packet.GetData());
        EXPECT_EQ(head.GetFlag(), c.flag) << c.size;
        EXPECT_TRUE(head.IsValid()) << c.size;
        EXPECT_EQ(head.GetTotalSize(), static_cast<std::uint32_t>(packet.GetSize())) << c.size;
        // The data check covers the body as sent, compressed or not.
        EXPECT_TRUE(head.IsDataValid(packet.GetData() + 28, static_cast<size_t>(packet.GetSize() - 28))) << c.size;
        Bytes body(packet.GetData() + 28, packet.GetData() + packet.GetSize());
        if (c.flag == 1) {
            EXPECT_LT(body.size(), payload.size()) << c.size;
            std::vector<std::uint8_t> plain;
            // Inflate is told the original size as the expected output length.
            ASSERT_TRUE(ApiZip::Inflate(body.data(), body.size(), payload.size(), plain)) << c.size;
            body = plain;
        }
        EXPECT_EQ(body, payload) << c.size;
    }
}

TEST(CApiSockHead, RefusesAPacketWithoutRoomForTheHeader)
{
    AssertCapture asserts;
    CApiSerial tooShort;
    tooShort.WriteInt(1);
    // Four bytes cannot hold a header; FinishPacket reports this through the assertion, returns
    // false and leaves the size unchanged.
    EXPECT_FALSE(CApiSockHead::FinishPacket(tooShort, 1, 1, false));
    EXPECT_TRUE(asserts.Saw("clsPacket.GetSize() >= enHeadSize"));
    EXPECT_EQ(tooShort.GetSize(), 4);
}

}  // namespace

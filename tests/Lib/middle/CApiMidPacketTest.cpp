/*
 * Checks how CApiMidPacket frames its body. Finish writes a header carrying the given type and
 * user in front of whatever Body() holds, and GetPacket returns the whole frame. An empty body
 * must match the peer's ping byte for byte. A written body must read back through CApiSockHead as
 * a plain, valid frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Lib/common/CApiSockHead.h"
#include "Lib/middle/CApiMidPacket.h"

namespace {

std::vector<std::uint8_t> BytesOf(const CApiSerial& clsSerial)
{
    return {clsSerial.GetData(), clsSerial.GetData() + clsSerial.GetSize()};
}

TEST(CApiMidPacket, AnEmptyBodyFramesAsThePeersPing)
{
    CApiMidPacket clsPacket;
    ASSERT_TRUE(clsPacket.Finish(0xFFFE, -1));
    const std::vector<std::uint8_t> vecPing = {0xff, 0x00, 0x47, 0x66, 0xb7, 0x96, 0xff, 0xfe, 0xcd, 0xcd,
                                               0xcd, 0xcd, 0x00, 0x00, 0x00, 0x1c, 0xff, 0xff, 0xff, 0xff,
                                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(BytesOf(clsPacket.GetPacket()), vecPing);
}

TEST(CApiMidPacket, TheHeaderDescribesTheBodyBehindItAndNeverCompresses)
{
    // An int, then a text of nBody - 5 characters and its end: above 256 bytes a compressing sender would deflate.
    for (const int nBody : {5, 300}) {
        CApiMidPacket clsPacket;
        // The body takes nBody bytes: four for the int, nBody - 5 characters, and one end byte.
        // For 300 that is 4 + 295 + 1.
        clsPacket.Body().WriteInt(2).WriteString(std::string(static_cast<size_t>(nBody - 5), 'k').c_str());
        ASSERT_TRUE(clsPacket.Finish(1508, 7));
        const CApiSerial& clsBytes = clsPacket.GetPacket();
        ASSERT_GE(clsBytes.GetSize(), CApiSockHead::enHeadSize);
        const CApiSockHead clsHead(clsBytes.GetData());
        const int nPayload = clsBytes.GetSize() - CApiSockHead::enHeadSize;
        EXPECT_TRUE(clsHead.IsValid());
        EXPECT_EQ(clsHead.GetFlag(), CApiSockHead::enFlagPlain) << nBody;
        EXPECT_EQ(clsHead.GetType(), 1508);
        EXPECT_EQ(clsHead.GetUser(), 7);
        EXPECT_EQ(clsHead.GetTotalSize(), static_cast<std::uint32_t>(clsBytes.GetSize()));
        EXPECT_EQ(nPayload, nBody);
        EXPECT_TRUE(clsHead.IsDataValid(clsBytes.GetData() + CApiSockHead::enHeadSize, nPayload));
        // The int goes out with its lowest byte last, so the fourth byte of the body holds the 2.
        EXPECT_EQ(clsBytes.GetData()[CApiSockHead::enHeadSize + 3], 2) << "the body right behind the header";
    }
}

}  // namespace

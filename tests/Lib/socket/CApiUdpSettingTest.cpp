/*
 * Checks the wire layout of the UDP setting record and the link parameter record. Each record is
 * written through CApiSerial, its bytes are compared with stored vectors or literal bytes, and it
 * is read back. Every read must raise no error and consume exactly the bytes it was given.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Lib/socket/CApiLinkParam.h"
#include "Lib/socket/CApiMcastParam.h"
#include "Lib/socket/CApiUdpSetting.h"
#include "Lib/util/CApiSerial.h"
#include "tests/vectors/WireVectors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the finished buffer out, so the bytes outlive the serializer.
Bytes Written(CApiSerialObj& clsRecord)
{
    CApiSerial clsSerial;
    clsSerial.WriteObj(clsRecord);
    return {clsSerial.GetData(), clsSerial.GetData() + clsSerial.GetSize()};
}

// A leftover count above zero means the reader took fewer bytes than the writer produced.
void ReadInto(const Bytes& vecBytes, CApiSerialObj& clsRecord)
{
    CApiSerial clsSerial;
    clsSerial.SetBuffer(vecBytes.data(), static_cast<int>(vecBytes.size()));
    clsSerial.Rewind();
    clsSerial.ReadObj(clsRecord);
    EXPECT_FALSE(clsSerial.IsError());
    EXPECT_EQ(clsSerial.GetLeft(), 0);
}

TEST(CApiUdpSetting, TravelsInItsOwnFieldOrder)
{
    CApiUdpSetting clsDefaults;
    EXPECT_EQ(Written(clsDefaults), WireVector("record.CApiUdpSetting.default"));

    CApiUdpSetting clsSent;
    clsSent.m_nReadBuffSize = 1;
    clsSent.m_nWriteBuffSize = 2;
    clsSent.m_nReadOvBuffSize = 3;
    clsSent.m_nMaxReadOvCount = 4;
    clsSent.m_nMaxWriteOvCount = 5;
    clsSent.m_bInitialSocketMake = 6;
    clsSent.m_clsMcastParam.m_nMode = 7;
    clsSent.m_clsMcastParam.m_nTimeToLive = 8;
    std::snprintf(clsSent.m_clsMcastParam.m_szGroupIP, sizeof clsSent.m_clsMcastParam.m_szGroupIP, "239.1.2.3");
    clsSent.m_clsMcastParam.m_nPort = 9;
    clsSent.m_nSettingID = 10;
    clsSent.m_nSockProto = 11;
    std::snprintf(clsSent.m_szMgrName, sizeof clsSent.m_szMgrName, "udp");
    const Bytes vecSent = Written(clsSent);
    // Declared before m_bInitialSocketMake, m_nSockProto travels after m_nSettingID.
    EXPECT_EQ(Bytes(vecSent.end() - 12, vecSent.end()), Bytes({0, 0, 0, 10, 0, 0, 0, 11, 'u', 'd', 'p', 0}));

    // Writing the read copy again must reproduce the sent bytes, so a field the reader skips or
    // misplaces shows up as a byte difference. The test expects mode 7 to read as a sender.
    CApiUdpSetting clsRead;
    ReadInto(vecSent, clsRead);
    EXPECT_EQ(Written(clsRead), vecSent);
    EXPECT_TRUE(clsRead.m_clsMcastParam.IsSender());
}

TEST(CApiUdpSetting, TextsTooLongForTheirFieldsReadAsEmpty)
{
    struct Case {
        int nGroupLength;
        int nNameLength;
        bool bGroupKept;
        bool bNameKept;
    };
    // Each case builds a record by hand in wire order: six ints, the multicast mode, time to live,
    // group and port, then the setting ID, protocol and name. The cases put the limits at 23 group
    // characters and 31 name characters, and one character more empties only that field.
    const Case arrCases[] = {{23, 31, true, true}, {24, 31, false, true}, {23, 32, true, false}};
    for (const Case& clsCase : arrCases) {
        CApiSerial clsSerial;
        const std::string strGroup(clsCase.nGroupLength, 'g');
        const std::string strName(clsCase.nNameLength, 'n');
        clsSerial.WriteInt(0).WriteInt(0).WriteInt(0).WriteInt(0).WriteInt(0).WriteInt(0);
        clsSerial.WriteInt(1).WriteInt(16).WriteString(strGroup.c_str()).WriteInt(0);
        clsSerial.WriteInt(-1).WriteInt(0).WriteString(strName.c_str());
        CApiUdpSetting clsRead;
        ReadInto(Bytes(clsSerial.GetData(), clsSerial.GetData() + clsSerial.GetSize()), clsRead);
        EXPECT_EQ(std::string(clsRead.m_clsMcastParam.m_szGroupIP), clsCase.bGroupKept ? strGroup : "")
            << clsCase.nGroupLength;
        EXPECT_EQ(std::string(clsRead.m_szMgrName), clsCase.bNameKept ? strName : "") << clsCase.nNameLength;
        EXPECT_TRUE(clsRead.m_clsMcastParam.IsMember());
    }
}

TEST(CApiLinkParam, IsTheRawModeThenEightReservedBytes)
{
    CApiLinkParam clsParam(1);
    // Integers travel as four big-endian bytes, as the 1 shows, followed by eight zero bytes for
    // the reserved part.
    EXPECT_EQ(Written(clsParam), Bytes({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    CApiLinkParam clsRead;
    ReadInto(Bytes({0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8}), clsRead);
    EXPECT_EQ(clsRead.m_nRawMode, 2);
    // The eight trailing bytes read as one big-endian 64-bit value, so bytes 1 to 8 give
    // 0x0102030405060708.
    EXPECT_EQ(clsRead.m_nReserved, 0x0102030405060708);
}

}  // namespace

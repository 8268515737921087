/*
 * Tests the socket records CApiSockUni, CApiIpPort and CApiTcpSetting: their serialized form
 * against stored vectors, their fixed-size text fields on oversized input, their Trace text and
 * the conversion between CApiIpPort and sockaddr_in. Written and ReadInto each wrap a CApiSerial
 * around one object; ReadInto also demands that the read neither fails nor leaves bytes over.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/common/CApiTcpSetting.h"
#include "Lib/util/Util.h"
#include "tests/vectors/WireVectors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(CApiSerialObj& record)
{
    CApiSerial serial;
    serial.WriteObj(record);
    return {serial.GetData(), serial.GetData() + serial.GetSize()};
}

void ReadInto(const Bytes& bytes, CApiSerialObj& record)
{
    CApiSerial serial;
    serial.SetBuffer(bytes.data(), static_cast<int>(bytes.size()));
    serial.Rewind();
    serial.ReadObj(record);
    EXPECT_FALSE(serial.IsError());
    // Bytes left over would mean the record read fewer fields than the vector holds.
    EXPECT_EQ(serial.GetLeft(), 0);
}

TEST(CApiRecords, WriteTheVectorsAndReadThemBack)
{
    CApiSockUni none;
    // The read-back targets start away from what their vectors hold, with the default setting read
    // into client defaults and the reverse, so a field the reader skips shows as a mismatch.
    CApiSockUni uniBack(5, 6);
    CApiIpPort loopback("127.0.0.1", 80);
    CApiIpPort ipBack("x", 1);
    CApiTcpSetting defaults;
    CApiTcpSetting defaultsBack = CApiTcpSetting::ClientDefaults();
    CApiTcpSetting client = CApiTcpSetting::ClientDefaults();
    CApiTcpSetting clientBack;
    struct Case {
        const char* vector;
        CApiSerialObj* written;
        // Starts out different, so every field must come from the bytes.
        CApiSerialObj* readBack;
    };
    const Case cases[] = {
        {"record.CApiSockUni.none", &none, &uniBack},
        {"record.CApiIpPort.127.0.0.1-80", &loopback, &ipBack},
        {"record.CApiTcpSetting.default", &defaults, &defaultsBack},
        {"record.CApiTcpSetting.client", &client, &clientBack},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written(*c.written), WireVector(c.vector)) << c.vector;
        ReadInto(WireVector(c.vector), *c.readBack);
        // Writing the read object again must give the vector back, which covers the fields the
        // checks below do not look at.
        EXPECT_EQ(Written(*c.readBack), WireVector(c.vector)) << c.vector;
    }
    EXPECT_TRUE(uniBack == none);
    EXPECT_TRUE(uniBack.IsNone());
    EXPECT_STREQ(ipBack.m_strIP, "127.0.0.1");
    EXPECT_EQ(ipBack.m_nPort, 80);
    // Equality needs both the socket number and the unique number to match.
    EXPECT_FALSE(CApiSockUni(3, 7) == CApiSockUni(3, 8));
    EXPECT_FALSE(CApiSockUni(3, 7) == CApiSockUni(4, 7));
    EXPECT_TRUE(CApiSockUni(3, 7) == CApiSockUni(3, 7));
}

TEST(CApiRecords, FixedTextFieldsKeepWhatFitsAndDropWhatDoesNot)
{
    struct Case {
        int ipLength;
        int nameLength;
        bool ipSurvives;
        bool nameSurvives;
    };
    // IP texts up to 23 characters and manager names up to 31 are kept; one character more makes
    // the read field empty.
    const Case cases[] = {{0, 0, true, true}, {23, 31, true, true}, {24, 31, false, true}, {23, 32, true, false}, {40, 40, false, false}};
    for (const auto& c : cases) {
        const std::string ip(static_cast<size_t>(c.ipLength), '1');
        const std::string name(static_cast<size_t>(c.nameLength), 'm');
        CApiSerial serial;
        CApiTcpSetting written;
        serial.WriteObj(written);
        // Built by hand: the field itself cannot hold a text that does not fit.
        serial.Mem().SetSize(serial.GetSize() - 2);
        // The int after the texts shows whether an oversized text is still read to its end;
        // otherwise the later ReadInt would start inside the text.
        serial.WriteString(ip.c_str()).WriteString(name.c_str()).WriteInt(0x5A5A5A5A);
        serial.Rewind();
        CApiTcpSetting read;
        // Non-empty starting contents, so an empty result shows the reader cleared a dropped field
        // instead of leaving it as it was.
        read.m_szIP[0] = 'x';
        read.m_szMgrName[0] = 'y';
        serial.ReadObj(read);
        std::int32_t after = 0;
        serial.ReadInt(after);
        EXPECT_EQ(after, 0x5A5A5A5A) << c.ipLength << "/" << c.nameLength;
        EXPECT_EQ(std::string(read.m_szIP), c.ipSurvives ? ip : "") << c.ipLength;
        EXPECT_EQ(std::string(read.m_szMgrName), c.nameSurvives ? name : "") << c.nameLength;
    }
}

TEST(CApiRecords, TraceOneLineAField)
{
    CApiTcpSetting setting = CApiTcpSetting::ClientDefaults();
    std::snprintf(setting.m_szMgrName, sizeof setting.m_szMgrName, "%s", "ChatMgr");
    CApiString text;
    setting.Trace(&text);
    const std::string traced = text.GetData();
    // rfind from position 0 only matches at the start, so the trace must open with these three
    // lines.
    EXPECT_EQ(traced.rfind("m_nTiCloseInterval = 1000\r\nm_nTiPendInterval = 1000\r\nm_nTiPingInterval = 4000\r\n", 0), 0u);
    EXPECT_NE(traced.find("\r\nm_nMaxFragmemt = 262144\r\n"), std::string::npos);
    EXPECT_NE(traced.find("\r\nm_nSettingID = -1\r\nm_szIP = \r\nm_szMgrName = ChatMgr\r\n"), std::string::npos);
    int lines = 0;
    for (size_t at = traced.find("\r\n"); at != std::string::npos; at = traced.find("\r\n", at + 2)) {
        ++lines;
    }
    // Twenty CRLF-terminated lines, one per field, and nothing after the last CRLF.
    EXPECT_EQ(lines, 20);
    EXPECT_EQ(traced.size(), traced.rfind("\r\n") + 2);

    CApiString ipText;
    CApiIpPort("127.0.0.1", 80).Trace(&ipText);
    EXPECT_STREQ(ipText, "m_strIP = 127.0.0.1 Port = 80\r\n");
    CApiString uniText;
    CApiSockUni(4, 9).Trace(&uniText);
    EXPECT_STREQ(uniText, "m_hSock = 4\r\nm_uSockUnique = 9\r\n");
}

TEST(CApiIpPort, ConvertsToAndFromSocketAddresses)
{
    struct Case {
        const char* ip;
        std::int32_t port;
        bool ok;
        std::uint32_t hostOrderAddress;
    };
    // An empty IP maps to INADDR_ANY; names go through the resolver, so localhost must give
    // 127.0.0.1. Ports outside 0 to 65535 are refused.
    const Case cases[] = {
        {"", 8080, true, INADDR_ANY},
        {"127.0.0.1", 80, true, 0x7F000001},
        {"10.1.2.3", 0xFFFF, true, 0x0A010203},
        {"localhost", 1, true, 0x7F000001},
        // Not a valid host name: the resolver refuses it before any query leaves the machine.
        {"bad host!", 80, false, 0},
        {"127.0.0.1", -1, false, 0},
        {"127.0.0.1", 65536, false, 0},
    };
    for (const auto& c : cases) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // All ones, so the failure checks can see the conversion wrote zero rather than leaving
        // the address alone.
        addr.sin_addr.s_addr = 0xFFFFFFFF;
        EXPECT_EQ(CApiIpPort(c.ip, c.port).ToSockAddr(addr), c.ok) << c.ip << ":" << c.port;
        if (!c.ok) {
            // Nothing a caller could use by mistake, the broadcast address least of all.
            EXPECT_EQ(addr.sin_family, 0) << c.ip;
            EXPECT_EQ(addr.sin_addr.s_addr, 0u) << c.ip;
            continue;
        }
        EXPECT_EQ(addr.sin_family, AF_INET) << c.ip;
        // Port and address are stored in network order; ntohs and ntohl bring them back to
        // compare.
        EXPECT_EQ(ntohs(addr.sin_port), c.port) << c.ip;
        EXPECT_EQ(ntohl(addr.sin_addr.s_addr), c.hostOrderAddress) << c.ip;
        CApiIpPort back;
        back.FromSockAddr(addr);
        EXPECT_EQ(back.m_nPort, c.port) << c.ip;
        // The text is compared only for cases given as dotted numbers; the empty IP and localhost
        // would not come back as the text they were given as.
        if (c.ip[0] != '\0' && std::string(c.ip) != "localhost") {
            EXPECT_STREQ(back.m_strIP, c.ip);
        }
    }
}

}  // namespace

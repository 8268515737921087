/*
 * Tests how CApiTcpEventRelay and CApiUdpEventRelay turn plexer events into a type code and a
 * serialized byte record for a C-style client callback, and how the callback's return and out
 * values come back to the caller. A Capture passed as the user pointer stores the last type and
 * record and can answer through fnAnswer. Expected records are written as spaced hex and turned
 * into bytes by Hex. The last test attaches a TCP manager and a UDP manager to one test plexer and
 * checks that timers, checks, posted items, trace text and the close reach each client.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/common/CApiTcpSetting.h"
#include "Lib/socket/CApiSockManager.h"
#include "Lib/socket/CApiTcpEventRelay.h"
#include "Lib/socket/CApiUdpEventRelay.h"
#include "Lib/socket/CApiUdpManager.h"
#include "Lib/socket/CApiUdpSetting.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"
#include "tests/Lib/socket/support/ManagerTestKit.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes two hex digits per byte and skips spaces between pairs, so "0A BC" gives {0x0A, 0xBC}; a
// space inside a pair is not allowed.
Bytes Hex(const std::string& strHex)
{
    Bytes vecBytes;
    for (size_t i = 0; i < strHex.size();) {
        if (strHex[i] == ' ') {
            ++i;
            continue;
        }
        vecBytes.push_back(static_cast<std::uint8_t>(std::stoi(strHex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return vecBytes;
}

// An item that travels as bytes: the int32 42, then the text "rec".
class RecordItem : public CApiPlexerItem, public CApiSerialObj {
public:
    // The destination is the control the plexer delivers the item to.
    explicit RecordItem(int nDest) : m_nDest(nDest) {}
    int GetDestClient() const override { return m_nDest; }
    void Release() override { delete this; }
    CApiSerialObj* GetRecord() override { return this; }
    // Only the write direction fills the buffer; reading leaves the item unchanged.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override
    {
        if (bWrite) {
            clsSerial.WriteInt(42).WriteString("rec");
        }
    }

private:
    // The destructor is private, so the item can only be freed through Release.
    ~RecordItem() override = default;
    int m_nDest;
};

// What the client's callbacks were given, and what they answer.
struct Capture {
    std::int32_t nType = 0;
    Bytes vecRecord;
    // When empty, the callback answers 0.
    std::function<int(const Bytes&)> fnAnswer;
    // Copied to *pOut on every TCP callback; OnAccept turns it into the returned link.
    std::int64_t nOut = 0;
};

// Stores the type and a copy of the record, writes nOut to pOut, then returns fnAnswer's result or
// 0.
int CaptureTcp(void* pUser, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength, std::int64_t* pOut)
{
    auto& clsCapture = *static_cast<Capture*>(pUser);
    clsCapture.nType = nType;
    clsCapture.vecRecord.assign(pRecord, pRecord + nLength);
    *pOut = clsCapture.nOut;
    return clsCapture.fnAnswer ? clsCapture.fnAnswer(clsCapture.vecRecord) : 0;
}

// The UDP callback has no out parameter, so it reuses the TCP capture and throws the out value
// away.
int CaptureUdp(void* pUser, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength)
{
    std::int64_t nIgnored = 0;
    return CaptureTcp(pUser, nType, pRecord, nLength, &nIgnored);
}

// Skips the record's leading int32 and returns the int64 after it, which the trace cases use as
// the address of the buffer the client writes into.
std::int64_t TraceBufferOf(const Bytes& vecRecord)
{
    CApiSerial clsRecord;
    clsRecord.SetBuffer(vecRecord.data(), static_cast<int>(vecRecord.size()));
    clsRecord.Rewind();
    std::int32_t nCtrl = 0;
    std::int64_t nBuffer = 0;
    clsRecord.ReadInt(nCtrl).ReadInt64(nBuffer);
    return nBuffer;
}

// The byte layouts are the contract with the client, which decodes them on its side of the module boundary.
TEST(CApiEventRelay, WritesEachEventAsItsRecord)
{
    Capture clsCapture;
    CApiTcpEventRelay tcp(&CaptureTcp, &clsCapture);
    CApiUdpEventRelay udp(&CaptureUdp, &clsCapture);
    // A pointer value with distinct bytes, so the records show exactly where the pointer lands and
    // in what byte order.
    void* const pLink = reinterpret_cast<void*>(std::uintptr_t{0x0102030405060708});
    // Released only after every case has run, because the message case passes it to the relay.
    CApiPlexerItem* pRecordItem = new RecordItem(3);
    CApiSerial clsPacket;
    clsPacket.WriteRaw("\xAA\xBB", 2);
    struct Case {
        const char* pName;
        std::function<void()> fnFire;
        std::int32_t nType;
        std::string strHex;
    };
    const Case arrCases[] = {
        {"timer", [&] { tcp.OnTimer(7, 211); }, 1, "00000007 000000D3"},
        {"check", [&] { udp.OnCheck(7); }, 2, "00000007"},
        {"closed", [&] { tcp.OnClosed(7); }, 3, "00000007"},
        {"message record", [&] { tcp.OnMessage(7, pRecordItem); }, 4, "00000000 00000007 0000002A 72656300"},
        {"packet", [&] { tcp.OnPacket(7, pLink, clsPacket); }, 7, "00000007 0102030405060708 00000002 AABB"},
        {"connection closed", [&] { tcp.OnConnClosed(7, pLink); }, 8, "00000007 0102030405060708"},
        {"connected", [&] { tcp.OnConnected(7, pLink); }, 9, "00000007 0102030405060708"},
        {"accept", [&] { tcp.OnAccept(7, reinterpret_cast<void*>(std::uintptr_t{0x10}), "127.0.0.1"); }, 6,
         "00000007 0000000000000010 3132372E302E302E3100"},
        {"datagram", [&] { udp.OnDatagram(7, CApiIpPort("1.2.3.4", 80), CApiSockUni(5, 6), "\xCC", 1); }, 10,
         "00000007 312E322E332E3400 00000050 00000005 00000006 FFFFFFFF 00000001 CC"},
    };
    // Capture is reset for each case, so a case that never reaches the callback shows type 0 and
    // an empty record.
    for (const Case& clsCase : arrCases) {
        clsCapture = Capture();
        clsCase.fnFire();
        EXPECT_EQ(clsCapture.nType, clsCase.nType) << clsCase.pName;
        EXPECT_EQ(clsCapture.vecRecord, Hex(clsCase.strHex)) << clsCase.pName;
    }
    pRecordItem->Release();

    // An item without a record: the relay sends the item's address instead, and OnMessage returns
    // the callback's answer, 77.
    std::atomic<int> nReleases{0};
    auto* pAddressItem = new PlexerItem(3, nReleases);
    clsCapture = Capture();
    clsCapture.fnAnswer = [](const Bytes&) { return 77; };
    EXPECT_EQ(tcp.OnMessage(7, pAddressItem), 77);
    CApiSerial clsExpected;
    // Built with CApiSerial rather than hex, because the item's address changes from run to run.
    clsExpected.WriteInt(1).WriteInt(7).WriteInt64(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(
        static_cast<CApiPlexerItem*>(pAddressItem))));
    EXPECT_EQ(clsCapture.vecRecord, Bytes(clsExpected.GetData(), clsExpected.GetData() + clsExpected.GetSize()));
    pAddressItem->Release();

    clsCapture = Capture();
    clsCapture.nOut = 0x5E1;
    // OnAccept returns the callback's out value as the link pointer.
    EXPECT_EQ(tcp.OnAccept(7, nullptr, "x"), reinterpret_cast<void*>(std::uintptr_t{0x5E1})) << "the link kept";
}

// The record carries the address of a buffer. The relay appends the client's text to the trace
// only when the callback returns non-zero. A buffer filled to the end with no terminator adds
// enTraceBufSize - 1 characters, so the relay never reads past the buffer.
TEST(CApiEventRelay, AppendsTheClientsTraceTextOnlyWhenItSaysSo)
{
    Capture clsCapture;
    CApiTcpEventRelay tcp(&CaptureTcp, &clsCapture);
    struct Case {
        const char* pName;
        std::function<int(char* pBuffer)> fnWrite;
        std::string strAppended;
    };
    const Case arrCases[] = {
        {"text", [](char* pBuffer) { std::strcpy(pBuffer, "mine\r\n"); return 1; }, "mine\r\n"},
        {"declined", [](char* pBuffer) { std::strcpy(pBuffer, "mine\r\n"); return 0; }, ""},
        {"fills the buffer to its end",
         [](char* pBuffer) {
             std::memset(pBuffer, 'x', CApiEventRelay::enTraceBufSize);
             return 1;
         },
         std::string(CApiEventRelay::enTraceBufSize - 1, 'x')},
    };
    for (const Case& clsCase : arrCases) {
        clsCapture = Capture();
        // Writes into the buffer whose address comes from the record.
        clsCapture.fnAnswer = [&](const Bytes& vecRecord) {
            EXPECT_EQ(vecRecord.size(), 16u);
            return clsCase.fnWrite(reinterpret_cast<char*>(static_cast<std::uintptr_t>(TraceBufferOf(vecRecord))));
        };
        CApiString strText("before ");
        tcp.OnTrace(7, &strText);
        EXPECT_EQ(clsCapture.nType, CApiEventRelay::enEventTrace) << clsCase.pName;
        EXPECT_EQ(std::string(strText.View()), "before " + clsCase.strAppended) << clsCase.pName;
    }
}

// With null callbacks, each relay asserts on its handle and answers null or 0. Both asserts appear
// in call order, TCP first.
TEST(CApiEventRelay, ARelayWithoutACallbackIsReportedAndAnswersNothing)
{
    AssertCapture asserts;
    CApiTcpEventRelay tcp(nullptr, nullptr);
    CApiUdpEventRelay udp(nullptr, nullptr);
    EXPECT_EQ(tcp.OnAccept(1, nullptr, "127.0.0.1"), nullptr);
    EXPECT_EQ(udp.OnTimer(1, 5), 0);
    EXPECT_EQ(asserts.conditions, (std::vector<std::string>{"m_hTcpEvent != NULL", "m_hUdpEvent != NULL"}));
}

// The plexer's own events reach both kinds of control and their clients in the same shapes.
TEST(CApiEventRelay, BothControlsForwardTheirPlexersEvents)
{
    ManagerRig rig;
    ManagerClient tcpClient;
    ManagerClient udpClient;
    CApiSockManager tcp(tcpClient.Tcp());
    CApiUdpManager udp(udpClient.Udp());
    CApiTcpSetting clsTcpSetting;
    CApiUdpSetting clsUdpSetting;
    // Control numbers 5 and 8 tell the two managers' events apart in each client.
    ASSERT_TRUE(tcp.Attach(5, &rig.plexer, -1, &clsTcpSetting));
    ASSERT_TRUE(udp.Attach(8, &rig.plexer, -1, &clsUdpSetting));
    EXPECT_EQ(tcp.GetPlexerKind(), 100);
    EXPECT_EQ(udp.GetPlexerKind(), 100);

    // User timers 211 and 212. The 5500 advance lets each fire at least once, and the loop below
    // checks that no timer event with a different value reaches the TCP client.
    EXPECT_EQ(rig.plexer.SetTimer(5, 211, 100), 1);
    EXPECT_EQ(rig.plexer.SetTimer(8, 212, 100), 1);
    rig.Advance(5500);
    for (const ManagerEvent& clsEvent : tcpClient.events) {
        EXPECT_TRUE(clsEvent.nType != CApiEventRelay::enEventTimer || clsEvent.nValue == 211)
            << "timers 10, 11 and 12 are the manager's own rounds";
    }
    EXPECT_GE(tcpClient.Count(CApiEventRelay::enEventTimer), 1);
    EXPECT_EQ(tcpClient.Last(CApiEventRelay::enEventTimer)->nCtrl, 5);
    EXPECT_EQ(udpClient.Last(CApiEventRelay::enEventTimer)->nValue, 212);
    EXPECT_EQ(udpClient.Last(CApiEventRelay::enEventTimer)->nCtrl, 8);
    EXPECT_EQ(tcpClient.Count(CApiEventRelay::enEventCheck), 1);
    EXPECT_EQ(udpClient.Count(CApiEventRelay::enEventCheck), 1);
    EXPECT_EQ(udpClient.Last(CApiEventRelay::enEventCheck)->nCtrl, 8);

    std::atomic<int> nReleases{0};
    auto* pAddressItem = new PlexerItem(5, nReleases);
    const auto nAddress =
        static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(static_cast<CApiPlexerItem*>(pAddressItem)));
    // The address item goes to control 5 and the record item to control 8. The TCP client gets an
    // address message whose handle is the item's address, and the UDP client gets the record's
    // bytes.
    ASSERT_EQ(rig.plexer.PostItem(pAddressItem), 1);
    ASSERT_EQ(rig.plexer.PostItem(new RecordItem(8)), 1);
    ASSERT_TRUE(rig.RunUntil([&] {
        return tcpClient.Count(CApiEventRelay::enEventMessage) == 1 && udpClient.Count(CApiEventRelay::enEventMessage) == 1;
    }));
    EXPECT_EQ(tcpClient.Last(CApiEventRelay::enEventMessage)->nValue, CApiEventRelay::enMessAddress);
    EXPECT_EQ(tcpClient.Last(CApiEventRelay::enEventMessage)->nHandle, nAddress);
    EXPECT_EQ(udpClient.Last(CApiEventRelay::enEventMessage)->nValue, CApiEventRelay::enMessRecord);
    EXPECT_EQ(udpClient.Last(CApiEventRelay::enEventMessage)->vecData, Hex("0000002A 72656300"));

    for (ManagerClient* pClient : {&tcpClient, &udpClient}) {
        const std::string strLine = pClient == &tcpClient ? "tcp client\r\n" : "udp client\r\n";
        // Each client answers trace events by copying its line into the buffer whose address
        // arrives as the handle. Returning 1 keeps the text; any other event gets 0.
        pClient->fnAnswer = [strLine](const ManagerEvent& clsEvent) -> std::int64_t {
            if (clsEvent.nType != CApiEventRelay::enEventTrace) {
                return 0;
            }
            std::strcpy(reinterpret_cast<char*>(static_cast<std::uintptr_t>(clsEvent.nHandle)), strLine.c_str());
            return 1;
        };
    }
    CApiString strTrace;
    rig.plexer.Trace(&strTrace);
    const std::string strText(strTrace.View());
    // Each client's line comes just before its manager's BEGIN block, so the client's text is
    // written first.
    EXPECT_NE(strText.find("tcp client\r\nBEGIN CApiSockManager 0\r\nm_nSockMgrID = 5\r\n"), std::string::npos);
    EXPECT_NE(strText.find("udp client\r\nBEGIN CApiUdpManager 1\r\n"), std::string::npos);

    // Stop sends each client a close event as its last event.
    ASSERT_TRUE(rig.plexer.Stop());
    EXPECT_EQ(tcpClient.Count(CApiEventRelay::enEventClosed), 1);
    EXPECT_EQ(udpClient.Count(CApiEventRelay::enEventClosed), 1);
    EXPECT_EQ(tcpClient.events.back().nType, CApiEventRelay::enEventClosed);
    EXPECT_EQ(udpClient.events.back().nType, CApiEventRelay::enEventClosed);
}

}  // namespace

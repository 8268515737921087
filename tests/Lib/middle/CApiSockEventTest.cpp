/*
 * Checks that the TCP and UDP event relays and the OnModuleEvent decoders of CApiTcpSockEvent and
 * CApiUdpSockEvent agree with each other. Each relay call is written into a record and handed to
 * the static decoder, and it must arrive as exactly one virtual call with the same arguments and
 * the same answer. Recorder implements both event interfaces and logs every call as one line of
 * text, so each row compares one log line and the relay's answer. Two more tests build records by
 * hand and feed them straight to the decoders, to cover the trace out-buffer and the records the
 * decoders refuse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/middle/CApiMidMessItem.h"
#include "Lib/middle/CApiMidUdpSource.h"
#include "Lib/middle/CApiTcpSockEvent.h"
#include "Lib/middle/CApiUdpSockEvent.h"
#include "Lib/socket/CApiPlexerItem.h"
#include "Lib/socket/CApiTcpEventRelay.h"
#include "Lib/socket/CApiUdpEventRelay.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"
#include "tests/Lib/middle/FakeModule.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

// Reads every byte still left in clsData and returns them as lowercase hex through Put; the bytes
// are consumed, so a second call on the same serial yields an empty string.
std::string Rest(CApiSerial& clsData)
{
    std::vector<std::uint8_t> vecData(static_cast<size_t>(clsData.GetLeft()));
    clsData.ReadRaw(vecData.data(), static_cast<int>(vecData.size()));
    std::ostringstream os;
    Put(os, Bytes{vecData.data(), static_cast<std::int32_t>(vecData.size())});
    return os.str();
}

// Writes every call down; answers 5 to a timer and 6 to a message, keeps accepted connections with pAcceptLink
// and traces strTrace.
class Recorder : public CApiTcpSockEvent, public CApiUdpSockEvent {
public:
    // The answer 5 differs from OnMessage's 6, so a row can tell which decoded call produced the
    // number the relay passes back.
    int OnTimer(int nCtrlID, int nTimerID) override
    {
        Log("OnTimer(" + std::to_string(nCtrlID) + "," + std::to_string(nTimerID) + ")");
        return 5;
    }
    void OnCheck(int nCtrlID) override { Log("OnCheck(" + std::to_string(nCtrlID) + ")"); }
    void OnClose(int nCtrlID) override { Log("OnClose(" + std::to_string(nCtrlID) + ")"); }
    // A null pMess is logged as "-", and hLocalItem is logged through NameOf, so it reads "null"
    // when the decoder passes none.
    int OnMessage(int nCtrlID, CApiMidMessItem* pMess, void* hLocalItem) override
    {
        Log("OnMessage(" + std::to_string(nCtrlID) + "," + (pMess != nullptr ? Describe(*pMess) : "-") + "," +
            NameOf(hLocalItem) + ")");
        return 6;
    }
    // Appends strTrace to the string the decoder supplies; when no string arrives, only the log
    // shows the call, as "none".
    void OnTrace(int nCtrlID, CApiString* pStr) override
    {
        Log("OnTrace(" + std::to_string(nCtrlID) + "," + (pStr != nullptr ? "text" : "none") + ")");
        if (pStr != nullptr) {
            *pStr += strTrace.c_str();
        }
    }
    // Hands back pAcceptLink, which the relay answers with: the rows see "null" by default and
    // "link" once a row sets kLink.
    void OnAccept(int nCtrlID, void* hConn, void** ppLink, const char* pPeerIp) override
    {
        Log("OnAccept(" + std::to_string(nCtrlID) + "," + NameOf(hConn) + "," + pPeerIp + ")");
        *ppLink = pAcceptLink;
    }
    void OnPacket(int nCtrlID, void* pLink, CApiSerial& clsPacket) override
    {
        Log("OnPacket(" + std::to_string(nCtrlID) + "," + NameOf(pLink) + "," + Rest(clsPacket) + ")");
    }
    void OnSockClose(int nCtrlID, void* pLink) override
    {
        Log("OnSockClose(" + std::to_string(nCtrlID) + "," + NameOf(pLink) + ")");
    }
    void OnConnect(int nCtrlID, void* pLink) override
    {
        Log("OnConnect(" + std::to_string(nCtrlID) + "," + NameOf(pLink) + ")");
    }
    void OnDatagram(int nCtrlID, CApiMidUdpSource& clsFrom, CApiSerial& clsData) override
    {
        // Logged as "ip:port hSock/unique reserved,data-hex", so one line checks every field of
        // the decoded source.
        Log("OnDatagram(" + std::to_string(nCtrlID) + "," + clsFrom.m_clsAddr.m_strIP.GetData() + ":" +
            std::to_string(clsFrom.m_clsAddr.m_nPort) + " " + std::to_string(clsFrom.m_clsSock.m_hSock) + "/" +
            std::to_string(clsFrom.m_clsSock.m_uSockUnique) + " " + std::to_string(clsFrom.m_nReserved) + "," +
            Rest(clsData) + ")");
    }

    void Log(const std::string& strCall) { log.push_back(strCall); }

    // One entry per decoded call, in arrival order; each row expects exactly one.
    std::vector<std::string> log;
    void* pAcceptLink = nullptr;
    std::string strTrace;
};

// An application message as the module's items write it: destination, source, message id, data as a block.
class MessRecord : public CApiSerialObj {
public:
    // Only writing does anything. The ints are destination 1/0, source 2/5 and message id 1600,
    // followed by the block length 2 and the bytes "hi", which Describe shows as "1/0 2/5 1600
    // 6869".
    void Serialize(bool bWrite, CApiSerial& clsSerial) override
    {
        if (bWrite) {
            clsSerial.WriteInt(1).WriteInt(0).WriteInt(2).WriteInt(5).WriteInt(1600).WriteInt(2).WriteRaw("hi", 2);
        }
    }
};

// An item posted to a control: with the record the relay writes in its place, or without one (an item that only
// has a meaning inside the module).
class Item : public CApiPlexerItem {
public:
    // The item does not own the record, so stack and static records both work.
    explicit Item(CApiSerialObj* pRecord) : m_pRecord(pRecord) {}
    ~Item() override = default;

    int GetDestClient() const override { return 10; }
    // Release does nothing, so stack and static items stay valid whatever the relay does with
    // them.
    void Release() override {}
    CApiSerialObj* GetRecord() override { return m_pRecord; }

private:
    CApiSerialObj* m_pRecord;
};

// One relay event: the log line it must produce, an action that returns the relay's answer as text
// (empty when the call answers nothing), and the answer expected.
struct RelayRow {
    const char* pExpectedCall;
    std::function<std::string(CApiTcpEventRelay&, CApiUdpEventRelay&, Recorder&)> fnEvent;
    const char* pExpectedAnswer;
};

// Each row gets a fresh Recorder and fresh relays, so the log, pAcceptLink and strTrace cannot
// carry over from one row to the next.
TEST(CApiSockEvent, DecodeEveryEventTheRelaysWriteIntoTheirCalls)
{
    const RelayRow aRows[] = {
        {"OnTimer(10,211)", [](auto& tcp, auto&, auto&) { return std::to_string(tcp.OnTimer(10, 211)); }, "5"},
        {"OnCheck(10)",
         [](auto& tcp, auto&, auto&) {
             tcp.OnCheck(10);
             return std::string();
         },
         ""},
        {"OnClose(10)",
         [](auto& tcp, auto&, auto&) {
             // The relay's method names differ from the events they become: OnClosed arrives as
             // OnClose, OnConnClosed as OnSockClose and OnConnected as OnConnect.
             tcp.OnClosed(10);
             return std::string();
         },
         ""},
        {"OnMessage(10,1/0 2/5 1600 6869,null)",
         [](auto& tcp, auto&, auto&) {
             // With a record, the decoded call gets the message, described as "1/0 2/5 1600 6869",
             // and no local item.
             MessRecord clsRecord;
             Item clsItem(&clsRecord);
             return std::to_string(tcp.OnMessage(10, &clsItem));
         },
         "6"},
        {"OnMessage(10,-,local item)",
         [](auto& tcp, auto&, auto&) {
             // Without a record, the decoded call gets no message and the item itself as its local
             // item. The item is static because SetName entries last for the whole program, and a
             // stack address could later be reused by another object that would inherit the name.
             static Item s_clsItem(nullptr);
             SetName(&s_clsItem, "local item");
             return std::to_string(tcp.OnMessage(10, &s_clsItem));
         },
         "6"},
        {"OnTrace(10,text)",
         [](auto& tcp, auto&, auto& rec) {
             rec.strTrace = "BEGIN link 10\r\n";
             CApiString strText("before ");
             // The trace is appended after the text already in the string, giving "before BEGIN
             // link 10\r\n".
             tcp.OnTrace(10, &strText);
             return std::string(strText.GetData());
         },
         "before BEGIN link 10\r\n"},
        {"OnAccept(10,conn,10.0.0.7)",
         [](auto& tcp, auto&, auto&) { return NameOf(tcp.OnAccept(10, kConn, "10.0.0.7")); }, "null"},
        {"OnAccept(10,conn,10.0.0.7)",
         [](auto& tcp, auto&, auto& rec) {
             // With a link set, the relay's answer is kLink, which NameOf shows as "link".
             rec.pAcceptLink = kLink;
             return NameOf(tcp.OnAccept(10, kConn, "10.0.0.7"));
         },
         "link"},
        {"OnPacket(10,link,ff00616263)",
         [](auto& tcp, auto&, auto&) {
             CApiSerial clsPacket;
             // The literal is split because "\xff\x00abc" would be read as a single hex escape
             // running on into "abc". Split, it gives five bytes, ff 00 61 62 63, and the embedded
             // zero must survive the relay.
             clsPacket.WriteRaw("\xff\x00" "abc", 5);
             tcp.OnPacket(10, kLink, clsPacket);
             return std::string();
         },
         ""},
        {"OnSockClose(10,link)",
         [](auto& tcp, auto&, auto&) {
             tcp.OnConnClosed(10, kLink);
             return std::string();
         },
         ""},
        {"OnConnect(10,link)",
         [](auto& tcp, auto&, auto&) {
             tcp.OnConnected(10, kLink);
             return std::string();
         },
         ""},
        {"OnTimer(12,300)", [](auto&, auto& udp, auto&) { return std::to_string(udp.OnTimer(12, 300)); }, "5"},
        {"OnMessage(12,1/0 2/5 1600 6869,null)",
         [](auto&, auto& udp, auto&) {
             MessRecord clsRecord;
             Item clsItem(&clsRecord);
             return std::to_string(udp.OnMessage(12, &clsItem));
         },
         "6"},
        {"OnDatagram(12,10.0.0.9:5000 7/3 -1,6467)",
         [](auto&, auto& udp, auto&) {
             // Arrives as 7/3 for the socket, -1 in m_nReserved, and 6467 for "dg".
             udp.OnDatagram(12, CApiIpPort("10.0.0.9", 5000), CApiSockUni(7, 3), "dg", 2);
             return std::string();
         },
         ""},
    };
    for (const RelayRow& row : aRows) {
        Recorder clsRecorder;
        // Each relay is given a decoder and the recorder as its target; the cast picks the
        // matching base, because Recorder derives from both interfaces.
        CApiTcpEventRelay clsTcp(&CApiTcpSockEvent::OnModuleEvent, static_cast<CApiTcpSockEvent*>(&clsRecorder));
        CApiUdpEventRelay clsUdp(&CApiUdpSockEvent::OnModuleEvent, static_cast<CApiUdpSockEvent*>(&clsRecorder));
        EXPECT_EQ(row.fnEvent(clsTcp, clsUdp, clsRecorder), row.pExpectedAnswer) << row.pExpectedCall;
        EXPECT_EQ(clsRecorder.log, std::vector<std::string>{row.pExpectedCall});
    }
}

// A trace record as the relay writes it, with a buffer of the test's own (8 bytes, pre-filled) or none.
struct TraceRow {
    const char* pText;
    bool bBuffer;
    int nExpected;
    const char* pExpectedBuffer;
};

TEST(CApiSockEvent, CopiesATraceIntoTheModulesBufferOnlyWhenItFitsWithItsEnd)
{
    const TraceRow aRows[] = {
        {"1234567", true, 1, "1234567"},
        {"", true, 1, ""},
        {"12345678", true, 0, "xxxxxxx"},
        {"1234567", false, 1, "xxxxxxx"},
    };
    for (const TraceRow& row : aRows) {
        Recorder clsRecorder;
        clsRecorder.strTrace = row.pText;
        char acBuffer[8];
        // Seven 'x' bytes and a terminator, so an untouched buffer reads "xxxxxxx".
        std::memset(acBuffer, 'x', 7);
        acBuffer[7] = '\0';
        CApiSerial clsRecord;
        // The record is the control id, the buffer address as a 64-bit value (0 for no buffer),
        // and the buffer size 8.
        clsRecord.WriteInt(10).WriteInt64(row.bBuffer ? reinterpret_cast<std::intptr_t>(acBuffer) : 0).WriteInt(8);
        std::int64_t nOut = 0;
        // The answer is 1 when the text and its terminator fit: "1234567" needs 7+1=8 bytes and
        // fits, "12345678" needs 9, so it answers 0 and leaves the buffer untouched, and "" fits.
        // With no buffer, OnTrace gets a null string and the answer is still 1.
        const int nAnswer = CApiTcpSockEvent::OnModuleEvent(static_cast<CApiTcpSockEvent*>(&clsRecorder),
                                                            CApiEventRelay::enEventTrace, clsRecord.GetData(),
                                                            clsRecord.GetSize(), &nOut);
        EXPECT_EQ(nAnswer, row.nExpected) << row.pText;
        EXPECT_STREQ(acBuffer, row.pExpectedBuffer) << row.pText;
        EXPECT_EQ(clsRecorder.log, std::vector<std::string>{row.bBuffer ? "OnTrace(10,text)" : "OnTrace(10,none)"});
    }
}

struct RefusedRow {
    const char* pWhat;
    bool bUdp;
    int nType;
    std::function<void(CApiSerial&)> fnRecord;
};

TEST(CApiSockEvent, AnswerZeroToUnknownTypesAndRecordsCutShortWithoutCallingAnything)
{
    // Each record is either a type this decoder does not handle or a known type whose fields stop
    // short or run past the end.
    const RefusedRow aRows[] = {
        {"type 0", false, 0, [](CApiSerial& r) { r.WriteInt(10); }},
        {"a datagram on TCP", false, CApiEventRelay::enEventDatagram, [](CApiSerial& r) { r.WriteInt(10); }},
        {"type 11", false, 11, [](CApiSerial& r) { r.WriteInt(10).WriteInt(1); }},
        {"an accept on UDP", true, CApiEventRelay::enEventAccept,
         [](CApiSerial& r) { r.WriteInt(12).WriteInt64(0x1700).WriteString("10.0.0.7"); }},
        {"a timer without its id", false, CApiEventRelay::enEventTimer, [](CApiSerial& r) { r.WriteInt(10); }},
        {"a message of another form", false, CApiEventRelay::enEventMessage,
         [](CApiSerial& r) { r.WriteInt(2).WriteInt(10).WriteInt64(0x1700); }},
        {"an accept without its address", false, CApiEventRelay::enEventAccept,
         [](CApiSerial& r) { r.WriteInt(10).WriteInt64(0x1700).WriteRaw("10.0", 4); }},
        {"a packet longer than its record", false, CApiEventRelay::enEventPacket,
         [](CApiSerial& r) { r.WriteInt(10).WriteInt64(0x1800).WriteInt(9).WriteRaw("abc", 3); }},
        {"a datagram without its data", true, CApiEventRelay::enEventDatagram,
         [](CApiSerial& r) { r.WriteInt(12).WriteString("10.0.0.9").WriteInt(5000).WriteInt(7).WriteInt(3); }},
    };
    // Collects any assertion reports the refused records raise, across every row.
    AssertCapture clsReports;
    for (const RefusedRow& row : aRows) {
        Recorder clsRecorder;
        // Non-null, so that a wrongly decoded accept would have a real link to answer with.
        clsRecorder.pAcceptLink = kLink;
        CApiSerial clsRecord;
        row.fnRecord(clsRecord);
        std::int64_t nOut = 0;
        // The UDP decoder takes no out-value, so only the TCP path can touch nOut.
        const int nAnswer =
            row.bUdp ? CApiUdpSockEvent::OnModuleEvent(static_cast<CApiUdpSockEvent*>(&clsRecorder), row.nType,
                                                       clsRecord.GetData(), clsRecord.GetSize())
                     : CApiTcpSockEvent::OnModuleEvent(static_cast<CApiTcpSockEvent*>(&clsRecorder), row.nType,
                                                       clsRecord.GetData(), clsRecord.GetSize(), &nOut);
        EXPECT_EQ(nAnswer, 0) << row.pWhat;
        // A refused record must leave the out-value at zero as well as answer 0 and call nothing.
        EXPECT_EQ(nOut, 0) << row.pWhat;
        EXPECT_TRUE(clsRecorder.log.empty()) << row.pWhat;
    }
}

}  // namespace

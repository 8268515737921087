/*
 * Tests the C++ wrappers of the middle layer against FakeModule, which records each module call as
 * text, answers with a set value and names the handles it hands out. The Forward table runs each
 * wrapper on a fresh Rig and compares the single recorded call and its result. The other tests
 * cover text, number, list and registration outputs, a setup wrapper with no handle, and the life
 * of CApiMidInst. That covers creation and deletion, posted calls, and the messages, plexer starts
 * and control events the module delivers back through the callbacks it was given.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Lib/common/CApiSockUni.h"
#include "Lib/middle/CApiMidInst.h"
#include "Lib/middle/CApiMidMessItem.h"
#include "Lib/middle/CApiMidUdpSource.h"
#include "Lib/middle/CApiTcpSockEvent.h"
#include "Lib/middle/CApiUdpSockEvent.h"
#include "Lib/socket/CApiEventRelay.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"
#include "Lib/util/CApiStringArray.h"
#include "tests/Lib/middle/FakeModule.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

// Records which instance hooks the module's callbacks reach, so tests can compare their order and
// arguments.
class TestInst : public CApiMidInst {
public:
    void OnPlexerStarted(int nPlexerID) override
    {
        log.push_back("OnPlexerStarted(" + std::to_string(nPlexerID) + ")");
    }
    void OnMessage(int nPlexerID, CApiMidMessItem& clsMess) override
    {
        log.push_back("OnMessage(" + std::to_string(nPlexerID) + "," + Describe(clsMess) + ")");
    }

    std::vector<std::string> log;
};

// A record of one int, standing for the settings and parameters the wrappers serialize.
class IntRecord : public CApiSerialObj {
public:
    void Serialize(bool bWrite, CApiSerial& clsSerial) override
    {
        // Only writing puts anything out; the 42 shows up as 0000002a in the expected calls that
        // serialize this record.
        if (bWrite) {
            clsSerial.WriteInt(42);
        }
    }
};

// Turns a wrapper's int result into the text the Forward rows expect, so int and pointer results
// compare the same way.
std::string Result(int nResult)
{
    return std::to_string(nResult);
}

// A pointer result is given by the name NameOf gives that handle, such as conn.
std::string Result(const void* p)
{
    return NameOf(p);
}

// The handle a wrapper the proxy instance made holds.
template <typename Wrapper>
std::string HandleOf(Wrapper* pWrapper)
{
    // A wrapper the proxy did not make comes back null and is reported as null rather than
    // dereferenced.
    return pWrapper != nullptr ? NameOf(pWrapper->GetHandle()) : "null";
}

// The fake module with a main instance, one plexer and one control of each kind made (the calls that made them
// are forgotten), and the arguments the operations take.
struct Rig {
    // Builds the objects any Forward row may need, then clears the recorded calls, so each row's
    // check sees only the call it made itself.
    Rig()
    {
        // The casts pass each event object as the type AddTcpSockEvent and AddUdpSockEvent
        // receive, so the recorded calls show tcpevents and udpevents.
        SetName(static_cast<CApiTcpSockEvent*>(&tcpEvents), "tcpevents");
        SetName(static_cast<CApiUdpSockEvent*>(&udpEvents), "udpevents");
        plexer = proxy.AddOneProxyInst(1, 0);
        tcp = proxy.AddTcpSockEvent(1, 10, &tcpEvents, 0, 1);
        udp = proxy.AddUdpSockEvent(1, 12, &udpEvents, 0, 2, 0);
        fake.calls.clear();
        // Two raw bytes that every send and post row passes as its data.
        data.WriteRaw("hi", 2);
    }

    // Members are built in declaration order, so the fake exists before inst creates its main
    // instance through it and is destroyed after inst deletes it. The setup and proxy references
    // are bound only after inst is built.
    FakeModule fake;
    CApiTcpSockEvent tcpEvents;
    CApiUdpSockEvent udpEvents;
    TestInst inst;
    CApiMidSetupFile& setup = *inst.GetSetUpInfo();
    CApiMidProxyInst& proxy = *inst.GetProxyInst();
    CApiMidPlexer* plexer = nullptr;
    CApiMidTcpCtrl* tcp = nullptr;
    CApiMidUdpCtrl* udp = nullptr;

    CApiSerial data;
    // An empty buffer, forwarded as an empty argument.
    CApiSerial none;
    IntRecord record;
    CApiString text;
    std::int32_t nValue = 5;
    CApiStringArray list;
    CApiSockUni reg;
    // The UDP destination; vecTo holds the same one for SendMany.
    CApiMidUdpSource to{"10.0.0.9", 5000};
    std::vector<CApiMidUdpSource> vecTo{to};
    // Two handles for SendMany, recorded as conn link.
    void* const ahConns[2] = {kConn, kLink};
    std::string strResult;
};

// One row: the call text FakeModule must record, the wrapper call that makes it, and the result
// text. Rows for operations with no result expect the empty text strResult starts with.
struct Forward {
    const char* pExpectedCall;
    std::function<void(Rig&)> fnCall;
    const char* pExpectedResult;
};

TEST(CApiMidWrappers, ForwardEveryOperationWithTheirHandleAndArguments)
{
    // Some rows show the wrappers' own work. The instance's ReloadSetupFile forwards on the setup
    // handle. A trace with no text passes no buffer and a zero size. Out texts go as a buffer of
    // 256 or 16384 bytes. Lists and registrations go as a buffer with a size of 1024 passed by
    // address. Records and UDP sources go as serialized bytes. Calls returning a handle report the
    // fake's name for it.
    const Forward aRows[] = {
        {"BaseInstInit(inst,3,4)", [](Rig& r) { r.strResult = Result(r.inst.Init(3, 4)); }, "7"},
        {"BaseInstBroadMessage(inst,1600,6869)", [](Rig& r) { r.inst.BroadMessage(1600, r.data); }, ""},
        {"BaseInstBroadMessage(inst,1600,)", [](Rig& r) { r.inst.BroadMessage(1600, r.none); }, ""},
        {"BaseInstPostFirstPlexer(inst,1601,6869)", [](Rig& r) { r.inst.PostFirstPlexer(1601, r.data); }, ""},
        {"BaseInstPostNextPlexer(inst,1,1602,6869)", [](Rig& r) { r.inst.PostNextPlexer(1, 1602, r.data); }, ""},
        {"BaseInstPostOneMess(inst,2,1603,6869)", [](Rig& r) { r.inst.PostOneMess(2, 1603, r.data); }, ""},
        {"BaseInstClosePlexer(inst,2)", [](Rig& r) { r.strResult = Result(r.inst.ClosePlexer(2)); }, "7"},
        {"BaseInstSaveLogToFile(inst)", [](Rig& r) { r.strResult = Result(r.inst.SaveLogToFile()); }, "7"},
        {"SetupFile_ReloadFile(setup)", [](Rig& r) { r.strResult = Result(r.inst.ReloadSetupFile()); }, "7"},
        {"BaseInstCloseAll(inst)", [](Rig& r) { r.strResult = Result(r.inst.CloseAll()); }, "7"},
        {"BaseInstTraceSize(inst,buf,16384)", [](Rig& r) { r.strResult = Result(r.inst.TraceSize(&r.text)); }, "7"},
        {"BaseInstTraceSize(inst,null,0)", [](Rig& r) { r.strResult = Result(r.inst.TraceSize(nullptr)); }, "7"},
        {"MainInstBlockModeCanGoOn(inst)", [](Rig& r) { r.strResult = Result(r.inst.BlockModeCanGoOn()); }, "7"},

        {"SetupFile_Lock(setup)", [](Rig& r) { r.setup.Lock(); }, ""},
        {"SetupFile_UnLock(setup)", [](Rig& r) { r.setup.UnLock(); }, ""},
        {"SetupFile_SetFileName(setup,\"obk.ini\")", [](Rig& r) { r.setup.SetFileName("obk.ini"); }, ""},
        {"SetupFile_DeleteAll(setup)", [](Rig& r) { r.setup.DeleteAll(); }, ""},
        {"SetupFile_ReloadFile(setup)", [](Rig& r) { r.strResult = Result(r.setup.ReloadFile()); }, "7"},
        // The int out value is cleared before the module sees it.
        {"SetupFile_GetIntVal(setup,\"Port\",&0)",
         [](Rig& r) { r.strResult = Result(r.setup.GetIntVal("Port", r.nValue)); }, "7"},
        {"SetupFile_GetStringVal(setup,\"Host\",buf,256)",
         [](Rig& r) { r.strResult = Result(r.setup.GetStringVal("Host", r.text)); }, "7"},
        {"SetupFile_GetMany(setup,\"Server\",buf,&1024)",
         [](Rig& r) { r.strResult = Result(r.setup.GetMany("Server", r.list)); }, "7"},
        {"SetupFile_GetIntNoLock(setup,\"Port\",&0)",
         [](Rig& r) { r.strResult = Result(r.setup.GetIntNoLock("Port", r.nValue)); }, "7"},
        {"SetupFile_GetStringNoLock(setup,\"Host\",buf,256)",
         [](Rig& r) { r.strResult = Result(r.setup.GetStringNoLock("Host", r.text)); }, "7"},
        {"SetupFile_GetRawData(setup,buf,&16384)", [](Rig& r) { r.strResult = Result(r.setup.GetRawData(r.text)); },
         "7"},
        {"SetupFile_SaveRawData(setup,\"a=1\")", [](Rig& r) { r.strResult = Result(r.setup.SaveRawData("a=1")); }, "7"},

        {"Proxy_AddOneProxyInst(proxy,2,1)", [](Rig& r) { r.strResult = HandleOf(r.proxy.AddOneProxyInst(2, 1)); },
         "plexer"},
        {"Proxy_AddTcpSetting(proxy,1,0000002a,5)", [](Rig& r) { r.proxy.AddTcpSetting(1, r.record, 5); }, ""},
        {"Proxy_AddUdpSetting(proxy,1,0000002a,6)", [](Rig& r) { r.proxy.AddUdpSetting(1, r.record, 6); }, ""},
        {"Proxy_AddProxyTable(proxy,1,20,10,2,1)",
         [](Rig& r) { r.strResult = Result(r.proxy.AddProxyTable(1, 20, 10, 2, 1)); }, "7"},
        {"Proxy_AddTcpSockEvent(proxy,1,11,tcpevents,1,2)",
         [](Rig& r) { r.strResult = HandleOf(r.proxy.AddTcpSockEvent(1, 11, &r.tcpEvents, 1, 2)); }, "tcp"},
        {"Proxy_AddUdpSockEvent(proxy,1,13,udpevents,0,2,9)",
         [](Rig& r) { r.strResult = HandleOf(r.proxy.AddUdpSockEvent(1, 13, &r.udpEvents, 0, 2, 9)); }, "udp"},
        {"Proxy_StartMain(proxy)", [](Rig& r) { r.strResult = Result(r.proxy.StartMain()); }, "7"},
        {"Proxy_TraceSize(proxy,1,buf,16384)", [](Rig& r) { r.strResult = Result(r.proxy.TraceSize(1, &r.text)); },
         "7"},
        {"Proxy_TraceSize(proxy,1,null,0)", [](Rig& r) { r.strResult = Result(r.proxy.TraceSize(1, nullptr)); }, "7"},
        {"Proxy_OnStartProxyThread(proxy,1)", [](Rig& r) { r.strResult = Result(r.proxy.OnStartProxyThread(1)); },
         "7"},
        {"Proxy_OnStartStubThread(proxy,20)", [](Rig& r) { r.strResult = Result(r.proxy.OnStartStubThread(20)); },
         "7"},

        {"MevRegGarbageToPlexer(plexer,5,link,fn)",
         [](Rig& r) { r.strResult = Result(r.plexer->RegGarbage(5, kLink, [](void*) {})); }, "7"},
        {"MevBaseGetPlexerID(plexer)", [](Rig& r) { r.strResult = Result(r.plexer->GetPlexerID()); }, "7"},
        {"MevBaseSetTimer(plexer,10,211,100000)",
         [](Rig& r) { r.strResult = Result(r.plexer->SetTimer(10, 211, 100000)); }, "7"},
        {"MevBaseKillTimer(plexer,10,211)", [](Rig& r) { r.strResult = Result(r.plexer->KillTimer(10, 211)); }, "7"},

        {"CtrlGetPeerName(tcp,conn,buf,256)", [](Rig& r) { r.strResult = Result(r.tcp->GetPeerName(kConn, r.text)); },
         "7"},
        {"CtrlBlockingConnectAttach(tcp,link,33,0000002a)",
         [](Rig& r) { r.strResult = Result(r.tcp->BlockingConnectAttach(kLink, 33, r.record)); }, "conn"},
        {"CtrlConnect(tcp,link,\"10.0.0.5\",9000,0000002a)",
         [](Rig& r) { r.strResult = Result(r.tcp->Connect(kLink, "10.0.0.5", 9000, r.record)); }, "conn"},
        {"CtrlCloseSock(tcp,conn)", [](Rig& r) { r.strResult = Result(r.tcp->CloseSock(kConn)); }, "7"},
        {"CtrlShutdown(tcp,conn)", [](Rig& r) { r.strResult = Result(r.tcp->Shutdown(kConn)); }, "7"},
        {"CtrlSendOne(tcp,conn,6869,1)", [](Rig& r) { r.tcp->SendOne(kConn, r.data, 1); }, ""},
        {"CtrlSendMany(tcp,conn link,2,6869,0)", [](Rig& r) { r.tcp->SendMany(r.ahConns, 2, r.data, 0); }, ""},

        // A source record: "10.0.0.9", port 5000, registration -1/-1, reserved -1; then the datagram as a block.
        {"Udp_SendOne(udp,31302e302e302e3900" "00001388" "ffffffff" "ffffffff" "ffffffff" "00000002" "6869)",
         [](Rig& r) { r.udp->SendOne(r.to, r.data); }, ""},
        // The address list as a block (count 1, one source record), then the datagram as a block.
        {"Udp_SendMany(udp,0000001d" "00000001" "31302e302e302e3900" "00001388" "ffffffff" "ffffffff" "ffffffff"
         "00000002" "6869)",
         [](Rig& r) { r.udp->SendMany(r.vecTo, r.data); }, ""},
        {"Udp_BlockConnectAttach(udp,33,buf,&1024)",
         [](Rig& r) { r.strResult = Result(r.udp->BlockConnectAttach(33, r.reg)); }, "7"},
        {"Udp_IsAliveSock(udp)", [](Rig& r) { r.strResult = Result(r.udp->IsAliveSock()); }, "7"},
        {"Udp_SetLive(udp,0000002a)", [](Rig& r) { r.udp->SetLive(r.record); }, ""},
        {"Udp_SetClose(udp)", [](Rig& r) { r.strResult = Result(r.udp->SetClose()); }, "7"},
        {"Udp_GetOneStubHandle(udp,buf,&1024)", [](Rig& r) { r.strResult = Result(r.udp->GetOneStubHandle(r.reg)); },
         "7"},
    };
    for (const Forward& row : aRows) {
        // A fresh Rig for each row, so no row sees the calls or results of another.
        Rig rig;
        row.fnCall(rig);
        // Each wrapper must make exactly one module call.
        EXPECT_EQ(rig.fake.calls, std::vector<std::string>{row.pExpectedCall});
        EXPECT_EQ(rig.strResult, row.pExpectedResult) << row.pExpectedCall;
    }
}

TEST(CApiMidWrappers, TakeATextOnlyWhenTheModuleAnswersSuccess)
{
    struct TextCall {
        const char* pName;
        std::function<int(Rig&, CApiString&)> fnCall;
    };
    const TextCall aCalls[] = {
        {"instance trace", [](Rig& r, CApiString& s) { return r.inst.TraceSize(&s); }},
        {"GetStringVal", [](Rig& r, CApiString& s) { return r.setup.GetStringVal("Host", s); }},
        {"GetStringNoLock", [](Rig& r, CApiString& s) { return r.setup.GetStringNoLock("Host", s); }},
        {"GetRawData", [](Rig& r, CApiString& s) { return r.setup.GetRawData(s); }},
        {"proxy trace", [](Rig& r, CApiString& s) { return r.proxy.TraceSize(1, &s); }},
        {"GetPeerName", [](Rig& r, CApiString& s) { return r.tcp->GetPeerName(kConn, s); }},
    };
    struct Module {
        int nAnswer;
        std::optional<std::string> strCopied;
        int nExpected;
        const char* pExpected;
    };
    // Each case pairs the module's answer and what it copied with what the wrapper must return and
    // leave in the text. The copy is kept only on an answer of 1, and an answer of 0 clears the
    // text even when something was copied.
    const Module aModules[] = {
        {1, "10.0.0.7", 1, "10.0.0.7"},
        // A value too long for the buffer: GetStringVal still answers 1 and copies nothing.
        {1, std::nullopt, 1, ""},
        {0, "10.0.0.7", 0, ""},
        {0, std::nullopt, 0, ""},
    };
    // Six calls by four cases make twenty-four checks, each on a fresh Rig.
    for (const TextCall& call : aCalls) {
        for (const Module& module : aModules) {
            Rig rig;
            rig.fake.nAnswer = module.nAnswer;
            rig.fake.strText = module.strCopied;
            // Filled beforehand so that a cleared text can be told from one left untouched.
            CApiString strText("left from before");
            EXPECT_EQ(call.fnCall(rig, strText), module.nExpected) << call.pName;
            EXPECT_STREQ(strText.GetData(), module.pExpected) << call.pName << " answering " << module.nAnswer;
        }
    }
}

TEST(CApiMidWrappers, ReadBackWhatTheModuleWroteOnlyWhenItIsWhole)
{
    Rig rig;
    std::int32_t nValue = 5;
    EXPECT_EQ(rig.setup.GetIntVal("Port", nValue), 7);
    // The fake writes into the int the wrapper passes, and the wrapper copies it back; the second
    // read shows 43, so the copy is made on every call.
    EXPECT_EQ(nValue, 42);
    EXPECT_EQ(rig.setup.GetIntNoLock("Port", nValue), 7);
    EXPECT_EQ(nValue, 43);

    CApiSerial clsList;
    // The module's output for GetMany: a count, then each string with its end; the empty string
    // still takes its end byte.
    clsList.WriteInt(2).WriteString("main.obk").WriteString("");
    rig.fake.vecOut.assign(clsList.GetData(), clsList.GetData() + clsList.GetSize());
    CApiStringArray arValues;
    EXPECT_EQ(rig.setup.GetMany("Server", arValues), 7);
    ASSERT_EQ(arValues.GetSize(), 2);
    EXPECT_STREQ(arValues[0]->GetData(), "main.obk");
    EXPECT_STREQ(arValues[1]->GetData(), "");

    // An answer of 0 empties the list, even after a read that filled it.
    rig.fake.nAnswer = 0;
    EXPECT_EQ(rig.setup.GetMany("Server", arValues), 0);
    EXPECT_EQ(arValues.GetSize(), 0);

    // Collects the conditions reported as failed from here on.
    AssertCapture clsReports;
    rig.fake.nAnswer = 1;
    // Dropping the last byte removes the end of the empty string, so the list is not whole. The
    // wrapper then answers 0 even though the module answered 1.
    rig.fake.vecOut.resize(clsList.GetSize() - 1);
    EXPECT_EQ(rig.setup.GetMany("Server", arValues), 0) << "a list cut short";
    EXPECT_EQ(arValues.GetSize(), 0);

    // Two big-endian ints, 3 and 44, which BlockConnectAttach reads into the registration.
    rig.fake.vecOut = {0, 0, 0, 3, 0, 0, 0, 44};
    CApiSockUni clsReg;
    EXPECT_EQ(rig.udp->BlockConnectAttach(33, clsReg), 1);
    EXPECT_EQ(clsReg, CApiSockUni(3, 44));
    // GetOneStubHandle reads the same output; on an answer of 0 it resets the registration to
    // none.
    EXPECT_EQ(rig.udp->GetOneStubHandle(clsReg), 1);
    EXPECT_EQ(clsReg, CApiSockUni(3, 44));
    rig.fake.nAnswer = 0;
    EXPECT_EQ(rig.udp->GetOneStubHandle(clsReg), 0);
    EXPECT_TRUE(clsReg.IsNone());
}

TEST(CApiMidWrappers, ASetupFileWithoutAHandleReportsEveryOperationAndLeavesTheModuleAlone)
{
    FakeModule fake;
    AssertCapture clsReports;
    CApiMidSetupFile setup(nullptr);
    std::int32_t nValue = 5;
    CApiString strValue("left from before");
    CApiStringArray arValues;
    arValues.Add("left from before");
    // The operations with no result return 0 from their lambda, so all twelve fit one table.
    const std::function<int()> aCalls[] = {
        [&] { setup.Lock(); return 0; },
        [&] { setup.UnLock(); return 0; },
        [&] { setup.SetFileName("obk.ini"); return 0; },
        [&] { setup.DeleteAll(); return 0; },
        [&] { return setup.ReloadFile(); },
        [&] { return setup.GetIntVal("Port", nValue); },
        [&] { return setup.GetStringVal("Host", strValue); },
        [&] { return setup.GetMany("Server", arValues); },
        [&] { return setup.GetIntNoLock("Port", nValue); },
        [&] { return setup.GetStringNoLock("Host", strValue); },
        [&] { return setup.GetRawData(strValue); },
        [&] { return setup.SaveRawData("a=1"); },
    };
    for (const auto& fnCall : aCalls) {
        EXPECT_EQ(fnCall(), 0);
    }
    // One report per operation, twelve in all, each naming the null handle.
    EXPECT_EQ(clsReports.conditions, std::vector<std::string>(std::size(aCalls), "m_hSetupFile != NULL"));
    EXPECT_TRUE(fake.calls.empty());
    // Even with no handle, the read operations clear their outputs: the int to 0, and the text and
    // the list to empty.
    EXPECT_EQ(nValue, 0);
    EXPECT_TRUE(strValue.IsEmpty());
    EXPECT_EQ(arValues.GetSize(), 0);
}

// A local call that logs when it runs, which instance it gets, and when it is deleted. This lets
// tests see that a posted call runs once and is freed.
class RecordingCall : public CApiMidLocalCall {
public:
    // The plexer id, 0, 5 and 6 reach the module in that order, as the recorded
    // BaseInstPostMessage call shows.
    RecordingCall(std::vector<std::string>& log, std::int32_t nPlexerID)
        : CApiMidLocalCall(nPlexerID, 0, 5, 6), m_log(log)
    {
    }
    ~RecordingCall() override { m_log.push_back("deleted"); }

    void Run(CApiMidInst& clsInst) override
    {
        m_log.push_back(&clsInst == CApiMidInst::GetInstance() ? "run with the instance" : "run with another");
    }

private:
    std::vector<std::string>& m_log;
};

// Creating the instance makes three module calls in order: create, then fetch the setup and proxy
// handles. Deleting it makes one call and clears GetInstance.
TEST(CApiMidInst, TakesItsPartsFromTheInstanceItCreatesAndDeletesIt)
{
    FakeModule fake;
    {
        TestInst inst;
        EXPECT_EQ(fake.pInstanceAtCreate, static_cast<CApiMidInst*>(&inst)) << "process-wide before the module sees it";
        EXPECT_EQ(fake.pOuter, static_cast<CApiMidInst*>(&inst));
        EXPECT_EQ(fake.calls, (std::vector<std::string>{"CreateMainInstance(ptr)", "MainInstGetSetUpInfo(inst)",
                                                         "MainInstGetProxyInst(inst)"}));
        EXPECT_EQ(inst.GetSetUpInfo()->GetHandle(), kSetup);
        EXPECT_EQ(inst.GetProxyInst()->GetHandle(), kProxy);
        fake.calls.clear();
    }
    EXPECT_EQ(fake.calls, std::vector<std::string>{"DeleteMainInstance(inst)"});
    EXPECT_EQ(CApiMidInst::GetInstance(), nullptr);
}

TEST(CApiMidInst, PostsACallThatRunsOnceWithTheInstanceAndIsThenDeleted)
{
    FakeModule fake;
    TestInst inst;
    fake.calls.clear();
    std::vector<std::string> log;
    // PostMessage takes ownership of the call; the module receives it as a user pointer together
    // with a function to run it.
    EXPECT_EQ(inst.PostMessage(std::make_unique<RecordingCall>(log, 2)), 7);
    EXPECT_EQ(fake.calls, std::vector<std::string>{"BaseInstPostMessage(inst,2,0,5,6,ptr,fn)"});
    EXPECT_TRUE(log.empty()) << "nothing runs before the plexer takes the call";
    ASSERT_NE(fake.pfnPosted, nullptr);
    // Invokes the function the module was given with the outer and user pointers it stored; the
    // call runs with the process-wide instance and is then deleted.
    fake.pfnPosted(fake.pOuter, fake.pPostedUser);
    EXPECT_EQ(log, (std::vector<std::string>{"run with the instance", "deleted"}));
}

TEST(CApiMidInst, WithoutAnInstanceReportsAndDropsWhatItIsGiven)
{
    FakeModule fake;
    // With no main handle from CreateMainInstance, the setup and proxy wrappers hold no handle
    // either.
    fake.hMainInst = nullptr;
    AssertCapture clsReports;
    std::vector<std::string> log;
    {
        TestInst inst;
        EXPECT_EQ(inst.Init(0, 0), 0);
        EXPECT_EQ(inst.PostMessage(std::make_unique<RecordingCall>(log, 1)), 0);
        EXPECT_EQ(inst.ReloadSetupFile(), 0);
        EXPECT_EQ(inst.GetProxyInst()->AddOneProxyInst(1, 0), nullptr);
    }
    // Reports come in call order. ReloadSetupFile goes through the setup wrapper, so its report
    // names the setup handle.
    EXPECT_EQ(clsReports.conditions, (std::vector<std::string>{"m_hMidInst != NULL", "m_hMidInst != NULL",
                                                                "m_hSetupFile != NULL", "m_hProxyInst != NULL"}));
    // A call that cannot be posted is deleted at once without running.
    EXPECT_EQ(log, std::vector<std::string>{"deleted"});
    EXPECT_EQ(fake.calls, std::vector<std::string>{"CreateMainInstance(ptr)"}) << "nothing to delete either";
}

TEST(CApiMidInst, WhatTheModuleDeliversWhileTheInstanceIsDeletedReachesNothing)
{
    FakeModule fake;
    std::vector<std::string> log;
    // The fake runs this hook when the instance is deleted. The message and the plexer start
    // delivered then answer 0, and the queued call is not run.
    fake.pfnOnDelete = [](FakeModule& m) {
        CApiSerial clsRecord;
        // The same six ints as the delivered record below, but with a last int of 0 and no bytes
        // after.
        clsRecord.WriteInt(1).WriteInt(0).WriteInt(1).WriteInt(0).WriteInt(1600).WriteInt(0);
        EXPECT_EQ(m.pfnMessEvent(m.pOuter, 1, clsRecord.GetData(), clsRecord.GetSize()), 0);
        EXPECT_EQ(m.pfnPlexerStart(m.pOuter, 1, 1), 0);
        m.pfnPosted(m.pOuter, m.pPostedUser);
    };
    {
        TestInst inst;
        inst.PostMessage(std::make_unique<RecordingCall>(log, 1));
    }
    EXPECT_EQ(log, std::vector<std::string>{"deleted"}) << "a call still queued is dropped";
}

TEST(CApiMidInst, DeliversTheModulesMessagesAndPlexerStarts)
{
    FakeModule fake;
    TestInst inst;
    CApiSerial clsRecord;
    // The six ints show in the log as 1/0 2/5 1600, followed by the two bytes behind them.
    clsRecord.WriteInt(1).WriteInt(0).WriteInt(2).WriteInt(5).WriteInt(1600).WriteInt(2).WriteRaw("hi", 2);
    EXPECT_EQ(fake.pfnMessEvent(fake.pOuter, 1, clsRecord.GetData(), clsRecord.GetSize()), 1);
    AssertCapture clsReports;
    // One byte short, the record is refused with 0 and OnMessage is not called.
    EXPECT_EQ(fake.pfnMessEvent(fake.pOuter, 1, clsRecord.GetData(), clsRecord.GetSize() - 1), 0) << "cut short";
    // With 0 as its second argument the plexer start answers 0 and OnPlexerStarted is not called;
    // with 1 it is.
    EXPECT_EQ(fake.pfnPlexerStart(fake.pOuter, 0, 3), 0);
    EXPECT_EQ(fake.pfnPlexerStart(fake.pOuter, 1, 3), 1);
    EXPECT_EQ(inst.log, (std::vector<std::string>{"OnMessage(1,1/0 2/5 1600 6869)", "OnPlexerStarted(3)"}));
}

// A link as the program writes one: the event interface is not the first part of the object.
class Window {
public:
    virtual ~Window() = default;
    int nWindowId = 0x80D4;
};

// OnConnect reads nWindowId, which shows the event reached the whole ChatLink and not only its
// event part.
class ChatLink : public Window, public CApiTcpSockEvent {
public:
    void OnConnect(int nCtrlID, void* pLink) override
    {
        log.push_back(std::to_string(nWindowId) + " connected " + std::to_string(nCtrlID) + " " + NameOf(pLink));
    }

    std::vector<std::string> log;
};

TEST(CApiMidInst, EventsOfAControlReachTheObjectItWasRegisteredWith)
{
    FakeModule fake;
    TestInst inst;
    ChatLink clsLink;
    ASSERT_NE(inst.GetProxyInst()->AddTcpSockEvent(1, 10, &clsLink, 0, 1), nullptr);
    CApiSerial clsRecord;
    // The event record: the control id 10, then the link as a 64-bit value, which NameOf names
    // link.
    clsRecord.WriteInt(10).WriteInt64(0x1800);
    std::int64_t nOut = 0;
    EXPECT_EQ(fake.pfnTcpEvent(fake.pTcpClient, CApiEventRelay::enEventConnected, clsRecord.GetData(),
                               clsRecord.GetSize(), &nOut),
              1);
    // The control id and the link come through, and 0x80D4 shows the Window part of the same
    // object.
    EXPECT_EQ(clsLink.log, std::vector<std::string>{std::to_string(0x80D4) + " connected 10 link"});
}

}  // namespace

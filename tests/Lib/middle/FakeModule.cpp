/*
 * Lets tests stand in for the network module. The constructor makes the object the one current
 * fake and fills the global g_moduleExports with lambdas. Each lambda records its call on the
 * current fake as "Name(arg,...)", using the Put overload that matches each argument's type, and
 * answers from the fake's settings: nAnswer, strText or vecOut. Some exports also keep their
 * arguments, such as callbacks, client objects or a posted local call, so that a test can later
 * act as the module would. NameOf turns the handle constants and any names given with SetName into
 * readable text.
 */
#include "tests/Lib/middle/FakeModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>

#include "Lib/middle/ApiModuleBinding.h"
#include "Lib/middle/CApiMidInst.h"
#include "Lib/middle/CApiMidMessItem.h"

namespace {

// Set by the constructor and cleared by the destructor; Current dereferences it without a check,
// so the exports may only run while a FakeModule exists.
FakeModule* g_pCurrent = nullptr;

std::map<const void*, std::string>& Names()
{
    // Built on first use with the fake's handles. SetName adds entries and nothing removes them.
    static std::map<const void*, std::string> names = {
        {kInst, "inst"}, {kSetup, "setup"}, {kProxy, "proxy"}, {kPlexer, "plexer"},
        {kTcp, "tcp"},   {kUdp, "udp"},     {kConn, "conn"},   {kLink, "link"},
    };
    return names;
}

FakeModule& M()
{
    return FakeModule::Current();
}

// Records the call, then returns nAnswer, the shared answer of every int export.
template <typename... Args>
int Answer(const char* pName, const Args&... args)
{
    M().Record(pName, args...);
    return M().nAnswer;
}

// The module's out-buffer rule: the text with its terminator only when it is shorter than the buffer.
int CopyText(char* pBuffer, std::int32_t nSize)
{
    if (M().strText && static_cast<std::int32_t>(M().strText->size()) < nSize) {
        std::memcpy(pBuffer, M().strText->c_str(), M().strText->size() + 1);
    }
    return M().nAnswer;
}

// The comparison is less than or equal, because no terminator is written. The length is updated
// only when the copy happens; an empty vecOut leaves both the buffer and the length as the caller
// set them.
int CopyOut(void* pBuffer, std::int32_t* pLength)
{
    if (!M().vecOut.empty() && static_cast<std::int32_t>(M().vecOut.size()) <= *pLength) {
        std::memcpy(pBuffer, M().vecOut.data(), M().vecOut.size());
        *pLength = static_cast<std::int32_t>(M().vecOut.size());
    }
    return M().nAnswer;
}

// Wraps a handle array so that Record picks the overload that names each handle instead of
// printing the array pointer.
struct Connections {
    void* const* phConns;
    std::int32_t nCount;
};

// Names separated by spaces, e.g. two kConn handles give "conn conn".
void Put(std::ostream& os, const Connections& clsConns)
{
    for (std::int32_t i = 0; i < clsConns.nCount; ++i) {
        os << (i > 0 ? " " : "") << NameOf(clsConns.phConns[i]);
    }
}

void InstallExports()
{
    ApiModuleExports& e = g_moduleExports;
    // Keeps the callbacks so that a test can raise events as the module would. pInstanceAtCreate
    // records what CApiMidInst::GetInstance returned at the moment of the call.
    e.CreateMainInstance = [](void* pOuter, QxTcpEventFunc pfnTcp, QxUdpEventFunc pfnUdp, QxMessEventFunc pfnMess,
                              QxPlexerStartFunc pfnStart) -> void* {
        FakeModule& m = M();
        m.Record("CreateMainInstance", pOuter);
        m.pOuter = pOuter;
        m.pfnTcpEvent = pfnTcp;
        m.pfnUdpEvent = pfnUdp;
        m.pfnMessEvent = pfnMess;
        m.pfnPlexerStart = pfnStart;
        m.pInstanceAtCreate = CApiMidInst::GetInstance();
        return m.hMainInst;
    };
    // The hook runs after the call is recorded, so any calls it makes appear after
    // DeleteMainInstance in the log.
    e.DeleteMainInstance = [](void* h) {
        M().Record("DeleteMainInstance", h);
        if (M().pfnOnDelete != nullptr) {
            M().pfnOnDelete(M());
        }
    };
    e.MainInstGetSetUpInfo = [](void* h) -> void* {
        M().Record("MainInstGetSetUpInfo", h);
        return kSetup;
    };
    e.MainInstGetProxyInst = [](void* h) -> void* {
        M().Record("MainInstGetProxyInst", h);
        return kProxy;
    };
    e.BaseInstInit = [](void* h, std::int32_t a, std::int32_t b) { return Answer("BaseInstInit", h, a, b); };
    e.BaseInstPostMessage = [](void* h, std::int32_t nPlexer, std::int32_t nClient, std::int32_t nSrc1,
                               std::int32_t nSrc2, void* pUser, QxLocalCallFunc pfn) {
        // The user pointer and function are kept so that a test can run the local call later.
        M().pPostedUser = pUser;
        M().pfnPosted = pfn;
        return Answer("BaseInstPostMessage", h, nPlexer, nClient, nSrc1, nSrc2, pUser, pfn);
    };
    e.BaseInstBroadMessage = [](void* h, std::int32_t nMess, const std::uint8_t* p, std::int32_t n) {
        M().Record("BaseInstBroadMessage", h, nMess, Bytes{p, n});
    };
    e.BaseInstPostFirstPlexer = [](void* h, std::int32_t nMess, const std::uint8_t* p, std::int32_t n) {
        M().Record("BaseInstPostFirstPlexer", h, nMess, Bytes{p, n});
    };
    e.BaseInstPostNextPlexer = [](void* h, std::int32_t nPlexer, std::int32_t nMess, const std::uint8_t* p,
                                  std::int32_t n) {
        M().Record("BaseInstPostNextPlexer", h, nPlexer, nMess, Bytes{p, n});
    };
    e.BaseInstPostOneMess = [](void* h, std::int32_t nPlexer, std::int32_t nMess, const std::uint8_t* p,
                               std::int32_t n) {
        M().Record("BaseInstPostOneMess", h, nPlexer, nMess, Bytes{p, n});
    };
    e.BaseInstClosePlexer = [](void* h, std::int32_t nPlexer) { return Answer("BaseInstClosePlexer", h, nPlexer); };
    e.BaseInstSaveLogToFile = [](void* h) { return Answer("BaseInstSaveLogToFile", h); };
    e.BaseInstCloseAll = [](void* h) { return Answer("BaseInstCloseAll", h); };
    e.BaseInstTraceSize = [](void* h, char* p, std::int32_t n) {
        M().Record("BaseInstTraceSize", h, p, n);
        return CopyText(p, n);
    };
    e.MainInstBlockModeCanGoOn = [](void* h) { return Answer("MainInstBlockModeCanGoOn", h); };

    e.Proxy_AddOneProxyInst = [](void* h, std::int32_t nKey, std::int32_t bThread) -> void* {
        M().Record("Proxy_AddOneProxyInst", h, nKey, bThread);
        // nAnswer 0 stands for failure and yields null; any other value, 7 by default, yields
        // kPlexer.
        return M().nAnswer != 0 ? kPlexer : nullptr;
    };
    e.Proxy_AddTcpSetting = [](void* h, std::int32_t nKey, const std::uint8_t* p, std::int32_t n, std::int32_t nSet) {
        M().Record("Proxy_AddTcpSetting", h, nKey, Bytes{p, n}, nSet);
    };
    e.Proxy_AddUdpSetting = [](void* h, std::int32_t nKey, const std::uint8_t* p, std::int32_t n, std::int32_t nSet) {
        M().Record("Proxy_AddUdpSetting", h, nKey, Bytes{p, n}, nSet);
    };
    e.Proxy_AddProxyTable = [](void* h, std::int32_t nKey, std::int32_t nEntry, std::int32_t nCtrl,
                               std::int32_t nMode, std::int32_t nSet) {
        return Answer("Proxy_AddProxyTable", h, nKey, nEntry, nCtrl, nMode, nSet);
    };
    e.Proxy_AddTcpSockEvent = [](void* h, std::int32_t nKey, std::int32_t nCtrl, void* pClient, std::int32_t bProxy,
                                 std::int32_t nSet) -> void* {
        M().Record("Proxy_AddTcpSockEvent", h, nKey, nCtrl, pClient, bProxy, nSet);
        // The client object is kept so that a test can compare it with the object it registered.
        M().pTcpClient = pClient;
        return M().nAnswer != 0 ? kTcp : nullptr;
    };
    e.Proxy_AddUdpSockEvent = [](void* h, std::int32_t nKey, std::int32_t nCtrl, void* pClient, std::int32_t bProxy,
                                 std::int32_t nSet, std::int32_t nExtra) -> void* {
        M().Record("Proxy_AddUdpSockEvent", h, nKey, nCtrl, pClient, bProxy, nSet, nExtra);
        M().pUdpClient = pClient;
        return M().nAnswer != 0 ? kUdp : nullptr;
    };
    e.Proxy_StartMain = [](void* h) { return Answer("Proxy_StartMain", h); };
    e.Proxy_TraceSize = [](void* h, std::int32_t nKey, char* p, std::int32_t n) {
        M().Record("Proxy_TraceSize", h, nKey, p, n);
        return CopyText(p, n);
    };
    e.Proxy_OnStartProxyThread = [](void* h, std::int32_t nKey) { return Answer("Proxy_OnStartProxyThread", h, nKey); };
    e.Proxy_OnStartStubThread = [](void* h, std::int32_t nEntry) {
        return Answer("Proxy_OnStartStubThread", h, nEntry);
    };

    e.MevRegGarbageToPlexer = [](void* h, std::int32_t nID, void* pArg, QxGarbageFunc pfn) {
        return Answer("MevRegGarbageToPlexer", h, nID, pArg, pfn);
    };
    e.MevBaseGetPlexerID = [](void* h) { return Answer("MevBaseGetPlexerID", h); };
    e.MevBaseSetTimer = [](void* h, std::int32_t nTarget, std::int32_t nTimer, std::int32_t nMs) {
        return Answer("MevBaseSetTimer", h, nTarget, nTimer, nMs);
    };
    e.MevBaseKillTimer = [](void* h, std::int32_t nTarget, std::int32_t nTimer) {
        return Answer("MevBaseKillTimer", h, nTarget, nTimer);
    };

    e.CtrlGetPeerName = [](void* h, void* hConn, char* p, std::int32_t n) {
        M().Record("CtrlGetPeerName", h, hConn, p, n);
        return CopyText(p, n);
    };
    e.CtrlBlockingConnectAttach = [](void* h, void* pLink, std::int32_t hSock, const std::uint8_t* p,
                                     std::int32_t n) -> void* {
        M().Record("CtrlBlockingConnectAttach", h, pLink, hSock, Bytes{p, n});
        return kConn;
    };
    e.CtrlConnect = [](void* h, void* pLink, const char* pIP, std::int32_t nPort, const std::uint8_t* p,
                       std::int32_t n) -> void* {
        M().Record("CtrlConnect", h, pLink, pIP, nPort, Bytes{p, n});
        return kConn;
    };
    e.CtrlCloseSock = [](void* h, void* hConn) { return Answer("CtrlCloseSock", h, hConn); };
    e.CtrlShutdown = [](void* h, void* hConn) { return Answer("CtrlShutdown", h, hConn); };
    e.CtrlSendOne = [](void* h, void* hConn, const std::uint8_t* p, std::int32_t n, std::int32_t bQueue) {
        M().Record("CtrlSendOne", h, hConn, Bytes{p, n}, bQueue);
    };
    e.CtrlSendMany = [](void* h, void* const* phConns, std::int32_t nCount, const std::uint8_t* p, std::int32_t n,
                        std::int32_t bQueue) {
        M().Record("CtrlSendMany", h, Connections{phConns, nCount}, nCount, Bytes{p, n}, bQueue);
    };

    e.Udp_SendOne = [](void* h, const std::uint8_t* p, std::int32_t n) { M().Record("Udp_SendOne", h, Bytes{p, n}); };
    e.Udp_SendMany = [](void* h, const std::uint8_t* p, std::int32_t n) {
        M().Record("Udp_SendMany", h, Bytes{p, n});
    };
    e.Udp_BlockConnectAttach = [](void* h, std::int32_t hSock, std::uint8_t* p, std::int32_t* pLength) {
        // Recorded before CopyOut, so the logged length is the one the caller passed in.
        M().Record("Udp_BlockConnectAttach", h, hSock, p, pLength);
        return CopyOut(p, pLength);
    };
    e.Udp_IsAliveSock = [](void* h) { return Answer("Udp_IsAliveSock", h); };
    e.Udp_SetLive = [](void* h, const std::uint8_t* p, std::int32_t n) { M().Record("Udp_SetLive", h, Bytes{p, n}); };
    e.Udp_SetClose = [](void* h) { return Answer("Udp_SetClose", h); };
    e.Udp_GetOneStubHandle = [](void* h, std::uint8_t* p, std::int32_t* pLength) {
        M().Record("Udp_GetOneStubHandle", h, p, pLength);
        return CopyOut(p, pLength);
    };

    e.SetupFile_Lock = [](void* h) { M().Record("SetupFile_Lock", h); };
    e.SetupFile_UnLock = [](void* h) { M().Record("SetupFile_UnLock", h); };
    e.SetupFile_SetFileName = [](void* h, const char* pPath) { M().Record("SetupFile_SetFileName", h, pPath); };
    e.SetupFile_DeleteAll = [](void* h) { M().Record("SetupFile_DeleteAll", h); };
    e.SetupFile_ReloadFile = [](void* h) { return Answer("SetupFile_ReloadFile", h); };
    e.SetupFile_GetIntVal = [](void* h, const char* pKey, std::int32_t* pValue) {
        M().Record("SetupFile_GetIntVal", h, pKey, pValue);
        *pValue = 42;
        return M().nAnswer;
    };
    e.SetupFile_GetStringVal = [](void* h, const char* pKey, char* p, std::int32_t n) {
        M().Record("SetupFile_GetStringVal", h, pKey, p, n);
        return CopyText(p, n);
    };
    e.SetupFile_GetMany = [](void* h, const char* pPrefix, char* p, std::int32_t* pLength) {
        M().Record("SetupFile_GetMany", h, pPrefix, p, pLength);
        return CopyOut(p, pLength);
    };
    e.SetupFile_GetIntNoLock = [](void* h, const char* pKey, std::int32_t* pValue) {
        M().Record("SetupFile_GetIntNoLock", h, pKey, pValue);
        *pValue = 43;
        return M().nAnswer;
    };
    e.SetupFile_GetStringNoLock = [](void* h, const char* pKey, char* p, std::int32_t n) {
        M().Record("SetupFile_GetStringNoLock", h, pKey, p, n);
        return CopyText(p, n);
    };
    e.SetupFile_GetRawData = [](void* h, char* p, std::int32_t* pLength) {
        M().Record("SetupFile_GetRawData", h, p, pLength);
        // CopyText gets the caller's length as the buffer size. Afterwards the length is set to
        // the text size even when nothing was copied: a 10-byte text with a 5-byte buffer copies
        // nothing but reports 10.
        const int nResult = CopyText(p, *pLength);
        if (M().strText) {
            *pLength = static_cast<std::int32_t>(M().strText->size());
        }
        return nResult;
    };
    e.SetupFile_SaveRawData = [](void* h, const char* pText) { return Answer("SetupFile_SaveRawData", h, pText); };
}

}  // namespace

// Null gives "null", a known pointer gives its name, and any other pointer gives "ptr".
std::string NameOf(const void* p)
{
    if (p == nullptr) {
        return "null";
    }
    const auto it = Names().find(p);
    return it != Names().end() ? it->second : "ptr";
}

void SetName(const void* p, const std::string& strName)
{
    Names()[p] = strName;
}

std::string Describe(CApiMidMessItem& clsMess)
{
    // Reads all the data left in the message, so the message's data is consumed afterwards.
    std::vector<std::uint8_t> vecData(static_cast<size_t>(clsMess.m_clsData.GetLeft()));
    clsMess.m_clsData.ReadRaw(vecData.data(), static_cast<int>(vecData.size()));
    std::ostringstream os;
    os << clsMess.m_nDestPlexerID << '/' << clsMess.m_nDestClientID << ' ' << clsMess.m_nSrcPlexerID << '/'
       << clsMess.m_nSrcClientID << ' ' << clsMess.m_nMessID << ' ';
    Put(os, Bytes{vecData.data(), static_cast<std::int32_t>(vecData.size())});
    return os.str();
}

void Put(std::ostream& os, std::int32_t nValue)
{
    os << nValue;
}

void Put(std::ostream& os, const void* p)
{
    os << NameOf(p);
}

void Put(std::ostream& os, const char* pText)
{
    if (pText == nullptr) {
        os << "null";
    } else {
        os << '"' << pText << '"';
    }
}

// An exact match for char* is chosen over const char*, so out-buffers, whose contents are not yet
// set, are shown only as "buf" or "null" and never read as text.
void Put(std::ostream& os, char* pBuffer)
{
    os << (pBuffer != nullptr ? "buf" : "null");
}

void Put(std::ostream& os, std::uint8_t* pBuffer)
{
    os << (pBuffer != nullptr ? "buf" : "null");
}

void Put(std::ostream& os, std::int32_t* pValue)
{
    // Dereferences the pointer to show the value on arrival, so a null pointer must never be
    // recorded through this overload.
    os << '&' << *pValue;
}

void Put(std::ostream& os, const Bytes& clsBytes)
{
    const auto* p = static_cast<const std::uint8_t*>(clsBytes.pData);
    // A separate stream keeps std::hex and the fill setting from sticking to os. Each byte becomes
    // two lowercase digits, e.g. 0xff, 0x00 give "ff00".
    std::ostringstream hex;
    for (std::int32_t i = 0; i < clsBytes.nSize; ++i) {
        hex << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(p[i]);
    }
    os << hex.str();
}

// Function pointers appear only as "fn", so call texts do not depend on addresses.
void Put(std::ostream& os, QxGarbageFunc)
{
    os << "fn";
}

void Put(std::ostream& os, QxLocalCallFunc)
{
    os << "fn";
}

FakeModule::FakeModule()
{
    // The exports reach the fake through a single global, so only one may exist at a time.
    EXPECT_EQ(g_pCurrent, nullptr) << "one fake module at a time";
    g_pCurrent = this;
    // Reset before installing, so no export is left over from an earlier fake.
    g_moduleExports = ApiModuleExports();
    InstallExports();
}

FakeModule::~FakeModule()
{
    // Reset so that code running after the fake is gone finds the default exports, not lambdas
    // that would dereference a cleared g_pCurrent.
    g_moduleExports = ApiModuleExports();
    g_pCurrent = nullptr;
}

FakeModule& FakeModule::Current()
{
    return *g_pCurrent;
}

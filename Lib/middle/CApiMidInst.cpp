/*
 * Wraps the network module's main instance for the program. The constructor registers the object
 * as the process-wide instance and creates the main instance through the bound export table. It
 * passes static callbacks with this object as their outer pointer, then builds the setup-file and
 * proxy wrappers from handles the instance returns. Each forwarding method checks the handle with
 * HasHandle and answers 0, or does nothing, without one. The module calls back through
 * OnModuleMessage, OnModulePlexerStarted and OnModuleLocalCall. These cast the outer pointer back
 * and ignore events once m_bDeleting is set.
 */
#include "Lib/middle/CApiMidInst.h"

#include "Lib/middle/ApiModuleBinding.h"
#include "Lib/middle/CApiMidMessItem.h"
#include "Lib/middle/CApiMidTextBuf.h"
#include "Lib/middle/CApiTcpSockEvent.h"
#include "Lib/middle/CApiUdpSockEvent.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

namespace {

// Set by CreateMainInstance. The destructor clears it only while it still names the object being
// destroyed.
std::atomic<CApiMidInst*> g_pMidInst{nullptr};

// A null instance handle gives the wrapper a null handle without calling the module. The same
// holds for ProxyInstOf below.
void* SetUpInfoOf(void* hMidInst)
{
    return hMidInst != nullptr ? g_moduleExports.MainInstGetSetUpInfo(hMidInst) : nullptr;
}

void* ProxyInstOf(void* hMidInst)
{
    return hMidInst != nullptr ? g_moduleExports.MainInstGetProxyInst(hMidInst) : nullptr;
}

}  // namespace

void* CApiMidInst::CreateMainInstance(CApiMidInst* pThis)
{
    // Set even when the module is not bound, so GetInstance returns this object in either case.
    g_pMidInst = pThis;
    if (g_moduleExports.CreateMainInstance == nullptr) {
        return nullptr;
    }
    return g_moduleExports.CreateMainInstance(pThis, &CApiTcpSockEvent::OnModuleEvent, &CApiUdpSockEvent::OnModuleEvent,
                                              &CApiMidInst::OnModuleMessage, &CApiMidInst::OnModulePlexerStarted);
}

// m_hMidInst is declared before both wrappers, so the handle exists by the time their initializers
// ask the module for theirs.
CApiMidInst::CApiMidInst()
    : m_hMidInst(CreateMainInstance(this)),
      m_clsSetupFile(SetUpInfoOf(m_hMidInst)),
      m_clsProxyInst(ProxyInstOf(m_hMidInst))
{
}

CApiMidInst::~CApiMidInst()
{
    // Set first, so callbacks that arrive while DeleteMainInstance runs return early. The derived
    // part that implements the pure operations is already destroyed when this base destructor
    // runs.
    m_bDeleting = true;
    if (m_hMidInst != nullptr) {
        g_moduleExports.DeleteMainInstance(m_hMidInst);
    }
    CApiMidInst* pThis = this;
    // Clears the global only if it still holds this object. Example: make A, then B, then destroy
    // A: B stays registered.
    g_pMidInst.compare_exchange_strong(pThis, nullptr);
}

CApiMidInst* CApiMidInst::GetInstance()
{
    return g_pMidInst;
}

bool CApiMidInst::HasHandle() const
{
    return API_ASSERT(m_hMidInst != NULL);
}

// The remaining forwarding methods follow this pattern: call the export only with a handle, else
// answer 0 or do nothing.
int CApiMidInst::Init(int nFirst, int nSecond)
{
    return HasHandle() ? g_moduleExports.BaseInstInit(m_hMidInst, nFirst, nSecond) : 0;
}

void CApiMidInst::BroadMessage(int nMessID, const CApiSerial& clsData)
{
    if (HasHandle()) {
        g_moduleExports.BaseInstBroadMessage(m_hMidInst, nMessID, clsData.GetData(), clsData.GetSize());
    }
}

void CApiMidInst::PostFirstPlexer(int nMessID, const CApiSerial& clsData)
{
    if (HasHandle()) {
        g_moduleExports.BaseInstPostFirstPlexer(m_hMidInst, nMessID, clsData.GetData(), clsData.GetSize());
    }
}

void CApiMidInst::PostNextPlexer(int nPlexerID, int nMessID, const CApiSerial& clsData)
{
    if (HasHandle()) {
        g_moduleExports.BaseInstPostNextPlexer(m_hMidInst, nPlexerID, nMessID, clsData.GetData(), clsData.GetSize());
    }
}

void CApiMidInst::PostOneMess(int nPlexerID, int nMessID, const CApiSerial& clsData)
{
    if (HasHandle()) {
        g_moduleExports.BaseInstPostOneMess(m_hMidInst, nPlexerID, nMessID, clsData.GetData(), clsData.GetSize());
    }
}

int CApiMidInst::ClosePlexer(int nPlexerID)
{
    return HasHandle() ? g_moduleExports.BaseInstClosePlexer(m_hMidInst, nPlexerID) : 0;
}

int CApiMidInst::SaveLogToFile()
{
    return HasHandle() ? g_moduleExports.BaseInstSaveLogToFile(m_hMidInst) : 0;
}

int CApiMidInst::ReloadSetupFile()
{
    return m_clsSetupFile.ReloadFile();
}

int CApiMidInst::CloseAll()
{
    return HasHandle() ? g_moduleExports.BaseInstCloseAll(m_hMidInst) : 0;
}

int CApiMidInst::TraceSize(CApiString* pStr)
{
    // Emptied before any check, so every failure path leaves the text empty.
    if (pStr != nullptr) {
        pStr->Empty();
    }
    if (!HasHandle()) {
        return 0;
    }
    if (pStr == nullptr) {
        return g_moduleExports.BaseInstTraceSize(m_hMidInst, nullptr, 0);
    }
    CApiMidTextBuf clsText(enTraceSize);
    // The module writes into a buffer of enTraceSize bytes, and Take turns its return value and
    // the buffer into pStr's text.
    return clsText.Take(g_moduleExports.BaseInstTraceSize(m_hMidInst, clsText.Data(), clsText.Size()), *pStr);
}

CApiMidSetupFile* CApiMidInst::GetSetUpInfo()
{
    return &m_clsSetupFile;
}

CApiMidProxyInst* CApiMidInst::GetProxyInst()
{
    return &m_clsProxyInst;
}

int CApiMidInst::BlockModeCanGoOn()
{
    return HasHandle() ? g_moduleExports.MainInstBlockModeCanGoOn(m_hMidInst) : 0;
}

int CApiMidInst::PostMessage(std::unique_ptr<CApiMidLocalCall> pCall)
{
    // On an early return the unique_ptr still owns pCall and deletes it unrun.
    if (!HasHandle() || !API_ASSERT(pCall != NULL)) {
        return 0;
    }
    // Copied before the call because the order in which the arguments are evaluated is
    // unspecified: reading pCall's fields in the same argument list as pCall.release() could read
    // through a released pointer.
    const std::int32_t nDestPlexerID = pCall->m_nDestPlexerID;
    const std::int32_t nDestClientID = pCall->m_nDestClientID;
    const std::int32_t nSource1 = pCall->m_nSource1;
    const std::int32_t nSource2 = pCall->m_nSource2;
    // release passes ownership to the module; OnModuleLocalCall takes it back as a unique_ptr.
    return g_moduleExports.BaseInstPostMessage(m_hMidInst, nDestPlexerID, nDestClientID, nSource1, nSource2,
                                               pCall.release(), &CApiMidInst::OnModuleLocalCall);
}

int CApiMidInst::OnModuleMessage(void* pOuter, std::int32_t nPlexerID, const std::uint8_t* pRecord,
                                 std::int32_t nLength)
{
    if (!API_ASSERT(pOuter != NULL)) {
        return 0;
    }
    // Valid because CreateMainInstance passed this object as the outer pointer.
    auto* pThis = static_cast<CApiMidInst*>(pOuter);
    if (pThis->m_bDeleting) {
        return 0;
    }
    CApiSerial clsRecord;
    // The record is read as one CApiMidMessItem. A malformed record sets the error and returns 0
    // without calling OnMessage.
    clsRecord.SetBuffer(pRecord, nLength);
    CApiMidMessItem clsMess;
    clsRecord.ReadObj(clsMess);
    if (clsRecord.IsError()) {
        return 0;
    }
    pThis->OnMessage(nPlexerID, clsMess);
    return 1;
}

int CApiMidInst::OnModulePlexerStarted(void* pOuter, std::int32_t nStarted, std::int32_t nPlexerID)
{
    if (!API_ASSERT(pOuter != NULL)) {
        return 0;
    }
    auto* pThis = static_cast<CApiMidInst*>(pOuter);
    // A start report with nStarted 0 is dropped and never reaches OnPlexerStarted.
    if (nStarted == 0 || pThis->m_bDeleting) {
        return 0;
    }
    pThis->OnPlexerStarted(nPlexerID);
    return 1;
}

void CApiMidInst::OnModuleLocalCall(void* pOuter, void* pUser)
{
    // Ownership is taken first, so the call is deleted on every path, including a null outer
    // pointer and a deleting instance.
    const std::unique_ptr<CApiMidLocalCall> pCall(static_cast<CApiMidLocalCall*>(pUser));
    if (pCall == nullptr || !API_ASSERT(pOuter != NULL)) {
        return;
    }
    auto* pThis = static_cast<CApiMidInst*>(pOuter);
    // A call still queued when the main instance goes would find the rest of the program gone.
    if (!pThis->m_bDeleting) {
        pCall->Run(*pThis);
    }
}

/*
 * Wraps the module's proxy-instance handle. Each method checks the handle, then forwards its
 * arguments to the matching entry of g_moduleExports. Setting records are serialized into a
 * CApiSerial byte buffer just for the call. The plexer and control handles the module returns are
 * wrapped in objects owned by this instance's vectors, so the raw pointers handed out stay valid
 * for as long as the instance lives. Text results pass through a CApiMidTextBuf, which keeps the
 * text only when the module answers non-zero.
 */
#include "Lib/middle/CApiMidProxyInst.h"

#include "Lib/middle/ApiModuleBinding.h"
#include "Lib/middle/CApiMidTextBuf.h"
#include "Lib/middle/CApiTcpSockEvent.h"
#include "Lib/middle/CApiUdpSockEvent.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiSerialObj.h"
#include "Lib/util/CApiString.h"

bool CApiMidProxyInst::HasHandle() const
{
    // A null handle makes every method below answer its failure value (0, nullptr or nothing)
    // without calling the module.
    return API_ASSERT(m_hProxyInst != NULL);
}

CApiMidPlexer* CApiMidProxyInst::AddOneProxyInst(int nKey, int bThread)
{
    if (!HasHandle()) {
        return nullptr;
    }
    void* hPlexer = g_moduleExports.Proxy_AddOneProxyInst(m_hProxyInst, nKey, bThread);
    if (hPlexer == nullptr) {
        return nullptr;
    }
    // A null handle from the module is never wrapped. emplace_back returns the new unique_ptr, so
    // the caller gets a raw pointer while m_vecPlexers keeps ownership; growing the vector moves
    // only the unique_ptrs, not the plexers.
    return m_vecPlexers.emplace_back(std::make_unique<CApiMidPlexer>(hPlexer)).get();
}

void CApiMidProxyInst::AddTcpSetting(int nKey, CApiSerialObj& clsSetting, int nSetKey)
{
    if (!HasHandle()) {
        return;
    }
    // The setting goes to the module as bytes; clsBytes exists only until this method returns.
    CApiSerial clsBytes;
    clsBytes.WriteObj(clsSetting);
    g_moduleExports.Proxy_AddTcpSetting(m_hProxyInst, nKey, clsBytes.GetData(), clsBytes.GetSize(), nSetKey);
}

void CApiMidProxyInst::AddUdpSetting(int nKey, CApiSerialObj& clsSetting, int nSetKey)
{
    if (!HasHandle()) {
        return;
    }
    CApiSerial clsBytes;
    clsBytes.WriteObj(clsSetting);
    g_moduleExports.Proxy_AddUdpSetting(m_hProxyInst, nKey, clsBytes.GetData(), clsBytes.GetSize(), nSetKey);
}

int CApiMidProxyInst::AddProxyTable(int nKey, int nEntryID, int nCtrlID, int nProxyMod, int nSetKey)
{
    return HasHandle() ? g_moduleExports.Proxy_AddProxyTable(m_hProxyInst, nKey, nEntryID, nCtrlID, nProxyMod, nSetKey)
                       : 0;
}

CApiMidTcpCtrl* CApiMidProxyInst::AddTcpSockEvent(int nKey, int nCtrlID, CApiTcpSockEvent* pEvent, int bUseProxy,
                                                  int nSetKey)
{
    // pEvent is the pointer the module hands back on every event, so a null one is refused before
    // the control exists.
    if (!HasHandle() || !API_ASSERT(pEvent != NULL)) {
        return nullptr;
    }
    // Handed back unchanged to CApiTcpSockEvent::OnModuleEvent, which takes it for the interface it was.
    void* pClient = static_cast<void*>(pEvent);
    void* hCtrl = g_moduleExports.Proxy_AddTcpSockEvent(m_hProxyInst, nKey, nCtrlID, pClient, bUseProxy, nSetKey);
    if (hCtrl == nullptr) {
        return nullptr;
    }
    // The event object is not owned here; only the control wrapper is.
    return m_vecTcpCtrls.emplace_back(std::make_unique<CApiMidTcpCtrl>(hCtrl)).get();
}

CApiMidUdpCtrl* CApiMidProxyInst::AddUdpSockEvent(int nKey, int nCtrlID, CApiUdpSockEvent* pEvent, int bUseProxy,
                                                  int nSetKey, int nExtra)
{
    if (!HasHandle() || !API_ASSERT(pEvent != NULL)) {
        return nullptr;
    }
    // Handed back unchanged to CApiUdpSockEvent::OnModuleEvent, which takes it for the interface it was.
    void* pClient = static_cast<void*>(pEvent);
    void* hCtrl =
        g_moduleExports.Proxy_AddUdpSockEvent(m_hProxyInst, nKey, nCtrlID, pClient, bUseProxy, nSetKey, nExtra);
    if (hCtrl == nullptr) {
        return nullptr;
    }
    return m_vecUdpCtrls.emplace_back(std::make_unique<CApiMidUdpCtrl>(hCtrl)).get();
}

int CApiMidProxyInst::StartMain()
{
    return HasHandle() ? g_moduleExports.Proxy_StartMain(m_hProxyInst) : 0;
}

int CApiMidProxyInst::TraceSize(int nKey, CApiString* pStr)
{
    // Emptying first means every path, including the one without a handle, leaves pStr empty
    // unless a trace was taken.
    if (pStr != nullptr) {
        pStr->Empty();
    }
    if (!HasHandle()) {
        return 0;
    }
    if (pStr == nullptr) {
        // Without a string the module gets no buffer and a size of 0.
        return g_moduleExports.Proxy_TraceSize(m_hProxyInst, nKey, nullptr, 0);
    }
    CApiMidTextBuf clsText(enTraceSize);
    // Take keeps the text only on a non-zero answer; a zero answer leaves pStr empty.
    return clsText.Take(g_moduleExports.Proxy_TraceSize(m_hProxyInst, nKey, clsText.Data(), clsText.Size()), *pStr);
}

int CApiMidProxyInst::OnStartProxyThread(int nKey)
{
    return HasHandle() ? g_moduleExports.Proxy_OnStartProxyThread(m_hProxyInst, nKey) : 0;
}

int CApiMidProxyInst::OnStartStubThread(int nEntryID)
{
    return HasHandle() ? g_moduleExports.Proxy_OnStartStubThread(m_hProxyInst, nEntryID) : 0;
}

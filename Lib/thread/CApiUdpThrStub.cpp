/*
 * Runs, on the stub's own plexer, the UDP manager that owns a proxied control's socket, and talks
 * to the proxy only through proxy message items. Commands from the proxy arrive through
 * OnSinkMessage and are carried out on the manager. Open, close, attach and sync requests each end
 * with Sync, which reports the stub's plexer id, whether the socket is open, and its registration.
 * Datagrams the manager receives are forwarded to the proxy in the same way. Attach must come
 * first; before it, and after the manager closes, commands are ignored.
 */
#include "Lib/thread/CApiUdpThrStub.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/socket/CApiMcastParam.h"
#include "Lib/thread/CApiBaseInstImple.h"
#include "Lib/thread/CApiProxyMessItem.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"

// The manager reports through this sink's relay, so its events come back here as OnSink calls.
CApiUdpThrStub::CApiUdpThrStub(CApiBaseInstImple& clsInst, std::int32_t nProxyID, int nCtrlId, std::int32_t nSettingId)
    : m_clsInst(clsInst),
      m_nProxyID(nProxyID),
      m_nCtrlID(nCtrlId),
      m_nSettingID(nSettingId),
      m_clsMessLocalPool(clsInst.GetProxyMessPool()),
      m_clsUdp(GetRelay(), &clsInst)
{
}

bool CApiUdpThrStub::Attach(CApiBaseMplexer* pPlexer)
{
    if (!API_ASSERT(pPlexer != NULL) || !API_ASSERT(!m_bAttached)) {
        return false;
    }
    // The stub id is this plexer's id. It serves as the server number in every report and as the
    // return address of every item.
    m_nStubID = static_cast<std::int32_t>(pPlexer->GetPlexerID());
    m_clsUdp.SetCtrlID(m_nCtrlID);
    if (!m_clsUdp.Attach(m_nCtrlID, pPlexer, m_nSettingID, nullptr)) {
        return false;
    }
    m_bAttached = true;
    // A proxy that has not started yet gets no report now; its own Attach asks each stub for one.
    if (m_clsInst.GetRegistry(CApiBaseInstImple::enRegUdp)->IsProxyStarted(m_nProxyID, m_nCtrlID)) {
        Sync();
    }
    return true;
}

void CApiUdpThrStub::OnSinkClosed(int nCtrlId)
{
    (void)nCtrlId;
    m_bAttached = false;
}

void CApiUdpThrStub::OnSinkMessage(int nCtrlId, CApiPlexerItem* pItem)
{
    (void)nCtrlId;
    auto* pCmd = dynamic_cast<CApiProxyMessItem*>(pItem);
    // Commands that arrive before Attach or after close are dropped.
    if (pCmd == nullptr || !m_bAttached) {
        return;
    }
    pCmd->m_clsPayload.Rewind();
    switch (pCmd->m_nCommand) {
    case CApiProxyMessItem::enCmdUdpSendOne:
        OnCmdSendOne(*pCmd);
        break;
    case CApiProxyMessItem::enCmdUdpSendMany:
        OnCmdSendMany(*pCmd);
        break;
    case CApiProxyMessItem::enCmdUdpSetLive:
        OnCmdSetLive(*pCmd);
        break;
    case CApiProxyMessItem::enCmdUdpSetClose:
        m_clsUdp.SetClose();
        Sync();
        break;
    case CApiProxyMessItem::enCmdUdpAttach:
        OnCmdAttach(*pCmd);
        break;
    case CApiProxyMessItem::enCmdUdpSyncAsk:
        Sync();
        break;
    default:
        ApiTraceGlobal(("CApiUdpThrStub unknown command = " + std::to_string(pCmd->m_nCommand) + "\r\n").c_str());
        break;
    }
}

bool CApiUdpThrStub::OnSinkTrace(int nCtrlId, char* pBuffer, int nSize)
{
    // snprintf returns the length of the full text, so the answer is true only when it fitted in
    // nSize bytes without being cut.
    const int nWritten = std::snprintf(pBuffer, static_cast<size_t>(nSize),
                                       "BEGIN CApiUdpThrStub\r\nm_nCtrlID = %d\r\nm_nStubID = %d\r\nm_nProxyID = %d\r\n"
                                       "END============================\r\n",
                                       nCtrlId, m_nStubID, m_nProxyID);
    return nWritten > 0 && nWritten < nSize;
}

void CApiUdpThrStub::OnSinkDatagram(int nCtrlId, const CApiIpPort& clsFrom, const CApiSockUni& clsSock,
                                    const std::uint8_t* pData, int nSize)
{
    (void)nCtrlId;
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdUdpDatagram);
    if (pCmd == nullptr) {
        return;
    }
    CApiIpPort clsSender = clsFrom;
    CApiSockUni clsReg = clsSock;
    // The proxy's OnDatagram reads this layout back in the same order: sender, registration, size,
    // data.
    pCmd->m_clsPayload.WriteObj(clsSender).WriteObj(clsReg).WriteInt(nSize).WriteRaw(pData, nSize);
    // A datagram the proxy cannot take is lost, as datagrams may be.
    m_clsInst.PostMessItem(std::move(pCmd));
}

void CApiUdpThrStub::Sync()
{
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdUdpSync);
    if (pCmd == nullptr) {
        return;
    }
    CApiSockUni clsReg = m_clsUdp.GetSockUni();
    pCmd->m_clsPayload.WriteInt(m_nStubID).WriteInt(m_clsUdp.IsAliveSock() ? 1 : 0).WriteObj(clsReg);
    m_clsInst.PostMessItem(std::move(pCmd));
}

CApiItemPtr<CApiProxyMessItem> CApiUdpThrStub::NewCommand(std::int32_t nCommand)
{
    // Addressed to the proxy's plexer under the control id, with this stub's plexer as the return
    // address.
    return m_clsMessLocalPool.AllocCommand(nCommand, CApiMessAddr(m_nProxyID, m_nCtrlID),
                                           CApiMessAddr(m_nStubID, m_nCtrlID));
}

void CApiUdpThrStub::OnCmdSendOne(CApiProxyMessItem& clsCmd)
{
    CApiSerial& clsPayload = clsCmd.m_clsPayload;
    CApiIpPort clsTo;
    std::int32_t nSize = 0;
    clsPayload.ReadObj(clsTo).ReadInt(nSize);
    // A size beyond the bytes left in the payload, or a closed socket, drops the send without
    // notice. The data is passed in place from the payload, just after the size.
    if (clsPayload.IsError() || nSize < 0 || nSize > clsPayload.GetLeft() || !m_clsUdp.IsAliveSock()) {
        return;
    }
    m_clsUdp.SendOne(clsTo, clsPayload.GetData() + clsPayload.GetPos(), nSize);
}

void CApiUdpThrStub::OnCmdSendMany(CApiProxyMessItem& clsCmd)
{
    CApiSerial& clsPayload = clsCmd.m_clsPayload;
    std::int32_t nCount = 0;
    clsPayload.ReadInt(nCount);
    std::vector<CApiIpPort> vecTo;
    // Reading stops at the first error; the check below then drops the whole command.
    for (std::int32_t nIndex = 0; nIndex < nCount && !clsPayload.IsError(); ++nIndex) {
        CApiIpPort clsTo;
        clsPayload.ReadObj(clsTo);
        vecTo.push_back(clsTo);
    }
    std::int32_t nSize = 0;
    clsPayload.ReadInt(nSize);
    if (clsPayload.IsError() || nSize < 0 || nSize > clsPayload.GetLeft() || !m_clsUdp.IsAliveSock()) {
        return;
    }
    m_clsUdp.SendMany(vecTo, clsPayload.GetData() + clsPayload.GetPos(), nSize);
}

void CApiUdpThrStub::OnCmdSetLive(CApiProxyMessItem& clsCmd)
{
    CApiMcastParam clsParam;
    clsCmd.m_clsPayload.ReadObj(clsParam);
    if (!clsCmd.m_clsPayload.IsError()) {
        // A malformed parameter is skipped, but the proxy still gets a report.
        m_clsUdp.SetLive(clsParam);
    }
    Sync();
}

void CApiUdpThrStub::OnCmdAttach(CApiProxyMessItem& clsCmd)
{
    CApiSockUni clsReg;
    // The handle is released from the item only when the manager took it; otherwise the item keeps
    // it.
    if (clsCmd.m_clsSock.IsValid() && m_clsUdp.AttachSocket(clsCmd.m_clsSock.GetHandle(), clsReg)) {
        (void)clsCmd.m_clsSock.Detach();
    }
    Sync();
}

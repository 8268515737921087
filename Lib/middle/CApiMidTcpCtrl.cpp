/*
 * Forwards a TCP control's operations to the module through its handle. Link parameters are
 * serialized into a temporary CApiSerial and passed as bytes. Packets are passed straight from the
 * caller's CApiSerial. Without a handle, each method answers 0 or nullptr, or does nothing.
 */
#include "Lib/middle/CApiMidTcpCtrl.h"

#include "Lib/middle/ApiModuleBinding.h"
#include "Lib/middle/CApiMidTextBuf.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

bool CApiMidTcpCtrl::HasHandle() const
{
    return API_ASSERT(m_hTcpCtrl != NULL);
}

int CApiMidTcpCtrl::GetPeerName(void* hConn, CApiString& strIP)
{
    strIP.Empty();
    if (!HasHandle()) {
        return 0;
    }
    // A 256-byte buffer; the address is kept only when the module answers non-zero.
    CApiMidTextBuf clsText(enPeerNameSize);
    return clsText.Take(g_moduleExports.CtrlGetPeerName(m_hTcpCtrl, hConn, clsText.Data(), clsText.Size()), strIP);
}

void* CApiMidTcpCtrl::BlockingConnectAttach(void* pLink, int hSock, CApiSerialObj& clsLinkParam)
{
    if (!HasHandle()) {
        return nullptr;
    }
    // The serialized parameters exist only for the duration of the call.
    CApiSerial clsParam;
    clsParam.WriteObj(clsLinkParam);
    return g_moduleExports.CtrlBlockingConnectAttach(m_hTcpCtrl, pLink, hSock, clsParam.GetData(), clsParam.GetSize());
}

void* CApiMidTcpCtrl::Connect(void* pLink, const char* pIP, int nPort, CApiSerialObj& clsLinkParam)
{
    if (!HasHandle()) {
        return nullptr;
    }
    CApiSerial clsParam;
    clsParam.WriteObj(clsLinkParam);
    return g_moduleExports.CtrlConnect(m_hTcpCtrl, pLink, pIP, nPort, clsParam.GetData(), clsParam.GetSize());
}

int CApiMidTcpCtrl::CloseSock(void* hConn)
{
    return HasHandle() ? g_moduleExports.CtrlCloseSock(m_hTcpCtrl, hConn) : 0;
}

int CApiMidTcpCtrl::Shutdown(void* hConn)
{
    return HasHandle() ? g_moduleExports.CtrlShutdown(m_hTcpCtrl, hConn) : 0;
}

void CApiMidTcpCtrl::SendOne(void* hConn, const CApiSerial& clsPacket, int bQueueOnly)
{
    if (HasHandle()) {
        g_moduleExports.CtrlSendOne(m_hTcpCtrl, hConn, clsPacket.GetData(), clsPacket.GetSize(), bQueueOnly);
    }
}

// phConns is passed unchanged as an array of nCount connection handles, and the same packet bytes
// go with it.
void CApiMidTcpCtrl::SendMany(void* const* phConns, int nCount, const CApiSerial& clsPacket, int bQueueOnly)
{
    if (HasHandle()) {
        g_moduleExports.CtrlSendMany(m_hTcpCtrl, phConns, nCount, clsPacket.GetData(), clsPacket.GetSize(),
                                     bQueueOnly);
    }
}

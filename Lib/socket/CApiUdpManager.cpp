/*
 * Runs one UDP control: a single datagram socket registered for reads on its plexer, opened from a
 * setting or adopted from outside. Attach takes the setting, registers the control with the plexer
 * and may open the socket at once; later, SetLive opens it. OpenSocket creates, registers, binds
 * and then applies unicast or multicast options through ApplyMode. Each read report receives one
 * datagram into a per-thread buffer and passes it to the relay. CloseSocket hands the registration
 * back to the plexer, leaves any joined group and resets the socket state. Every other plexer
 * callback is forwarded to the relay under the control id.
 */
#include "Lib/socket/CApiUdpManager.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/socket/ApiSockError.h"
#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/socket/CApiSettingRegistry.h"
#include "Lib/socket/CApiUdpEventRelay.h"
#include "Lib/util/ApiCommon.h"

namespace {

constexpr int kCodeInvalidArgument = 10022;

// One per plexer thread: a plexer may run many UDP controls, and only one receives at a time.
std::uint8_t* DatagramScratch()
{
    // Sized once per thread at enDatagramSize (65536) bytes, so a receive never needs a larger
    // buffer.
    thread_local std::vector<std::uint8_t> scratch(CApiUdpManager::enDatagramSize);
    return scratch.data();
}

void TraceText(CApiString* pStr, const std::string& strText)
{
    if (pStr != nullptr) {
        pStr->Append(strText.c_str(), static_cast<int>(strText.size()));
    } else {
        ApiTraceGlobal(strText.c_str());
    }
}

bool SetIpOption(int hSock, int nOption, const void* pValue, socklen_t nSize, const char* pMgrName)
{
    if (setsockopt(hSock, IPPROTO_IP, nOption, pValue, nSize) == 0) {
        return true;
    }
    ApiTraceSockError(pMgrName, "setsockopt", errno);
    return false;
}

}  // namespace

CApiUdpManager::CApiUdpManager(CApiUdpEventRelay& clsRelay, CApiSettingRegistry* pRegistry)
    : m_clsRelay(clsRelay), m_pRegistry(pRegistry)
{
}

CApiUdpManager::~CApiUdpManager()
{
    CloseSocket();
    if (m_pPlexer != nullptr) {
        m_pPlexer->UnRegClient(m_nCtrlID);
    }
}

int CApiUdpManager::SendOne(const CApiIpPort& clsAddr, const void* pData, int nSize)
{
    if (!API_ASSERT(m_clsSock.IsValid()) || !API_ASSERT(nSize >= 0 && (pData != NULL || nSize == 0))) {
        return -1;
    }
    return m_clsSock.SendTo(pData, nSize, clsAddr);
}

int CApiUdpManager::SendMany(const std::vector<CApiIpPort>& vecAddr, const void* pData, int nSize)
{
    int nSent = 0;
    for (const CApiIpPort& clsAddr : vecAddr) {
        // Counts the addresses that took the datagram, not bytes; a send to 3 addresses with 1
        // failure returns 2.
        nSent += SendOne(clsAddr, pData, nSize) >= 0 ? 1 : 0;
    }
    return nSent;
}

bool CApiUdpManager::AttachSocket(int hSocket, CApiSockUni& clsReg)
{
    // Cleared first so that every failure path leaves the caller with no registration.
    clsReg = CApiSockUni();
    // Requires an attached plexer, no socket open yet and a unicast setting.
    if (!API_ASSERT(m_pPlexer != NULL) || !API_ASSERT(!m_clsSock.IsValid()) || !API_ASSERT(m_clsUdpSet.IsUnicast())) {
        return false;
    }
    if (!m_clsSock.Attach(hSocket)) {
        return false;
    }
    CApiSockUni clsUni(hSocket, -1);
    if (!m_pPlexer->RegReadOnly(clsUni)) {
        (void)m_clsSock.Detach();
        return false;
    }
    m_uSockUnique = clsUni.m_uSockUnique;
    m_bReadOpOn = true;
    clsReg = clsUni;
    return true;
}

bool CApiUdpManager::IsAliveSock() const
{
    return m_clsSock.IsValid();
}

bool CApiUdpManager::SetLive(const CApiMcastParam& clsParam)
{
    if (m_clsSock.IsValid()) {
        // An open socket keeps its parameters; clsParam is ignored in that case.
        return true;
    }
    if (!API_ASSERT(m_pPlexer != NULL)) {
        return false;
    }
    // Stored before opening, because OpenSocket and ApplyMode read the parameters from
    // m_clsUdpSet.
    m_clsUdpSet.m_clsMcastParam = clsParam;
    return OpenSocket();
}

int CApiUdpManager::SetClose()
{
    if (!m_clsSock.IsValid()) {
        return 0;
    }
    CloseSocket();
    return 1;
}

bool CApiUdpManager::GetOneStubHandle(CApiSockUni& clsReg)
{
    clsReg = CApiSockUni();
    return true;
}

void CApiUdpManager::SetCtrlID(int nCtrlId)
{
    m_nCtrlID = nCtrlId;
}

bool CApiUdpManager::Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiUdpSetting* pSetting)
{
    // A manager attaches to one plexer only; a second Attach fails.
    if (!API_ASSERT(pPlexer != NULL) || !API_ASSERT(m_pPlexer == NULL)) {
        return false;
    }
    m_nCtrlID = nCtrlId;
    // A given setting is copied; otherwise the registry must supply one for nSettingId, or Attach
    // fails before registering.
    if (pSetting != nullptr) {
        m_clsUdpSet = *pSetting;
    } else if (!API_ASSERT(m_pRegistry != NULL) ||
               !m_pRegistry->TakeUdpSetting(nSettingId, pPlexer->GetPlexerID(), nCtrlId, m_clsUdpSet)) {
        return false;
    }
    m_nPlexerKind = pPlexer->RegClient(nCtrlId, this);
    // 0 from RegClient means registration failed; nothing has been registered yet, so there is
    // nothing to undo.
    if (m_nPlexerKind == 0) {
        return false;
    }
    m_pPlexer = pPlexer;
    if (m_clsUdpSet.m_bInitialSocketMake != 0 && !OpenSocket()) {
        // Rolls back the registration so that a failed Attach leaves nothing registered with the
        // plexer.
        m_pPlexer->UnRegClient(nCtrlId);
        m_pPlexer = nullptr;
        return false;
    }
    return true;
}

int CApiUdpManager::GetPlexerKind() const
{
    return m_nPlexerKind;
}

CApiSockUni CApiUdpManager::GetSockUni() const
{
    // The pair of handle and unique id tells this socket apart from an earlier one that had the
    // same handle number.
    return m_clsSock.IsValid() ? CApiSockUni(m_clsSock.GetHandle(), m_uSockUnique) : CApiSockUni();
}

void CApiUdpManager::SetMcastInterface(const char* pIp)
{
    m_strMcastIf = pIp != nullptr ? pIp : "";
}

void CApiUdpManager::OnAccept(const CApiSockUni& clsUni)
{
    // A UDP control never listens; a connection handed to it all the same is refused rather than leaked.
    if (m_pPlexer != nullptr) {
        m_pPlexer->PutGarbage(clsUni);
    }
    // Closed here in every case, even when no plexer is attached.
    close(clsUni.m_hSock);
}

int CApiUdpManager::OnSockEvent(int nCode, const CApiSockUni& clsUni)
{
    // A different handle, or none open, means the event belongs to another client.
    if (!m_clsSock.IsValid() || clsUni.m_hSock != m_clsSock.GetHandle()) {
        return enSockNotMine;
    }
    // Same handle number but a different unique id: a report for a socket this control has since
    // closed, so it is acknowledged and ignored.
    if (clsUni.m_uSockUnique != m_uSockUnique) {
        return enSockKnown;
    }
    if (nCode == enSockRead) {
        // One datagram a report: the registration reports again while more are waiting, so other sockets of the
        // plexer get their turn in between. A failure (the answer to an earlier datagram that found no one) is
        // read out and dropped.
        std::uint8_t* pBuffer = DatagramScratch();
        CApiIpPort clsFrom;
        const int nSize = m_clsSock.RecvFrom(pBuffer, enDatagramSize, clsFrom);
        // A negative result (error) is dropped; a zero-length datagram is still delivered.
        if (nSize >= 0) {
            m_clsRelay.OnDatagram(m_nCtrlID, clsFrom, clsUni, pBuffer, nSize);
        }
    }
    return enSockHandled;
}

void CApiUdpManager::OnClose()
{
    CloseSocket();
    // Cleared after CloseSocket so a later Attach starts from defaults; m_pPlexer is nulled too,
    // letting Attach run again.
    m_clsUdpSet = CApiUdpSetting();
    m_pPlexer = nullptr;
    m_clsRelay.OnClosed(m_nCtrlID);
}

void CApiUdpManager::OnTimer(int nTimerId)
{
    m_clsRelay.OnTimer(m_nCtrlID, nTimerId);
}

void CApiUdpManager::OnCheck()
{
    m_clsRelay.OnCheck(m_nCtrlID);
}

void CApiUdpManager::OnMessage(CApiPlexerItem* pItem)
{
    m_clsRelay.OnMessage(m_nCtrlID, pItem);
}

void CApiUdpManager::Trace(int nIndex, CApiString* pStr)
{
    m_clsRelay.OnTrace(m_nCtrlID, pStr);
    TraceText(pStr, "BEGIN CApiUdpManager " + std::to_string(nIndex) + "\r\n");
    // Overlapped operations, kept for the layout of the trace: a receive or send here is over when its call
    // returns.
    TraceText(pStr, "m_nReadOvCount = 0 m_nWriteOvCount = 0\r\n");
    TraceText(pStr, "m_uSockUnique = " + std::to_string(m_uSockUnique) +
                        " m_bReadOpOn = " + std::to_string(m_bReadOpOn ? 1 : 0) + "\r\n");
    TraceText(pStr, "Socket Handle = " + std::to_string(m_clsSock.GetHandle()) + "\r\n");
    TraceText(pStr, "END============================\r\n");
}

bool CApiUdpManager::OpenSocket()
{
    // The name field need not hold a terminator, so its length is bounded by the field size.
    const std::string strName(m_clsUdpSet.m_szMgrName, strnlen(m_clsUdpSet.m_szMgrName, sizeof m_clsUdpSet.m_szMgrName));
    if (!m_clsSock.Create(SOCK_DGRAM)) {
        return false;
    }
    // Registered with unique id -1; the plexer fills in the id that is kept in m_uSockUnique.
    CApiSockUni clsUni(m_clsSock.GetHandle(), -1);
    if (!m_pPlexer->RegReadOnly(clsUni)) {
        m_clsSock.Close();
        return false;
    }
    m_uSockUnique = clsUni.m_uSockUnique;
    m_bReadOpOn = true;
    const std::int32_t nPort = m_clsUdpSet.m_clsMcastParam.m_nPort;
    // A socket that failed to bind would send from a port of the system's choice and receive nothing meant for
    // it, so it is not kept.
    if (!m_clsSock.Bind("", nPort > 0 ? nPort : 0)) {
        ApiTraceGlobal((strName + " Bind port = " + std::to_string(nPort) + " failed\r\n").c_str());
        CloseSocket();
        return false;
    }
    // For a system-chosen port the actual port is read back only so that the trace can show it.
    if (nPort < 1) {
        CApiIpPort clsLocal;
        (void)m_clsSock.GetSockName(clsLocal);
        ApiTraceGlobal((strName + " Bind random port = " + std::to_string(clsLocal.m_nPort) + "\r\n").c_str());
    } else {
        ApiTraceGlobal((strName + " Bind port = " + std::to_string(nPort) + "\r\n").c_str());
    }
    if (!ApplyMode(strName.c_str())) {
        CloseSocket();
        return false;
    }
    return true;
}

bool CApiUdpManager::ApplyMode(const char* pMgrName)
{
    const CApiMcastParam& clsParam = m_clsUdpSet.m_clsMcastParam;
    const int hSock = m_clsSock.GetHandle();
    // Plain unicast sets both buffer sizes and needs no IP options.
    if (clsParam.IsUnicast()) {
        return m_clsSock.SetBuffers(m_clsUdpSet.m_nReadBuffSize, m_clsUdpSet.m_nWriteBuffSize);
    }
    in_addr clsIf{};
    // Default interface INADDR_ANY, replaced only when SetMcastInterface gave an address.
    clsIf.s_addr = htonl(INADDR_ANY);
    // An interface string that is not a dotted IPv4 address fails the mode, reported with the
    // invalid-argument code.
    if (!m_strMcastIf.IsEmpty() && inet_pton(AF_INET, m_strMcastIf.GetData(), &clsIf) != 1) {
        ApiTraceSockCode(pMgrName, "setsockopt", kCodeInvalidArgument);
        return false;
    }
    if (clsParam.IsMember()) {
        ip_mreq clsMembership{};
        clsMembership.imr_interface = clsIf;
        const std::string strGroup(clsParam.m_szGroupIP, strnlen(clsParam.m_szGroupIP, sizeof clsParam.m_szGroupIP));
        if (inet_pton(AF_INET, strGroup.c_str(), &clsMembership.imr_multiaddr) != 1) {
            ApiTraceSockCode(pMgrName, "setsockopt", kCodeInvalidArgument);
            return false;
        }
        // A member only receives, so only its read buffer is set (0 for the write size).
        if (!m_clsSock.SetBuffers(m_clsUdpSet.m_nReadBuffSize, 0) ||
            !SetIpOption(hSock, IP_ADD_MEMBERSHIP, &clsMembership, sizeof clsMembership, pMgrName)) {
            return false;
        }
        // Kept so that CloseSocket can leave exactly the group that was joined.
        m_clsMembership = clsMembership;
        m_bJoined = true;
        return true;
    }
    // A sender: the time-to-live of multicast datagrams is its own option, apart from that of unicast ones.
    const int nTimeToLive = clsParam.m_nTimeToLive;
    // A sender only sends, so only its write buffer is set.
    if (!m_clsSock.SetBuffers(0, m_clsUdpSet.m_nWriteBuffSize) ||
        !SetIpOption(hSock, IP_MULTICAST_TTL, &nTimeToLive, sizeof nTimeToLive, pMgrName)) {
        return false;
    }
    // IP_MULTICAST_IF is set only when an interface was given; otherwise the system's routes
    // choose.
    return m_strMcastIf.IsEmpty() || SetIpOption(hSock, IP_MULTICAST_IF, &clsIf, sizeof clsIf, pMgrName);
}

void CApiUdpManager::CloseSocket()
{
    if (!m_clsSock.IsValid()) {
        return;
    }
    // The registration goes back to the plexer before the handle is closed, while the handle still
    // identifies this socket.
    if (m_bReadOpOn && m_pPlexer != nullptr) {
        m_pPlexer->PutGarbage(CApiSockUni(m_clsSock.GetHandle(), m_uSockUnique));
    }
    if (m_bJoined) {
        // Leaves the group before closing; a failure here is ignored because the socket is closed
        // next anyway.
        setsockopt(m_clsSock.GetHandle(), IPPROTO_IP, IP_DROP_MEMBERSHIP, &m_clsMembership, sizeof m_clsMembership);
        m_bJoined = false;
    }
    m_clsSock.Close();
    // Reset so that GetSockUni and OnSockEvent cannot match a stale registration.
    m_uSockUnique = -1;
    m_bReadOpOn = false;
}

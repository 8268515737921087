/*
 * Runs one stub's side of a thread proxy: socket events reported by the socket manager through the
 * OnSink calls become proxy commands posted to the proxy's plexer, and commands from the proxy,
 * arriving through OnSinkMessage, become socket-manager calls. Each connection is a pooled stub
 * item whose address is the link object the socket manager reports it with, and whose id (pool
 * slot plus unique serial) is how the proxy names it. Attach must run before anything else; before
 * it, and after OnSinkClosed drops the pool, commands and accepts are ignored. A connection whose
 * news cannot be posted to the proxy is closed quietly.
 */
#include "Lib/thread/CApiThrStubManager.h"

#include <cstdio>
#include <string>

#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/socket/CApiLinkParam.h"
#include "Lib/socket/CApiSockManager.h"
#include "Lib/thread/CApiBaseInstImple.h"
#include "Lib/thread/CApiProxyInstImple.h"
#include "Lib/thread/CApiProxyManager.h"
#include "Lib/thread/CApiProxyMessItem.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

CApiThrStubManager::CApiThrStubManager(CApiBaseInstImple& clsInst, std::int32_t nProxyID, int nCtrlId, int nProxyMod,
                                       std::int32_t nSettingId)
    : m_clsInst(clsInst),
      m_nProxyID(nProxyID),
      m_nCtrlID(nCtrlId),
      m_nSettingID(nSettingId),
      m_clsMessLocalPool(clsInst.GetProxyMessPool())
{
    // The plain socket manager serves the thread mode; any other mode gets the batching manager,
    // with this stub as its event sink.
    if (nProxyMod == CApiProxyInstImple::PROXY_MODE_THREAD) {
        m_pCtrl = std::make_unique<CApiSockManager>(GetRelay(), &clsInst);
    } else {
        m_pCtrl = std::make_unique<CApiProxyManager>(*this, &clsInst);
    }
}

CApiThrStubManager::~CApiThrStubManager()
{
    // The socket manager goes first: its connections must not report to items that are gone.
    m_pCtrl.reset();
}

bool CApiThrStubManager::Attach(CApiBaseMplexer* pPlexer)
{
    // Attach may run only once, with a plexer; a second call asserts and fails.
    if (!API_ASSERT(pPlexer != NULL) || !API_ASSERT(m_pItemMem == NULL)) {
        return false;
    }
    // The pool exists before the control joins, so events it raises during joining find it; it is
    // dropped again if joining fails, leaving the stub as it was.
    m_pItemMem = std::make_unique<CApiIndexPool<CApiThrStubItem>>();
    m_pCtrl->SetCtrlID(m_nCtrlID);
    if (!m_pCtrl->Attach(m_nCtrlID, pPlexer, m_nSettingID, nullptr)) {
        m_pItemMem.reset();
        return false;
    }
    // The stub's id is its plexer's id, used as the sender address of every command and sent back
    // to the proxy in connect and adopt answers.
    m_nStubID = static_cast<std::int32_t>(pPlexer->GetPlexerID());
    return true;
}

int CApiThrStubManager::GetConnCount() const
{
    // Zero before Attach and after the socket manager has closed.
    return m_pItemMem != nullptr ? m_pItemMem->GetCount() : 0;
}

void CApiThrStubManager::OnSinkClosed(int nCtrlId)
{
    (void)nCtrlId;
    // The socket manager has dropped every connection without events: the items go with them.
    m_pItemMem.reset();
}

void CApiThrStubManager::OnSinkMessage(int nCtrlId, CApiPlexerItem* pItem)
{
    (void)nCtrlId;
    // Only proxy commands are handled; other items, and everything once the pool is gone, are
    // ignored.
    auto* pCmd = dynamic_cast<CApiProxyMessItem*>(pItem);
    if (pCmd == nullptr || m_pItemMem == nullptr) {
        return;
    }
    // Reading starts at the payload's beginning whatever position the writer left.
    pCmd->m_clsPayload.Rewind();
    switch (pCmd->m_nCommand) {
    case CApiProxyMessItem::enCmdConnect:
        OnCmdConnect(*pCmd);
        break;
    case CApiProxyMessItem::enCmdAcceptAns:
        OnCmdAcceptAns(*pCmd);
        break;
    case CApiProxyMessItem::enCmdSend:
        OnCmdSend(*pCmd);
        break;
    case CApiProxyMessItem::enCmdSendMany:
        OnCmdSendMany(*pCmd);
        break;
    case CApiProxyMessItem::enCmdClose:
        OnCmdClose(*pCmd);
        break;
    case CApiProxyMessItem::enCmdShutdown:
        OnCmdShutdown(*pCmd);
        break;
    case CApiProxyMessItem::enCmdAdopt:
        OnCmdAdopt(*pCmd);
        break;
    default:
        ApiTraceGlobal(("CApiThrStubManager unknown command = " + std::to_string(pCmd->m_nCommand) + "\r\n").c_str());
        break;
    }
}

bool CApiThrStubManager::OnSinkTrace(int nCtrlId, char* pBuffer, int nSize)
{
    // snprintf returns the length it wanted to write, so a text of 120 bytes in a 64-byte buffer
    // gives 120 and the call reports false.
    const int nWritten = std::snprintf(pBuffer, static_cast<size_t>(nSize),
                                       "BEGIN CApiThrStubManager\r\nm_nCtrlID = %d\r\nm_nStubID = %d\r\n"
                                       "m_nProxyID = %d\r\nm_pItemMem = %d\r\nEND============================\r\n",
                                       nCtrlId, m_nStubID, m_nProxyID, GetConnCount());
    return nWritten > 0 && nWritten < nSize;
}

void* CApiThrStubManager::OnSinkAccept(int nCtrlId, void* hConn, const char* pPeerIp)
{
    (void)nCtrlId;
    if (m_pItemMem == nullptr) {
        return nullptr;
    }
    // The registry is asked on each accept until every proxy has started; from then on the answer
    // is kept and no longer asked.
    if (!m_bAllProxyStarted) {
        m_bAllProxyStarted = m_clsInst.GetRegistry(CApiBaseInstImple::enRegTcp)->IsProxyStarted(m_nProxyID, m_nCtrlID);
        if (!m_bAllProxyStarted) {
            ApiTraceGlobal("m_bAllProxyStarted = FALSE\r\n");
            return nullptr;
        }
    }
    // The accepted item has no proxy id yet; the proxy's enCmdAcceptAns supplies it or refuses the
    // connection.
    CApiThrStubItem* pItem = NewItem(CApiThrStubItem::enAcceptWait, CApiThrItemId());
    if (pItem == nullptr) {
        return nullptr;
    }
    pItem->m_hConn = hConn;
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdAccepted);
    if (pCmd != nullptr) {
        CApiThrItemId clsId = pItem->GetId();
        pCmd->m_clsPayload.WriteObj(clsId).WriteString(pPeerIp);
    }
    // Without a posted enCmdAccepted the proxy could never name the item, so it goes back to the
    // pool and no link object is returned.
    if (pCmd == nullptr || !Post(std::move(pCmd))) {
        ReleaseItem(pItem);
        return nullptr;
    }
    return pItem;
}

void CApiThrStubManager::OnSinkPacket(int nCtrlId, void* pLinkObj, const std::uint8_t* pPacket, int nSize,
                                      std::int32_t nBatchCount)
{
    (void)nCtrlId;
    CApiThrStubItem* pItem = FromLink(pLinkObj);
    // Packets of a connection being closed quietly are dropped.
    if (pItem == nullptr || pItem->m_bClosedByProxy) {
        return;
    }
    // While the client's answer is awaited, each packet is kept as batch count, size and bytes;
    // two packets of 10 and 20 bytes leave two records and a count of 2, replayed in order by
    // OnCmdAcceptAns.
    if (pItem->m_nSockState == CApiThrStubItem::enAcceptWait) {
        pItem->m_clsPending.WriteInt(nBatchCount).WriteInt(nSize).WriteRaw(pPacket, nSize);
        ++pItem->m_nPendCount;
        return;
    }
    // Packets in any other state, such as a connect still in progress, are dropped.
    if (pItem->m_nSockState == CApiThrStubItem::enConnected && !PostPacket(pItem, pPacket, nSize, nBatchCount)) {
        CloseQuietly(pItem);
    }
}

void CApiThrStubManager::OnSinkConnClosed(int nCtrlId, void* pLinkObj)
{
    (void)nCtrlId;
    CApiThrStubItem* pItem = FromLink(pLinkObj);
    if (pItem == nullptr) {
        return;
    }
    // An accepted connection still waiting has no proxy id; its proxy learns of the close when its
    // answer finds the item gone.
    if (!pItem->m_bClosedByProxy && !pItem->m_clsProxyItem.IsNone()) {
        PostClosed(pItem->m_clsProxyItem);
    }
    ReleaseItem(pItem);
}

void CApiThrStubManager::OnSinkConnected(int nCtrlId, void* pLinkObj)
{
    (void)nCtrlId;
    CApiThrStubItem* p = FromLink(pLinkObj);
    if (p == nullptr || !API_ASSERT(CApiThrStubItem::enTryConnect == p->m_nSockState)) {
        return;
    }
    // The state changes before the post, so a failed post closes a connected item.
    p->m_nSockState = CApiThrStubItem::enConnected;
    CApiString strIp;
    m_pCtrl->GetPeerName(p->m_hConn, strIp);
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdConnected);
    if (pCmd != nullptr) {
        pCmd->m_clsPayload.WriteObj(p->m_clsProxyItem).WriteString(strIp);
    }
    // A failed post closes quietly, so the close event later releases the item without posting
    // enCmdClosed.
    if (pCmd == nullptr || !Post(std::move(pCmd))) {
        CloseQuietly(p);
    }
}

CApiThrStubItem* CApiThrStubManager::NewItem(std::int32_t nState, const CApiThrItemId& clsProxyItem)
{
    CApiThrStubItem* pItem = m_pItemMem->Alloc();
    if (pItem == nullptr) {
        return nullptr;
    }
    pItem->m_nSockState = nState;
    pItem->m_clsProxyItem = clsProxyItem;
    // The serial tells successive uses of one pool slot apart, so an id held by the proxy for an
    // earlier connection no longer matches.
    pItem->m_nUniqueID = ApiGetOneSerial();
    return pItem;
}

CApiThrStubItem* CApiThrStubManager::FromLink(void* pLinkObj) const
{
    auto* pItem = static_cast<CApiThrStubItem*>(pLinkObj);
    // IsLive rejects an address the pool does not currently have handed out.
    if (m_pItemMem == nullptr || !API_ASSERT(m_pItemMem->IsLive(pItem))) {
        return nullptr;
    }
    return pItem;
}

CApiThrStubItem* CApiThrStubManager::FindById(const CApiThrItemId& clsId) const
{
    // The slot comes from the class index; the unique id must match and the item must not be
    // closed, so a command for an ended connection is ignored.
    CApiThrStubItem* pItem = m_pItemMem->GetnTh(clsId.m_nClassIndex);
    if (pItem == nullptr || pItem->m_nUniqueID != clsId.m_nUniqueID ||
        pItem->m_nSockState >= CApiThrStubItem::enClosed) {
        return nullptr;
    }
    return pItem;
}

void CApiThrStubManager::ReleaseItem(CApiThrStubItem* pItem)
{
    m_pItemMem->Release(pItem);
}

void CApiThrStubManager::CloseQuietly(CApiThrStubItem* pItem)
{
    // The flag is set before CloseSock so that a close event raised inside the call posts nothing
    // to the proxy, and packets still arriving are dropped.
    pItem->m_bClosedByProxy = true;
    // The socket manager reports the close (at once, or once the connection's current event is over), and the
    // item goes then.
    m_pCtrl->CloseSock(pItem->m_hConn);
}

CApiItemPtr<CApiProxyMessItem> CApiThrStubManager::NewCommand(std::int32_t nCommand)
{
    // Commands go to the proxy's plexer and name this stub's plexer as sender, both under the same
    // control id.
    return m_clsMessLocalPool.AllocCommand(nCommand, CApiMessAddr(m_nProxyID, m_nCtrlID),
                                           CApiMessAddr(m_nStubID, m_nCtrlID));
}

bool CApiThrStubManager::Post(CApiItemPtr<CApiProxyMessItem> pCmd)
{
    // Only a result of 1 counts as posted.
    return m_clsInst.PostMessItem(std::move(pCmd)) == 1;
}

bool CApiThrStubManager::PostPacket(CApiThrStubItem* pItem, const std::uint8_t* pPacket, int nSize,
                                    std::int32_t nBatchCount)
{
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdPacket);
    if (pCmd == nullptr) {
        return false;
    }
    // The batch count travels in the argument; the payload holds the proxy item id, the size and
    // the packet bytes.
    pCmd->m_nArgument = nBatchCount;
    pCmd->m_clsPayload.WriteObj(pItem->m_clsProxyItem).WriteInt(nSize).WriteRaw(pPacket, nSize);
    return Post(std::move(pCmd));
}

void CApiThrStubManager::PostClosed(const CApiThrItemId& clsProxyItem)
{
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdClosed);
    // When no command can be allocated the proxy is not told; the caller releases or keeps the
    // item either way.
    if (pCmd != nullptr) {
        CApiThrItemId clsId = clsProxyItem;
        pCmd->m_clsPayload.WriteObj(clsId);
        Post(std::move(pCmd));
    }
}

void CApiThrStubManager::OnCmdConnect(CApiProxyMessItem& clsCmd)
{
    CApiThrItemId clsProxyItem;
    CApiString strIp;
    std::int32_t nPort = 0;
    CApiLinkParam clsLink;
    // The payload is proxy item id, IP, port and link parameters; a malformed one is dropped
    // without an answer.
    clsCmd.m_clsPayload.ReadObj(clsProxyItem).ReadString(strIp).ReadInt(nPort).ReadObj(clsLink);
    if (clsCmd.m_clsPayload.IsError()) {
        return;
    }
    // The item is created before Connect because its address is the link object the socket manager
    // is given.
    CApiThrStubItem* pItem = NewItem(CApiThrStubItem::enTryConnect, clsProxyItem);
    void* hConn = pItem != nullptr ? m_pCtrl->Connect(pItem, strIp, nPort, clsLink) : nullptr;
    CApiThrItemId clsStubItem;
    if (hConn != nullptr) {
        pItem->m_hConn = hConn;
        clsStubItem = pItem->GetId();
    } else if (pItem != nullptr) {
        ReleaseItem(pItem);
        pItem = nullptr;
    }
    CApiItemPtr<CApiProxyMessItem> pAnswer = NewCommand(CApiProxyMessItem::enCmdConnectAns);
    if (pAnswer != nullptr) {
        CApiMessAddr clsStub(m_nStubID, m_nCtrlID);
        // The answer is result (1 or 0), proxy item id, stub item id and this stub's address,
        // which the proxy needs to command the item.
        pAnswer->m_clsPayload.WriteInt(hConn != nullptr ? 1 : 0)
            .WriteObj(clsProxyItem)
            .WriteObj(clsStubItem)
            .WriteObj(clsStub);
    }
    // A proxy that never gets the answer cannot name the stub item, so the connection is closed
    // quietly.
    if ((pAnswer == nullptr || !Post(std::move(pAnswer))) && pItem != nullptr) {
        CloseQuietly(pItem);
    }
}

void CApiThrStubManager::OnCmdAcceptAns(CApiProxyMessItem& clsCmd)
{
    std::int32_t nResult = 0;
    CApiThrItemId clsStubItem;
    CApiThrItemId clsProxyItem;
    // The answer is result (1 when the client keeps the connection), stub item id and proxy item
    // id.
    clsCmd.m_clsPayload.ReadInt(nResult).ReadObj(clsStubItem).ReadObj(clsProxyItem);
    if (clsCmd.m_clsPayload.IsError()) {
        return;
    }
    CApiThrStubItem* pItem = FindById(clsStubItem);
    if (pItem == nullptr || pItem->m_nSockState != CApiThrStubItem::enAcceptWait) {
        // The connection ended while the client was asked: the proxy learns of it only now.
        if (pItem == nullptr && nResult == 1) {
            PostClosed(clsProxyItem);
        }
        return;
    }
    // A refused connection is closed without telling the proxy.
    if (nResult != 1) {
        CloseQuietly(pItem);
        return;
    }
    // The proxy id is set before the replay because PostPacket writes it into every packet
    // command.
    pItem->m_clsProxyItem = clsProxyItem;
    pItem->m_nSockState = CApiThrStubItem::enConnected;
    // The buffered records move into a local serial and the item's buffer is emptied before the
    // replay.
    CApiSerial clsPending;
    clsPending.AttachMem(pItem->m_clsPending.Mem());
    const std::int32_t nPendCount = pItem->m_nPendCount;
    pItem->m_clsPending.Init();
    pItem->m_nPendCount = 0;
    clsPending.Rewind();
    CApiSerial clsPacket;
    for (std::int32_t nIndex = 0; nIndex < nPendCount; ++nIndex) {
        std::int32_t nBatchCount = -1;
        // Each record reads as a batch count and a memory block of size plus bytes; a truncated
        // record ends the replay.
        clsPending.ReadInt(nBatchCount).ReadMem(clsPacket);
        if (clsPending.IsError()) {
            break;
        }
        // A packet the proxy cannot be sent closes the connection and ends the replay.
        if (!PostPacket(pItem, clsPacket.GetData(), clsPacket.GetSize(), nBatchCount)) {
            CloseQuietly(pItem);
            return;
        }
    }
}

void CApiThrStubManager::OnCmdSend(CApiProxyMessItem& clsCmd)
{
    CApiSerial& clsPayload = clsCmd.m_clsPayload;
    CApiThrItemId clsStubItem;
    std::int32_t nQueueOnly = 0;
    std::int32_t nSize = 0;
    // The payload is stub item id, queue-only flag, size and then the bytes in place; a size of
    // 100 with 60 bytes left drops the command.
    clsPayload.ReadObj(clsStubItem).ReadInt(nQueueOnly).ReadInt(nSize);
    if (clsPayload.IsError() || nSize < 0 || nSize > clsPayload.GetLeft()) {
        return;
    }
    if (CApiThrStubItem* pItem = FindById(clsStubItem)) {
        // Bytes are sent straight from the command's buffer at the read position; a command for an
        // unknown or closed item is dropped.
        m_pCtrl->SendOne(pItem->m_hConn, clsPayload.GetData() + clsPayload.GetPos(), nSize, nQueueOnly != 0);
    }
}

void CApiThrStubManager::OnCmdSendMany(CApiProxyMessItem& clsCmd)
{
    CApiSerial& clsPayload = clsCmd.m_clsPayload;
    std::int32_t nCount = 0;
    // The payload holds a count and that many stub item ids; ids that no longer resolve are left
    // out, so fewer handles than the count may be sent to.
    clsPayload.ReadInt(nCount);
    std::vector<void*> vecConns;
    for (std::int32_t nIndex = 0; nIndex < nCount && !clsPayload.IsError(); ++nIndex) {
        CApiThrItemId clsStubItem;
        clsPayload.ReadObj(clsStubItem);
        if (CApiThrStubItem* pItem = clsPayload.IsError() ? nullptr : FindById(clsStubItem)) {
            vecConns.push_back(pItem->m_hConn);
        }
    }
    std::int32_t nQueueOnly = 0;
    std::int32_t nSize = 0;
    clsPayload.ReadInt(nQueueOnly).ReadInt(nSize);
    // The same size bound as a single send.
    if (clsPayload.IsError() || nSize < 0 || nSize > clsPayload.GetLeft()) {
        return;
    }
    m_pCtrl->SendMany(vecConns.data(), static_cast<int>(vecConns.size()), clsPayload.GetData() + clsPayload.GetPos(),
                      nSize, nQueueOnly != 0);
}

void CApiThrStubManager::OnCmdClose(CApiProxyMessItem& clsCmd)
{
    CApiThrItemId clsStubItem;
    clsCmd.m_clsPayload.ReadObj(clsStubItem);
    // The proxy asked for the close, so no enCmdClosed goes back.
    if (CApiThrStubItem* pItem = clsCmd.m_clsPayload.IsError() ? nullptr : FindById(clsStubItem)) {
        CloseQuietly(pItem);
    }
}

void CApiThrStubManager::OnCmdShutdown(CApiProxyMessItem& clsCmd)
{
    CApiThrItemId clsStubItem;
    clsCmd.m_clsPayload.ReadObj(clsStubItem);
    if (CApiThrStubItem* pItem = clsCmd.m_clsPayload.IsError() ? nullptr : FindById(clsStubItem)) {
        m_pCtrl->Shutdown(pItem->m_hConn);
    }
}

void CApiThrStubManager::OnCmdAdopt(CApiProxyMessItem& clsCmd)
{
    CApiThrItemId clsProxyItem;
    CApiLinkParam clsLink;
    clsCmd.m_clsPayload.ReadObj(clsProxyItem).ReadObj(clsLink);
    // The socket is the socket manager's from the call on, or closed with the command.
    const int hSocket = clsCmd.m_clsPayload.IsError() ? -1 : clsCmd.m_clsSock.Detach();
    // Only a valid socket gets an item, which starts connected since the socket already is.
    CApiThrStubItem* pItem = hSocket >= 0 ? NewItem(CApiThrStubItem::enConnected, clsProxyItem) : nullptr;
    void* hConn = nullptr;
    if (pItem != nullptr) {
        hConn = m_pCtrl->AttachConnected(pItem, hSocket, clsLink);
    } else if (hSocket >= 0) {
        // With no item for it, the socket is handed to a local CApiBaseSock dropped at the end of
        // the branch rather than left unowned.
        CApiBaseSock clsDrop;
        (void)clsDrop.Attach(hSocket);
    }
    CApiString strIp;
    CApiThrItemId clsStubItem;
    if (hConn != nullptr) {
        pItem->m_hConn = hConn;
        clsStubItem = pItem->GetId();
        // The peer's IP goes into the answer, as the proxy gets no separate connected command for
        // an adopted socket.
        m_pCtrl->GetPeerName(hConn, strIp);
    } else if (pItem != nullptr) {
        // A socket the socket manager refused leaves no item; the answer carries 0 and an empty
        // stub item id.
        ReleaseItem(pItem);
        pItem = nullptr;
    }
    CApiItemPtr<CApiProxyMessItem> pAnswer = NewCommand(CApiProxyMessItem::enCmdAdoptAns);
    if (pAnswer != nullptr) {
        CApiMessAddr clsStub(m_nStubID, m_nCtrlID);
        // The answer is result, peer IP, proxy item id, stub item id and this stub's address.
        pAnswer->m_clsPayload.WriteInt(hConn != nullptr ? 1 : 0)
            .WriteString(strIp)
            .WriteObj(clsProxyItem)
            .WriteObj(clsStubItem)
            .WriteObj(clsStub);
    }
    // As with a connect, a stub item the proxy cannot learn of is closed quietly.
    if ((pAnswer == nullptr || !Post(std::move(pAnswer))) && pItem != nullptr) {
        CloseQuietly(pItem);
    }
}

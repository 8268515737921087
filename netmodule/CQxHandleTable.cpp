/*
 * Keeps one process-wide registry of the handles given out, mapping each raw pointer to its kind
 * and the main instance it belongs to, and owns the main instances and the blocking requests.
 * AddMainInstance registers an instance with its proxy instance and setup file; AddPlexer,
 * AddTcpCtrl and AddUdpCtrl attach objects to whichever main instance owns the given proxy;
 * DeleteMainInstance drops every entry with that owner. A lookup gives the handle back only when
 * it was registered with the asked kind. One mutex guards both maps and the vector; closing an
 * instance and destroying a blocking request happen after it is released.
 */
#include "netmodule/CQxHandleTable.h"

#include <utility>

#include "Lib/socket/CApiBlockingIo.h"
#include "Lib/thread/CApiMiddleInstImple.h"

// A function-local static: built on the first call and destroyed at exit.
CQxHandleTable& CQxHandleTable::Get()
{
    static CQxHandleTable clsTable;
    return clsTable;
}

// Popping from the back fixes the order, newest first.
CQxHandleTable::~CQxHandleTable()
{
    // The latest first, the reverse of their creation.
    while (!m_vecInstances.empty()) {
        m_vecInstances.pop_back();
    }
}

CApiMiddleInstImple* CQxHandleTable::AddMainInstance(std::shared_ptr<CApiMiddleInstImple> pInst)
{
    CApiMiddleInstImple* pRaw = pInst.get();
    std::lock_guard lock(m_mtx);
    // All three entries name pRaw as owner; a key already present is overwritten.
    m_mapHandles[pRaw] = {EKind::MainInst, pRaw};
    m_mapHandles[pRaw->GetProxyInst()] = {EKind::ProxyInst, pRaw};
    m_mapHandles[pRaw->GetSetUpInfo()] = {EKind::SetupFile, pRaw};
    m_vecInstances.push_back(std::move(pInst));
    return pRaw;
}

bool CQxHandleTable::DeleteMainInstance(const void* hInst)
{
    std::shared_ptr<CApiMiddleInstImple> pInst;
    {
        std::lock_guard lock(m_mtx);
        // Only the main instance's own handle is accepted; its proxy or setup file handle gives
        // false.
        if (!HasKind(hInst, EKind::MainInst)) {
            return false;
        }
        // Removes every entry owned by this instance: its own, its proxy's, its setup file's and
        // all plexers and controls added through its proxy.
        std::erase_if(m_mapHandles, [hInst](const auto& clsEntry) { return clsEntry.second.pOwner == hInst; });
        for (auto it = m_vecInstances.begin(); it != m_vecInstances.end(); ++it) {
            if (it->get() == hInst) {
                // Moved out so that the table's reference is dropped; the instance goes when pInst
                // leaves scope after CloseAll, unless another holder remains.
                pInst = std::move(*it);
                m_vecInstances.erase(it);
                break;
            }
        }
    }
    // Outside the lock: closing waits for plexers, whose callbacks may call exports.
    if (pInst != nullptr) {
        pInst->CloseAll();
    }
    return true;
}

std::shared_ptr<CApiMiddleInstImple> CQxHandleTable::GetProcessInstance()
{
    std::lock_guard lock(m_mtx);
    // The newest instance is the process-wide one; the returned copy keeps it alive while the
    // caller uses it.
    return m_vecInstances.empty() ? nullptr : m_vecInstances.back();
}

void CQxHandleTable::AddPlexer(const CApiProxyInstImple* pProxy, CApiBaseMplexer* pPlexer)
{
    AddOwned(pProxy, pPlexer, EKind::Plexer);
}

void CQxHandleTable::AddTcpCtrl(const CApiProxyInstImple* pProxy, CApiTcpSockCtrl* pCtrl)
{
    AddOwned(pProxy, pCtrl, EKind::TcpCtrl);
}

void CQxHandleTable::AddUdpCtrl(const CApiProxyInstImple* pProxy, CApiUdpSockCtrl* pCtrl)
{
    AddOwned(pProxy, pCtrl, EKind::UdpCtrl);
}

CApiBlockingIo* CQxHandleTable::AddBlocking(std::unique_ptr<CApiBlockingIo> pIo)
{
    CApiBlockingIo* pRaw = pIo.get();
    std::lock_guard lock(m_mtx);
    m_mapBlocking[pRaw] = std::move(pIo);
    return pRaw;
}

bool CQxHandleTable::DeleteBlocking(const void* hIo)
{
    std::unique_ptr<CApiBlockingIo> pIo;
    {
        std::lock_guard lock(m_mtx);
        const auto it = m_mapBlocking.find(hIo);
        if (it == m_mapBlocking.end()) {
            return false;
        }
        // Moved out so the request is destroyed when pIo leaves scope, after the lock has been
        // released.
        pIo = std::move(it->second);
        m_mapBlocking.erase(it);
    }
    return true;
}

CApiMiddleInstImple* CQxHandleTable::FindMainInstance(const void* h)
{
    return static_cast<CApiMiddleInstImple*>(Find(h, EKind::MainInst));
}

CApiProxyInstImple* CQxHandleTable::FindProxyInst(const void* h)
{
    return static_cast<CApiProxyInstImple*>(Find(h, EKind::ProxyInst));
}

CApiSetupFile* CQxHandleTable::FindSetupFile(const void* h)
{
    return static_cast<CApiSetupFile*>(Find(h, EKind::SetupFile));
}

CApiBaseMplexer* CQxHandleTable::FindPlexer(const void* h)
{
    return static_cast<CApiBaseMplexer*>(Find(h, EKind::Plexer));
}

CApiTcpSockCtrl* CQxHandleTable::FindTcpCtrl(const void* h)
{
    return static_cast<CApiTcpSockCtrl*>(Find(h, EKind::TcpCtrl));
}

CApiUdpSockCtrl* CQxHandleTable::FindUdpCtrl(const void* h)
{
    return static_cast<CApiUdpSockCtrl*>(Find(h, EKind::UdpCtrl));
}

CApiBlockingIo* CQxHandleTable::FindBlocking(const void* h)
{
    std::lock_guard lock(m_mtx);
    const auto it = m_mapBlocking.find(h);
    return it == m_mapBlocking.end() ? nullptr : it->second.get();
}

void* CQxHandleTable::Find(const void* h, EKind eKind)
{
    std::lock_guard lock(m_mtx);
    // Handed back as the very pointer that was registered, which names an object of the kind's class.
    return HasKind(h, eKind) ? const_cast<void*>(h) : nullptr;
}

bool CQxHandleTable::HasKind(const void* h, EKind eKind) const
{
    const auto it = m_mapHandles.find(h);
    return it != m_mapHandles.end() && it->second.eKind == eKind;
}

// A null object is not registered. When the proxy has no entry, the object is left out too, and
// its later lookups give nullptr; otherwise it takes the proxy's owner.
void CQxHandleTable::AddOwned(const CApiProxyInstImple* pProxy, const void* h, EKind eKind)
{
    if (h == nullptr) {
        return;
    }
    std::lock_guard lock(m_mtx);
    const auto it = m_mapHandles.find(pProxy);
    if (it != m_mapHandles.end()) {
        m_mapHandles[h] = {eKind, it->second.pOwner};
    }
}

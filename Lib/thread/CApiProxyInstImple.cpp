/*
 * Holds what the instance declares before it starts: one entry per plexer key with its TCP and UDP
 * settings, its controls, and its server table of stub plexers. StartMain registers every entry's
 * controls in the instance's TCP and UDP registries, then starts each entry plexer and each valid
 * server plexer with the instance as owner. Each entry plexer's start then calls
 * OnStartProxyThread to attach its controls, and each server plexer's start calls
 * OnStartStubThread to attach its stub. All lists are guarded by one lock, and declarations are
 * meant to come before StartMain.
 */
#include "Lib/thread/CApiProxyInstImple.h"

#include <string>
#include <utility>

#include "Lib/socket/CApiSockManager.h"
#include "Lib/socket/CApiTcpEventRelay.h"
#include "Lib/socket/CApiUdpEventRelay.h"
#include "Lib/socket/CApiUdpManager.h"
#include "Lib/socket/CApiWndMplexer.h"
#include "Lib/thread/CApiBaseInstImple.h"
#include "Lib/thread/CApiThrProxyManager.h"
#include "Lib/thread/CApiThrStubManager.h"
#include "Lib/thread/CApiUdpThrProxy.h"
#include "Lib/thread/CApiUdpThrStub.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiString.h"

void CApiProxyInstImple::CPlexerDeleter::operator()(CApiBaseMplexer* pPlexer) const
{
    // Thread plexers end through their Release; window plexers are deleted directly.
    if (m_bThread) {
        static_cast<CApiThrMplexer*>(pPlexer)->Release();
    } else {
        delete pPlexer;
    }
}

CApiProxyInstImple::CApiProxyInstImple(CApiBaseInstImple& clsInst) : m_clsInst(clsInst) {}

CApiProxyInstImple::~CApiProxyInstImple() = default;

CApiBaseMplexer* CApiProxyInstImple::AddOneProxyInst(std::int32_t nKey, int bThread)
{
    CApiAutoLock lock(m_clsLock);
    const int m_nInstCount = static_cast<int>(m_vecEntries.size());
    // A key already used by an entry or by a server-table row is refused without a report, because
    // entries and server rows share one id space for GetPlexer. A full list is refused with a
    // report.
    if (!API_ASSERT(0 <= m_nInstCount && m_nInstCount < enInstCount) || IsPlexerIdTaken(nKey)) {
        return nullptr;
    }
    auto pEntry = std::make_unique<SEntry>();
    pEntry->m_nKey = nKey;
    if (bThread != 0) {
        // The deleter is chosen together with the plexer type, so each plexer is ended the way its
        // own kind needs.
        pEntry->m_pPlexer = CPlexerPtr(new CApiThrMplexer, CPlexerDeleter(true));
    } else {
        pEntry->m_pPlexer = CPlexerPtr(new CApiWndMplexer, CPlexerDeleter(false));
    }
    m_vecEntries.push_back(std::move(pEntry));
    return m_vecEntries.back()->m_pPlexer.get();
}

int CApiProxyInstImple::AddTcpSetting(std::int32_t nKey, const CApiTcpSetting& clsSetting, std::int32_t nSetKey)
{
    CApiAutoLock lock(m_clsLock);
    SEntry* pInst = FindEntry(nKey);
    if (!API_ASSERT(pInst != NULL)) {
        return 0;
    }
    const int m_nTcpSetCount = static_cast<int>(pInst->m_vecTcpSet.size());
    // With enSetCount settings already present, the new one is reported and dropped. The answer is
    // the current count either way, so an unchanged count shows the refusal.
    if (API_ASSERT(0 <= m_nTcpSetCount && m_nTcpSetCount < enSetCount)) {
        pInst->m_vecTcpSet.push_back({nSetKey, clsSetting});
        // The stored copy takes nSetKey as its setting id, whatever id the caller's setting
        // carried.
        pInst->m_vecTcpSet.back().m_clsSetting.m_nSettingID = nSetKey;
    }
    return static_cast<int>(pInst->m_vecTcpSet.size());
}

int CApiProxyInstImple::AddUdpSetting(std::int32_t nKey, const CApiUdpSetting& clsSetting, std::int32_t nSetKey)
{
    CApiAutoLock lock(m_clsLock);
    SEntry* pInst = FindEntry(nKey);
    if (!API_ASSERT(pInst != NULL)) {
        return 0;
    }
    const int m_nUdpSetCount = static_cast<int>(pInst->m_vecUdpSet.size());
    if (API_ASSERT(0 <= m_nUdpSetCount && m_nUdpSetCount < enSetCount)) {
        pInst->m_vecUdpSet.push_back({nSetKey, clsSetting});
        pInst->m_vecUdpSet.back().m_clsSetting.m_nSettingID = nSetKey;
    }
    return static_cast<int>(pInst->m_vecUdpSet.size());
}

int CApiProxyInstImple::AddProxyTable(std::int32_t nKey, std::int32_t nEntryId, int nCtrlId, int nProxyMod,
                                      std::int32_t nSetKey)
{
    CApiAutoLock lock(m_clsLock);
    SEntry* pInst = FindEntry(nKey);
    if (!API_ASSERT(pInst != NULL)) {
        return 0;
    }
    // The entry id names a plexer of its own, which no other plexer may share.
    if (API_ASSERT(!IsPlexerIdTaken(nEntryId))) {
        auto pInfo = std::make_unique<SServerInfo>();
        pInfo->m_nEntryID = nEntryId;
        pInfo->m_nCtrlID = nCtrlId;
        pInfo->m_nProxyMod = nProxyMod;
        pInfo->m_nSetKey = nSetKey;
        // Every server row gets a thread plexer of its own, which StartMain starts under the entry
        // id when RegisterEntry has left the row valid.
        pInfo->m_pPlexer.reset(new CApiThrMplexer);
        pInst->m_vecServer.push_back(std::move(pInfo));
    }
    return static_cast<int>(pInst->m_vecServer.size());
}

CApiTcpSockCtrl* CApiProxyInstImple::AddTcpSockEvent(std::int32_t nKey, int nCtrlId, void* pClientObj, int bUseProxy,
                                                     std::int32_t nSetKey)
{
    CApiAutoLock lock(m_clsLock);
    SEntry* pInst = FindEntry(nKey);
    if (!API_ASSERT(pInst != NULL)) {
        return nullptr;
    }
    const int m_nTcpCtrlCount = static_cast<int>(pInst->m_vecTcpCtrl.size());
    const STcpCtrl* pTcp = FindTcpCtrl(*pInst, nCtrlId);
    const ApiTcpEventFunc m_pfnTcpEvent = m_clsInst.GetTcpEventFunc();
    // The control is refused when the list is full, when the control id is already used in this
    // entry, or when the instance gives no TCP callback; all three are reported.
    if (!API_ASSERT(0 <= m_nTcpCtrlCount && m_nTcpCtrlCount < enSetCount) || !API_ASSERT(pTcp == NULL) ||
        !API_ASSERT(m_pfnTcpEvent != NULL)) {
        return nullptr;
    }
    STcpCtrl clsCtrl;
    clsCtrl.m_nCtrlID = nCtrlId;
    clsCtrl.m_bUseProxy = bUseProxy != 0;
    clsCtrl.m_nSetKey = nSetKey;
    // The relay lives on the heap, so the reference the manager keeps to it stays valid when the
    // vector moves the STcpCtrl on growth.
    clsCtrl.m_pRelay = std::make_unique<CApiTcpEventRelay>(m_pfnTcpEvent, pClientObj);
    // A proxied control talks to its server-table stub through the instance; an unproxied one runs
    // its own sockets on the entry's plexer.
    if (clsCtrl.m_bUseProxy) {
        clsCtrl.m_pCtrl = std::make_unique<CApiThrProxyManager>(*clsCtrl.m_pRelay, m_clsInst);
    } else {
        clsCtrl.m_pCtrl = std::make_unique<CApiSockManager>(*clsCtrl.m_pRelay, &m_clsInst);
    }
    pInst->m_vecTcpCtrl.push_back(std::move(clsCtrl));
    return pInst->m_vecTcpCtrl.back().m_pCtrl.get();
}

CApiUdpSockCtrl* CApiProxyInstImple::AddUdpSockEvent(std::int32_t nKey, int nCtrlId, void* pClientObj, int bUseProxy,
                                                     std::int32_t nSetKey, std::int32_t nExtra)
{
    CApiAutoLock lock(m_clsLock);
    SEntry* pInst = FindEntry(nKey);
    if (!API_ASSERT(pInst != NULL)) {
        return nullptr;
    }
    const int m_nUdpCtrlCount = static_cast<int>(pInst->m_vecUdpCtrl.size());
    const SUdpCtrl* pUdp = FindUdpCtrl(*pInst, nCtrlId);
    const ApiUdpEventFunc m_pfnUdpEvent = m_clsInst.GetUdpEventFunc();
    if (!API_ASSERT(0 <= m_nUdpCtrlCount && m_nUdpCtrlCount < enSetCount) || !API_ASSERT(pUdp == NULL) ||
        !API_ASSERT(m_pfnUdpEvent != NULL)) {
        return nullptr;
    }
    SUdpCtrl clsCtrl;
    clsCtrl.m_nCtrlID = nCtrlId;
    clsCtrl.m_bUseProxy = bUseProxy != 0;
    clsCtrl.m_nSetKey = nSetKey;
    clsCtrl.m_nExtra = nExtra;
    // Unlike TCP, the UDP choice comes from the server table and not from bUseProxy. A UDP control
    // only becomes a thread proxy when AddProxyTable named its control id, with a proxy mode above
    // PROXY_MODE_NULL, before this call.
    clsCtrl.m_bThrProxy = IsServed(*pInst, nCtrlId);
    clsCtrl.m_pRelay = std::make_unique<CApiUdpEventRelay>(m_pfnUdpEvent, pClientObj);
    if (clsCtrl.m_bThrProxy) {
        clsCtrl.m_pCtrl = std::make_unique<CApiUdpThrProxy>(*clsCtrl.m_pRelay, m_clsInst);
    } else {
        clsCtrl.m_pCtrl = std::make_unique<CApiUdpManager>(*clsCtrl.m_pRelay, &m_clsInst);
    }
    pInst->m_vecUdpCtrl.push_back(std::move(clsCtrl));
    return pInst->m_vecUdpCtrl.back().m_pCtrl.get();
}

int CApiProxyInstImple::StartMain()
{
    // Every registration is in place before the first plexer runs; the plexers start outside the lock, so that
    // a plexer-started callback on the calling thread may wait for another plexer's thread.
    std::vector<std::pair<CApiBaseMplexer*, std::int32_t>> vecStarts;
    {
        CApiAutoLock lock(m_clsLock);
        // A second call is reported and answered with 0, so no entry is registered or started
        // twice.
        if (!API_ASSERT(!m_bStarted)) {
            return 0;
        }
        m_bStarted = true;
        for (const std::unique_ptr<SEntry>& pEntry : m_vecEntries) {
            // Registration also settles each server row's m_bValid, which the loop just below
            // reads, so it has to run first.
            RegisterEntry(*pEntry);
            vecStarts.emplace_back(pEntry->m_pPlexer.get(), pEntry->m_nKey);
            for (const std::unique_ptr<SServerInfo>& pServer : pEntry->m_vecServer) {
                if (pServer->m_bValid) {
                    vecStarts.emplace_back(pServer->m_pPlexer.get(), pServer->m_nEntryID);
                }
            }
        }
    }
    bool bAllStarted = true;
    for (const auto& [pPlexer, nPlexerID] : vecStarts) {
        // Start is called before the && so that every plexer is attempted even after an earlier
        // failure; the answer is 1 only when all of them started.
        bAllStarted = pPlexer->Start(static_cast<std::uint32_t>(nPlexerID), 0, &m_clsInst) && bAllStarted;
    }
    return bAllStarted ? 1 : 0;
}

int CApiProxyInstImple::TraceSize(std::int32_t nKey, CApiString* pStr)
{
    CApiAutoLock lock(m_clsLock);
    const SEntry* pInst = FindEntry(nKey);
    if (!API_ASSERT(pInst != NULL)) {
        return 0;
    }
    // Writes the entry's key and the size of each of its five lists; an unknown key writes nothing
    // and answers 0.
    ApiTraceField(pStr, "m_nKey", pInst->m_nKey);
    ApiTraceField(pStr, "m_nTcpSetCount", static_cast<std::int64_t>(pInst->m_vecTcpSet.size()));
    ApiTraceField(pStr, "m_nUdpSetCount", static_cast<std::int64_t>(pInst->m_vecUdpSet.size()));
    ApiTraceField(pStr, "m_nTcpCtrlCount", static_cast<std::int64_t>(pInst->m_vecTcpCtrl.size()));
    ApiTraceField(pStr, "m_nUdpCtrlCount", static_cast<std::int64_t>(pInst->m_vecUdpCtrl.size()));
    ApiTraceField(pStr, "m_nProxyTableCount", static_cast<std::int64_t>(pInst->m_vecServer.size()));
    return 1;
}

int CApiProxyInstImple::OnStartProxyThread(std::int32_t nKey)
{
    CApiAutoLock lock(m_clsLock);
    SEntry* pInst = FindEntry(nKey);
    if (!API_ASSERT(pInst != NULL)) {
        return 0;
    }
    bool bAllAttached = true;
    // Each control gets its id and is attached to the entry's plexer under the lock. A failed
    // attach does not stop the remaining controls, but it turns the answer to 0.
    for (STcpCtrl& clsCtrl : pInst->m_vecTcpCtrl) {
        clsCtrl.m_pCtrl->SetCtrlID(clsCtrl.m_nCtrlID);
        bAllAttached = clsCtrl.m_pCtrl->Attach(clsCtrl.m_nCtrlID, pInst->m_pPlexer.get(), clsCtrl.m_nSetKey, nullptr) &&
                       bAllAttached;
    }
    for (SUdpCtrl& clsCtrl : pInst->m_vecUdpCtrl) {
        clsCtrl.m_pCtrl->SetCtrlID(clsCtrl.m_nCtrlID);
        bAllAttached = clsCtrl.m_pCtrl->Attach(clsCtrl.m_nCtrlID, pInst->m_pPlexer.get(), clsCtrl.m_nSetKey, nullptr) &&
                       bAllAttached;
    }
    return bAllAttached ? 1 : 0;
}

int CApiProxyInstImple::OnStartStubThread(std::int32_t nEntryId)
{
    CApiAutoLock lock(m_clsLock);
    SServerInfo* pInfo = FindServer(nEntryId);
    // Refused with a report when the row is unknown, was made invalid at registration, or already
    // has a stub, so a stub is attached at most once.
    if (!API_ASSERT(pInfo != NULL) || !API_ASSERT(pInfo->m_bValid) ||
        !API_ASSERT(pInfo->m_pTcpStub == NULL && pInfo->m_pUdpStub == NULL)) {
        return 0;
    }
    std::int32_t nProxyID = -1;
    // Finds the key of the entry whose server table holds this row; that key is the proxy side the
    // stub talks to. Without a break the last match wins, and since server ids are unique only one
    // row can match.
    for (const std::unique_ptr<SEntry>& pEntry : m_vecEntries) {
        for (const std::unique_ptr<SServerInfo>& pServer : pEntry->m_vecServer) {
            nProxyID = pServer.get() == pInfo ? pEntry->m_nKey : nProxyID;
        }
    }
    // m_bTcp was set by RegisterEntry: a TCP control with the row's control id makes a TCP stub,
    // anything else a UDP stub.
    if (pInfo->m_bTcp) {
        auto pStub = std::make_unique<CApiThrStubManager>(m_clsInst, nProxyID, pInfo->m_nCtrlID, pInfo->m_nProxyMod,
                                                          pInfo->m_nSetKey);
        // A stub that fails to attach is destroyed and not stored, which leaves the row open for
        // another call.
        if (!pStub->Attach(pInfo->m_pPlexer.get())) {
            return 0;
        }
        pInfo->m_pTcpStub = std::move(pStub);
        return 1;
    }
    auto pStub = std::make_unique<CApiUdpThrStub>(m_clsInst, nProxyID, pInfo->m_nCtrlID, pInfo->m_nSetKey);
    if (!pStub->Attach(pInfo->m_pPlexer.get())) {
        return 0;
    }
    pInfo->m_pUdpStub = std::move(pStub);
    return 1;
}

CApiBaseMplexer* CApiProxyInstImple::GetPlexer(std::int32_t nPlexerID)
{
    CApiAutoLock lock(m_clsLock);
    // Entry keys are checked first, then server rows; since AddOneProxyInst and AddProxyTable keep
    // the two id sets apart, at most one of them can match.
    if (const SEntry* pEntry = FindEntry(nPlexerID)) {
        return pEntry->m_pPlexer.get();
    }
    const SServerInfo* pInfo = FindServer(nPlexerID);
    return pInfo != nullptr ? pInfo->m_pPlexer.get() : nullptr;
}

CApiThrStubManager* CApiProxyInstImple::GetTcpStub(std::int32_t nEntryId)
{
    CApiAutoLock lock(m_clsLock);
    const SServerInfo* pInfo = FindServer(nEntryId);
    return pInfo != nullptr ? pInfo->m_pTcpStub.get() : nullptr;
}

CApiProxyInstImple::SEntry* CApiProxyInstImple::FindEntry(std::int32_t nKey)
{
    // Linear searches by key or id; the lists are capped at enInstCount and enSetCount, and the
    // first match wins.
    for (const std::unique_ptr<SEntry>& pEntry : m_vecEntries) {
        if (pEntry->m_nKey == nKey) {
            return pEntry.get();
        }
    }
    return nullptr;
}

CApiProxyInstImple::SServerInfo* CApiProxyInstImple::FindServer(std::int32_t nEntryId)
{
    for (const std::unique_ptr<SEntry>& pEntry : m_vecEntries) {
        for (const std::unique_ptr<SServerInfo>& pInfo : pEntry->m_vecServer) {
            if (pInfo->m_nEntryID == nEntryId) {
                return pInfo.get();
            }
        }
    }
    return nullptr;
}

bool CApiProxyInstImple::IsPlexerIdTaken(std::int32_t nPlexerID)
{
    return FindEntry(nPlexerID) != nullptr || FindServer(nPlexerID) != nullptr;
}

const CApiTcpSetting* CApiProxyInstImple::FindTcpSet(const SEntry& clsEntry, std::int32_t nSetKey)
{
    for (const STcpSet& clsSet : clsEntry.m_vecTcpSet) {
        if (clsSet.m_nSetKey == nSetKey) {
            return &clsSet.m_clsSetting;
        }
    }
    return nullptr;
}

const CApiUdpSetting* CApiProxyInstImple::FindUdpSet(const SEntry& clsEntry, std::int32_t nSetKey)
{
    for (const SUdpSet& clsSet : clsEntry.m_vecUdpSet) {
        if (clsSet.m_nSetKey == nSetKey) {
            return &clsSet.m_clsSetting;
        }
    }
    return nullptr;
}

CApiProxyInstImple::STcpCtrl* CApiProxyInstImple::FindTcpCtrl(SEntry& clsEntry, int nCtrlId)
{
    for (STcpCtrl& clsCtrl : clsEntry.m_vecTcpCtrl) {
        if (clsCtrl.m_nCtrlID == nCtrlId) {
            return &clsCtrl;
        }
    }
    return nullptr;
}

CApiProxyInstImple::SUdpCtrl* CApiProxyInstImple::FindUdpCtrl(SEntry& clsEntry, int nCtrlId)
{
    for (SUdpCtrl& clsCtrl : clsEntry.m_vecUdpCtrl) {
        if (clsCtrl.m_nCtrlID == nCtrlId) {
            return &clsCtrl;
        }
    }
    return nullptr;
}

bool CApiProxyInstImple::IsServed(const SEntry& clsEntry, int nCtrlId)
{
    for (const std::unique_ptr<SServerInfo>& pInfo : clsEntry.m_vecServer) {
        // Only a row whose proxy mode is above PROXY_MODE_NULL counts; a row with the same control
        // id and a lower mode does not.
        if (pInfo->m_nCtrlID == nCtrlId && pInfo->m_nProxyMod > PROXY_MODE_NULL) {
            return true;
        }
    }
    return false;
}

void CApiProxyInstImple::RegisterEntry(SEntry& clsEntry)
{
    CApiSockRegistry* pTcpReg = m_clsInst.GetRegistry(CApiBaseInstImple::enRegTcp);
    CApiSockRegistry* pUdpReg = m_clsInst.GetRegistry(CApiBaseInstImple::enRegUdp);
    for (const std::unique_ptr<SServerInfo>& pServer : clsEntry.m_vecServer) {
        // A control id found among the TCP controls makes the row TCP; otherwise a UDP control has
        // to carry that id, or the row is reported and made invalid.
        pServer->m_bTcp = FindTcpCtrl(clsEntry, pServer->m_nCtrlID) != nullptr;
        const SUdpCtrl* pUdp = pServer->m_bTcp ? nullptr : FindUdpCtrl(clsEntry, pServer->m_nCtrlID);
        pServer->m_bValid = pServer->m_bTcp || API_ASSERT(pUdp != NULL);
    }
    // A control is registered as what it is; a control served through the server table that is not proxied, or
    // the other way round, is reported.
    for (const STcpCtrl& clsCtrl : clsEntry.m_vecTcpCtrl) {
        const STcpCtrl* pTcp = &clsCtrl;
        if (IsServed(clsEntry, clsCtrl.m_nCtrlID)) {
            API_ASSERT(pTcp->m_bUseProxy);
        } else {
            API_ASSERT(!pTcp->m_bUseProxy);
        }
        const CApiMessAddr clsAddr(clsEntry.m_nKey, clsCtrl.m_nCtrlID);
        const CApiTcpSetting* pSet = FindTcpSet(clsEntry, clsCtrl.m_nSetKey);
        // A proxied control registers at the entry's address with its setting, or with a default
        // one when its set key names none. An unproxied control needs a setting and registers as a
        // stub under the entry's key.
        if (clsCtrl.m_bUseProxy) {
            pTcpReg->AddProxy(clsCtrl.m_nCtrlID, clsAddr,
                              pSet != nullptr ? CApiSockRegistry::CSetting(*pSet) : CApiSockRegistry::CSetting());
        } else if (API_ASSERT(pSet != NULL)) {
            pTcpReg->AddStub(clsCtrl.m_nCtrlID, clsAddr, clsEntry.m_nKey, *pSet);
        }
    }
    for (const SUdpCtrl& clsCtrl : clsEntry.m_vecUdpCtrl) {
        const SUdpCtrl* pUdp = &clsCtrl;
        if (IsServed(clsEntry, clsCtrl.m_nCtrlID)) {
            API_ASSERT(pUdp->m_bUseProxy);
        } else {
            API_ASSERT(!pUdp->m_bUseProxy);
        }
        const CApiMessAddr clsAddr(clsEntry.m_nKey, clsCtrl.m_nCtrlID);
        const CApiUdpSetting* pSet = FindUdpSet(clsEntry, clsCtrl.m_nSetKey);
        // A UDP thread proxy is always registered with a default setting, whatever set key was
        // declared.
        if (clsCtrl.m_bThrProxy) {
            pUdpReg->AddProxy(clsCtrl.m_nCtrlID, clsAddr, CApiSockRegistry::CSetting());
        } else if (API_ASSERT(pSet != NULL)) {
            pUdpReg->AddStub(clsCtrl.m_nCtrlID, clsAddr, clsEntry.m_nKey, *pSet);
        }
    }
    for (const std::unique_ptr<SServerInfo>& pServer : clsEntry.m_vecServer) {
        const SServerInfo* pInfo = pServer.get();
        // A row that is already invalid, or has no proxy mode, stays out of the registry;
        // StartMain then neither starts its plexer, nor can OnStartStubThread attach a stub for
        // it.
        if (!pInfo->m_bValid || !API_ASSERT(pInfo->m_nProxyMod != PROXY_MODE_NULL)) {
            pServer->m_bValid = false;
            continue;
        }
        // The stub registers at the server's own plexer (the entry id) with the control's id, tied
        // to the entry key it serves.
        const CApiMessAddr clsAddr(pInfo->m_nEntryID, pInfo->m_nCtrlID);
        if (pInfo->m_bTcp) {
            const CApiTcpSetting* pSet = FindTcpSet(clsEntry, pInfo->m_nSetKey);
            // The row stays valid only when its setting exists and the registry accepts the stub.
            pServer->m_bValid =
                API_ASSERT(pSet != NULL) && pTcpReg->AddStub(pInfo->m_nCtrlID, clsAddr, clsEntry.m_nKey, *pSet);
        } else {
            const CApiUdpSetting* pSet = FindUdpSet(clsEntry, pInfo->m_nSetKey);
            pServer->m_bValid =
                API_ASSERT(pSet != NULL) && pUdpReg->AddStub(pInfo->m_nCtrlID, clsAddr, clsEntry.m_nKey, *pSet);
        }
    }
}

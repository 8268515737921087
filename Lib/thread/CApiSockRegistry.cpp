/*
 * Keeps the proxy and stub registrations of the start under one lock, so the thread that fills
 * them and the plexer threads that attach later see one state. Each add appends to a list capped
 * at enRegCount. A take finds an entry by plexer and control, hands out its setting and marks it
 * started, so a second take of the same entry fails. GetStubs and IsProxyStarted let a proxy learn
 * its stub plexers and whether they are all up.
 */
#include "Lib/thread/CApiSockRegistry.h"

#include "Lib/util/ApiCommon.h"

bool CApiSockRegistry::AddProxy(int nCtrlId, const CApiMessAddr& clsAddr, const CSetting& clsSetting)
{
    CApiAutoLock lock(m_clsLock);
    // The cap is checked before the append, so each list holds at most 32 entries; any further add
    // reports and fails.
    if (m_clsRegProxy.size() >= enRegCount) {
        g_ApiAssert(__FILE__, __LINE__, "FALSE");
        return false;
    }
    m_clsRegProxy.push_back({nCtrlId, false, clsAddr, clsSetting});
    return true;
}

bool CApiSockRegistry::AddStub(int nCtrlId, const CApiMessAddr& clsAddr, std::int32_t nProxyID,
                               const CSetting& clsSetting)
{
    CApiAutoLock lock(m_clsLock);
    if (m_clsRegStub.size() >= enRegCount) {
        g_ApiAssert(__FILE__, __LINE__, "FALSE");
        return false;
    }
    m_clsRegStub.push_back({nCtrlId, clsAddr, nProxyID, clsSetting, false});
    return true;
}

// A registration matches only when its address, the kind held in its setting variant and that
// setting's id all agree, so a TCP take never picks a UDP registration on the same address.
template <typename TSetting>
bool CApiSockRegistry::TakeStubOf(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, TSetting& clsSetting)
{
    CApiAutoLock lock(m_clsLock);
    const CApiMessAddr clsAddr(static_cast<std::int32_t>(uPlexerId), nCtrlId);
    for (size_t i = 0; i < m_clsRegStub.size(); ++i) {
        const TSetting* pSetting = std::get_if<TSetting>(&m_clsRegStub[i].m_clsSetting);
        if (!(m_clsRegStub[i].m_clsAddr == clsAddr) || pSetting == nullptr || pSetting->m_nSettingID != nSettingId) {
            continue;
        }
        if (!API_ASSERT(!m_clsRegStub[i].m_bStarted)) {
            return false;
        }
        m_clsRegStub[i].m_bStarted = true;
        clsSetting = *pSetting;
        return true;
    }
    // No registration matched: the assert reports it and yields false.
    const bool bRegStubStart = false;
    return API_ASSERT(bRegStubStart);
}

bool CApiSockRegistry::TakeStub(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, CApiTcpSetting& clsSetting)
{
    return TakeStubOf(nSettingId, uPlexerId, nCtrlId, clsSetting);
}

bool CApiSockRegistry::TakeStub(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, CApiUdpSetting& clsSetting)
{
    return TakeStubOf(nSettingId, uPlexerId, nCtrlId, clsSetting);
}

bool CApiSockRegistry::TakeProxy(std::uint32_t uPlexerId, int nCtrlId, CSetting& clsSetting)
{
    CApiAutoLock lock(m_clsLock);
    const CApiMessAddr clsAddr(static_cast<std::int32_t>(uPlexerId), nCtrlId);
    for (SRegProxy& clsReg : m_clsRegProxy) {
        if (!(clsReg.m_clsAddr == clsAddr)) {
            continue;
        }
        if (!API_ASSERT(!clsReg.m_bStarted)) {
            return false;
        }
        clsReg.m_bStarted = true;
        clsSetting = clsReg.m_clsSetting;
        return true;
    }
    const bool bRegProxyStart = false;
    return API_ASSERT(bRegProxyStart);
}

bool CApiSockRegistry::GetStubs(std::int32_t nProxyID, int nCtrlId, std::vector<std::int32_t>& vecStubs)
{
    vecStubs.clear();
    bool bAllStarted = true;
    CApiAutoLock lock(m_clsLock);
    for (const SRegStub& clsReg : m_clsRegStub) {
        if (clsReg.m_nProxyID == nProxyID && clsReg.m_nCtrlID == nCtrlId) {
            vecStubs.push_back(clsReg.m_clsAddr.m_nPlexerID);
            // Example: stubs of proxy 5, control 2, on plexers 7 and 8, with only 7 started, give
            // {7, 8} and false.
            bAllStarted = bAllStarted && clsReg.m_bStarted;
        }
    }
    return bAllStarted && !vecStubs.empty();
}

bool CApiSockRegistry::IsProxyStarted(std::int32_t nProxyID, int nCtrlId)
{
    CApiAutoLock lock(m_clsLock);
    for (const SRegProxy& clsReg : m_clsRegProxy) {
        if (clsReg.m_clsAddr == CApiMessAddr(nProxyID, nCtrlId)) {
            return clsReg.m_bStarted;
        }
    }
    // A proxy with no registration for the address counts as not started.
    return false;
}

/*
 * Forwards a plexer's garbage registration, id lookup and timer calls to the bound module exports
 * by handle. Without a handle, each call is reported by API_ASSERT and returns 0 without calling
 * the module.
 */
#include "Lib/middle/CApiMidPlexer.h"

#include "Lib/middle/ApiModuleBinding.h"
#include "Lib/util/ApiCommon.h"

bool CApiMidPlexer::HasHandle() const
{
    return API_ASSERT(m_hPlexer != NULL);
}

int CApiMidPlexer::RegGarbage(int nID, void* pArgument, QxGarbageFunc pfnFunc)
{
    return HasHandle() ? g_moduleExports.MevRegGarbageToPlexer(m_hPlexer, nID, pArgument, pfnFunc) : 0;
}

int CApiMidPlexer::GetPlexerID()
{
    return HasHandle() ? g_moduleExports.MevBaseGetPlexerID(m_hPlexer) : 0;
}

int CApiMidPlexer::SetTimer(int nTargetID, int nTimerID, int nIntervalMs)
{
    return HasHandle() ? g_moduleExports.MevBaseSetTimer(m_hPlexer, nTargetID, nTimerID, nIntervalMs) : 0;
}

int CApiMidPlexer::KillTimer(int nTargetID, int nTimerID)
{
    return HasHandle() ? g_moduleExports.MevBaseKillTimer(m_hPlexer, nTargetID, nTimerID) : 0;
}

// The plexer's exports, called on the plexer's own thread.
#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/util/ApiCommon.h"
#include "netmodule/CQxHandleTable.h"
#include "netmodule/QxExportSupport.h"

namespace {

// Plexers registered in the table, such as those Dll_Ory_Proxy_AddOneProxyInst adds, are found
// here. Any other pointer yields null, and each export answers 0.
CApiBaseMplexer* FindPlexer(void* plexer)
{
    return CQxHandleTable::Get().FindPlexer(plexer);
}

}  // namespace

int32_t Dll_Ory_MevRegGarbageToPlexer(void* plexer, int32_t id, void* argument, QxGarbageFunc function)
{
    return QxGuard(0, [&] {
        CApiBaseMplexer* pPlexer = FindPlexer(plexer);
        return API_ASSERT(pPlexer != NULL) ? pPlexer->RegGarbage(id, argument, function) : 0;
    });
}

int32_t Dll_Ory_MevBaseGetPlexerID(void* plexer)
{
    return QxGuard(0, [&] {
        CApiBaseMplexer* pPlexer = FindPlexer(plexer);
        // The cast narrows whatever GetPlexerID returns to the contract's int32. A 0 answer can
        // also mean the handle was unknown.
        return API_ASSERT(pPlexer != NULL) ? static_cast<int32_t>(pPlexer->GetPlexerID()) : 0;
    });
}

int32_t Dll_Ory_MevBaseSetTimer(void* plexer, int32_t targetId, int32_t timerId, int32_t intervalMs)
{
    return QxGuard(0, [&] {
        CApiBaseMplexer* pPlexer = FindPlexer(plexer);
        return API_ASSERT(pPlexer != NULL) ? pPlexer->SetTimer(targetId, timerId, intervalMs) : 0;
    });
}

int32_t Dll_Ory_MevBaseKillTimer(void* plexer, int32_t targetId, int32_t timerId)
{
    return QxGuard(0, [&] {
        CApiBaseMplexer* pPlexer = FindPlexer(plexer);
        return API_ASSERT(pPlexer != NULL) ? pPlexer->KillTimer(targetId, timerId) : 0;
    });
}

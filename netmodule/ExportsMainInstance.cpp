// The main instance's exports: creating and deleting it, posting work to its plexers, closing, tracing, and the
// objects embedded in it.
#include <memory>

#include "Lib/thread/CApiMiddleInstImple.h"
#include "Lib/util/ApiCommon.h"
#include "netmodule/CQxHandleTable.h"
#include "netmodule/QxExportSupport.h"

namespace {

// Each main-instance export below turns the client's opaque handle into the instance through the
// process-wide handle table. A null result means the handle is unknown there, and the export then
// answers its failure value without calling the instance.
CApiMiddleInstImple* FindInst(void* instance)
{
    return CQxHandleTable::Get().FindMainInstance(instance);
}

}  // namespace

void* Dll_Ory_CreateMainInstance(void* outer, QxTcpEventFunc tcpEvent, QxUdpEventFunc udpEvent,
                                 QxMessEventFunc messEvent, QxPlexerStartFunc plexerStarted)
{
    // If constructing the instance or registering it throws, QxGuard answers nullptr. The client
    // then has no handle, and the table holds no entry.
    return QxGuard<void*>(nullptr, [&]() -> void* {
        auto pInst = std::make_shared<CApiMiddleInstImple>(outer, tcpEvent, udpEvent, messEvent, plexerStarted);
        // The shared_ptr is moved into the table. The table's answer is the handle that every
        // other main-instance export accepts.
        return CQxHandleTable::Get().AddMainInstance(std::move(pInst));
    });
}

void Dll_Ory_DeleteMainInstance(void* instance)
{
    QxGuardVoid([&] {
        // An unknown handle, or one already deleted, makes the table answer false, and the
        // assertion reports it. Nothing else happens in that case.
        const bool bDeleted = CQxHandleTable::Get().DeleteMainInstance(instance);
        API_ASSERT(bDeleted);
    });
}

int32_t Dll_Ory_BaseInstInit(void* instance, int32_t first, int32_t second)
{
    return QxGuard(0, [&] {
        CApiMiddleInstImple* pInst = FindInst(instance);
        // Init's own answer passes through unchanged; only an unknown handle turns it into 0.
        return API_ASSERT(pInst != NULL) ? pInst->Init(first, second) : 0;
    });
}

int32_t Dll_Ory_BaseInstPostMessage(void* instance, int32_t plexerId, int32_t clientId, int32_t source1,
                                    int32_t source2, void* user, QxLocalCallFunc function)
{
    return QxGuard(0, [&] {
        CApiMiddleInstImple* pInst = FindInst(instance);
        // Both the instance and the callback are required. A call without a function is refused
        // with 0 before anything is posted.
        if (!API_ASSERT(pInst != NULL) || !API_ASSERT(function != NULL)) {
            return 0;
        }
        return pInst->PostLocalCall(plexerId, clientId, source1, source2, user, function);
    });
}

void Dll_Ory_BaseInstBroadMessage(void* instance, int32_t messageId, const uint8_t* data, int32_t length)
{
    QxGuardVoid([&] {
        // The lookup is scoped to the branch. For an unknown handle, each of the four void posting
        // exports does nothing beyond the assertion.
        if (CApiMiddleInstImple* pInst = FindInst(instance); API_ASSERT(pInst != NULL)) {
            pInst->BroadMessage(messageId, data, length);
        }
    });
}

void Dll_Ory_BaseInstPostFirstPlexer(void* instance, int32_t messageId, const uint8_t* data, int32_t length)
{
    QxGuardVoid([&] {
        if (CApiMiddleInstImple* pInst = FindInst(instance); API_ASSERT(pInst != NULL)) {
            pInst->PostFirstPlexer(messageId, data, length);
        }
    });
}

void Dll_Ory_BaseInstPostNextPlexer(void* instance, int32_t plexerId, int32_t messageId, const uint8_t* data,
                                    int32_t length)
{
    QxGuardVoid([&] {
        if (CApiMiddleInstImple* pInst = FindInst(instance); API_ASSERT(pInst != NULL)) {
            pInst->PostNextPlexer(plexerId, messageId, data, length);
        }
    });
}

void Dll_Ory_BaseInstPostOneMess(void* instance, int32_t plexerId, int32_t messageId, const uint8_t* data,
                                 int32_t length)
{
    QxGuardVoid([&] {
        if (CApiMiddleInstImple* pInst = FindInst(instance); API_ASSERT(pInst != NULL)) {
            pInst->PostOneMess(plexerId, messageId, data, length);
        }
    });
}

int32_t Dll_Ory_BaseInstClosePlexer(void* instance, int32_t plexerId)
{
    return QxGuard(0, [&] {
        CApiMiddleInstImple* pInst = FindInst(instance);
        return API_ASSERT(pInst != NULL) ? pInst->ClosePlexer(plexerId) : 0;
    });
}

int32_t Dll_Ory_BaseInstSaveLogToFile(void* instance)
{
    return QxGuard(0, [&] {
        CApiMiddleInstImple* pInst = FindInst(instance);
        return API_ASSERT(pInst != NULL) ? pInst->SaveLogToFile() : 0;
    });
}

int32_t Dll_Ory_BaseInstCloseAll(void* instance)
{
    return QxGuard(0, [&] {
        CApiMiddleInstImple* pInst = FindInst(instance);
        return API_ASSERT(pInst != NULL) ? pInst->CloseAll() : 0;
    });
}

int32_t Dll_Ory_BaseInstTraceSize(void* instance, char* buffer, int32_t size)
{
    return QxGuard(0, [&] {
        CApiMiddleInstImple* pInst = FindInst(instance);
        if (!API_ASSERT(pInst != NULL)) {
            return 0;
        }
        // The lambda always answers 1, so the instance is treated as always having something to
        // trace. With a 100-byte buffer and a 150-character trace, QxTraceInto answers 0 and
        // leaves the buffer untouched. Without a buffer, the lines go to the trace buffer and the
        // answer is 1.
        return QxTraceInto(buffer, size, [pInst](CApiString* pStr) {
            pInst->Trace(pStr);
            return 1;
        });
    });
}

void* Dll_Ory_MainInstGetSetUpInfo(void* instance)
{
    return QxGuard<void*>(nullptr, [&]() -> void* {
        CApiMiddleInstImple* pInst = FindInst(instance);
        // Whatever GetSetUpInfo returns is handed back to the client as an opaque pointer.
        return API_ASSERT(pInst != NULL) ? pInst->GetSetUpInfo() : nullptr;
    });
}

void* Dll_Ory_MainInstGetProxyInst(void* instance)
{
    return QxGuard<void*>(nullptr, [&]() -> void* {
        CApiMiddleInstImple* pInst = FindInst(instance);
        return API_ASSERT(pInst != NULL) ? pInst->GetProxyInst() : nullptr;
    });
}

int32_t Dll_Ory_MainInstBlockModeCanGoOn(void* instance)
{
    return QxGuard(0, [&] {
        CApiMiddleInstImple* pInst = FindInst(instance);
        // The && short-circuits, so an unknown handle never reaches BlockModeCanGoOn. The bool is
        // folded to the contract's 1 or 0.
        return API_ASSERT(pInst != NULL) && pInst->BlockModeCanGoOn() ? 1 : 0;
    });
}

// The blocking requests' exports. A request runs on the caller's thread and registers its cancel socket with the
// process-wide main instance, whose CloseAll wakes it; without a main instance a request cannot be cancelled
// and is refused.
#include <memory>

#include "Lib/socket/ApiSockPair.h"
#include "Lib/socket/CApiBlockingIo.h"
#include "Lib/thread/CApiMiddleInstImple.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiMemItem.h"
#include "netmodule/CQxHandleTable.h"
#include "netmodule/QxExportSupport.h"

int32_t Dll_Ory_CreateSockPairNonBlocking(int32_t* sockets)
{
    return QxGuard(0, [&] {
        if (!API_ASSERT(sockets != NULL)) {
            return 0;
        }
        int hFirst = -1;
        int hSecond = -1;
        const bool bMade = CreateSockPair(hFirst, hSecond);
        sockets[0] = hFirst;
        sockets[1] = hSecond;
        return bMade ? 1 : 0;
    });
}

void* Dll_Ory_BlockingIoCreate(int64_t user, int32_t pollSocket, int32_t registerSocket, QxStreamParser streamParser,
                               QxDgramParser dgramParser)
{
    return QxGuard<void*>(nullptr, [&]() -> void* {
        return CQxHandleTable::Get().AddBlocking(
            std::make_unique<CApiBlockingIo>(user, pollSocket, registerSocket, streamParser, dgramParser));
    });
}

void Dll_Ory_BlockingIoDelete(void* request)
{
    QxGuardVoid([&] {
        if (request != nullptr) {
            const bool bDeleted = CQxHandleTable::Get().DeleteBlocking(request);
            API_ASSERT(bDeleted);
        }
    });
}

int32_t Dll_Ory_DoBlockingConnect(void* request, const char* ip, int32_t port, int32_t timeoutMs)
{
    return QxGuard(-1, [&] {
        CApiBlockingIo* pIo = CQxHandleTable::Get().FindBlocking(request);
        // Held for the whole call, so that deleting the instance meanwhile only cancels the request.
        const std::shared_ptr<CApiMiddleInstImple> pInst = CQxHandleTable::Get().GetProcessInstance();
        if (!API_ASSERT(pIo != NULL) || !API_ASSERT(pInst != NULL) || !API_ASSERT(ip != NULL)) {
            return -1;
        }
        return pIo->DoBlockingConnect(*pInst, ip, port, timeoutMs);
    });
}

int32_t Dll_Ory_DoBlockConnectWriteRead(void* request, const char* ip, int32_t port, int32_t idleOption,
                                        const uint8_t* data, int32_t length, int32_t tcp, int32_t timeoutMs)
{
    return QxGuard(-1, [&] {
        CApiBlockingIo* pIo = CQxHandleTable::Get().FindBlocking(request);
        const std::shared_ptr<CApiMiddleInstImple> pInst = CQxHandleTable::Get().GetProcessInstance();
        if (!API_ASSERT(pIo != NULL) || !API_ASSERT(pInst != NULL) || !API_ASSERT(ip != NULL) ||
            !API_ASSERT(data != NULL && length > 0)) {
            return -1;
        }
        // The parser sees every byte as it comes; nothing is kept after the call.
        CApiMemItem clsAnswer;
        return pIo->DoBlockConnectWriteRead(*pInst, tcp != 0, ip, port, data, length, timeoutMs, idleOption != 0,
                                            clsAnswer);
    });
}

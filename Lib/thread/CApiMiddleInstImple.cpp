/*
 * Forwards the main instance's events to a client through the callbacks fixed at construction.
 * Plexer starts and type-102 messages are reported on the plexer's own thread, and PostLocalCall
 * wraps a client function in an item that runs when it is released.
 */
#include "Lib/thread/CApiMiddleInstImple.h"

#include <utility>

#include "Lib/thread/CApiMessItem.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"

CApiMiddleInstImple::CApiMiddleInstImple(void* hOuterInstance, ApiTcpEventFunc pfnTcpEvent, ApiUdpEventFunc pfnUdpEvent,
                                         ApiMessEventFunc pfnMessEvent, ApiPlexerStartFunc pfnPlexerStart)
    : m_hOuterInstance(hOuterInstance),
      m_pfnTcpEvent(pfnTcpEvent),
      m_pfnUdpEvent(pfnUdpEvent),
      m_pfnMessEvent(pfnMessEvent),
      m_pfnPlexerStart(pfnPlexerStart)
{
}

CApiMiddleInstImple::~CApiMiddleInstImple()
{
    // The call happens here while this class's overrides are still in place, so the notifications
    // that plexers send as they stop still reach this part.
    CloseAll();
}

void CApiMiddleInstImple::OnPlexerStarted(std::uint32_t uPlexerID, CApiPlexerHandle* pHandle)
{
    // The plexer joins the list first, so the client can post to it from within its start
    // callback.
    CApiBaseInstImple::OnPlexerStarted(uPlexerID, pHandle);
    // A missing outer instance is reported; a missing start callback is simply skipped.
    if (!API_ASSERT(m_hOuterInstance != NULL) || m_pfnPlexerStart == nullptr) {
        return;
    }
    m_pfnPlexerStart(m_hOuterInstance, 1, static_cast<std::int32_t>(uPlexerID));
}

bool CApiMiddleInstImple::OnPlexerMessage(std::uint32_t uPlexerID, CApiPlexerItem* pItem)
{
    // Only application messages go to the client; any other item, or the lack of a message
    // callback, gets false, which declines it.
    auto* pMess = dynamic_cast<CApiMessItem*>(pItem);
    if (pMess == nullptr || !API_ASSERT(m_hOuterInstance != NULL) || m_pfnMessEvent == nullptr) {
        return false;
    }
    CApiSerial clsRecord;
    // The whole item is serialized into the record (destination, source, message id, then data),
    // the layout a client reads as one type-102 record.
    clsRecord.WriteObj(*pMess);
    m_pfnMessEvent(m_hOuterInstance, static_cast<std::int32_t>(uPlexerID), clsRecord.GetData(), clsRecord.GetSize());
    return true;
}

int CApiMiddleInstImple::PostLocalCall(std::int32_t nPlexerID, std::int32_t nClientID, std::int32_t nSource1,
                                       std::int32_t nSource2, void* pUser, ApiLocalCallFunc pfnFunc)
{
    CApiItemPtr<CApiLocalCallItem> pItem = GetLocalCallPool().Alloc();
    // When no item can be made, 0 is returned and pfnFunc is never run.
    if (!API_ASSERT(pItem != NULL)) {
        return 0;
    }
    pItem->m_clsDest = CApiMessAddr(nPlexerID, nClientID);
    pItem->m_clsSource = CApiMessAddr(nSource1, nSource2);
    pItem->m_pOuter = m_hOuterInstance;
    pItem->m_pUser = pUser;
    pItem->m_pfnFunc = pfnFunc;
    // PostMessItem answers 1 when the plexer is found. Otherwise it answers 0 and releases the
    // item at once, which runs pfnFunc here on the calling thread.
    return PostMessItem(std::move(pItem));
}

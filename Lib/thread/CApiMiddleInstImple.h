#pragma once

#include <cstdint>

#include "Lib/thread/CApiBaseInstImple.h"
#include "Lib/thread/CApiLocalCallItem.h"

// The client's callback for application messages: (outer instance, plexer id, the type-102 item as its record,
// record length) → answer.
using ApiMessEventFunc = int (*)(void* pOuter, std::int32_t nPlexerID, const std::uint8_t* pRecord,
                                 std::int32_t nLength);
// The client's callback for a plexer that has started: (outer instance, 1, plexer id) → answer. It comes on the
// new plexer's thread, which is where the client attaches that plexer's controls or stub.
using ApiPlexerStartFunc = int (*)(void* pOuter, std::int32_t nStarted, std::int32_t nPlexerID);

// The main instance as the network module runs it for a client (the outer instance): every event reaches the
// client through the four callbacks given at construction, on the thread of the plexer it happens on.
class CApiMiddleInstImple : public CApiBaseInstImple {
public:
    CApiMiddleInstImple(void* hOuterInstance, ApiTcpEventFunc pfnTcpEvent, ApiUdpEventFunc pfnUdpEvent,
                        ApiMessEventFunc pfnMessEvent, ApiPlexerStartFunc pfnPlexerStart);
    // Closes everything while this part still answers the plexers' notifications.
    ~CApiMiddleInstImple() override;

    // Joins the plexer list, then tells the client.
    void OnPlexerStarted(std::uint32_t uPlexerID, CApiPlexerHandle* pHandle) override;
    // Application messages (type 102) go to the message callback; other items are declined.
    bool OnPlexerMessage(std::uint32_t uPlexerID, CApiPlexerItem* pItem) override;

    ApiTcpEventFunc GetTcpEventFunc() const override { return m_pfnTcpEvent; }
    ApiUdpEventFunc GetUdpEventFunc() const override { return m_pfnUdpEvent; }

    // Runs pfnFunc(outer instance, pUser) on the thread of plexer nPlexerID, once the item has been delivered to
    // its client nClientID (0: the owner); at once on this thread when there is no such plexer. PostMessItem's
    // answer.
    int PostLocalCall(std::int32_t nPlexerID, std::int32_t nClientID, std::int32_t nSource1, std::int32_t nSource2,
                      void* pUser, ApiLocalCallFunc pfnFunc);

private:
    void* const m_hOuterInstance;
    const ApiTcpEventFunc m_pfnTcpEvent;
    const ApiUdpEventFunc m_pfnUdpEvent;
    const ApiMessEventFunc m_pfnMessEvent;
    const ApiPlexerStartFunc m_pfnPlexerStart;
};

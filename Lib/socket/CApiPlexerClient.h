#pragma once

#include <cstdint>

class CApiPlexerItem;
class CApiSockUni;
class CApiString;

// What a client registered with a plexer (a socket manager, a proxy manager, a UDP manager) implements. Every call
// comes on the plexer's thread.
class CApiPlexerClient {
public:
    // Event codes given to OnSockEvent.
    enum : std::int32_t {
        enSockNone = 0,
        enSockConnect = 2,
        enSockRead = 3,
        enSockClose = 5,
        enSockWrite = 6,
    };
    // Answers of OnSockEvent: the plexer stops offering an event at the first client that handled it.
    enum : std::int32_t {
        enSockNotMine = 0,
        enSockKnown = 11,
        enSockHandled = 12,
    };

    // A connection accepted on a listen slot of this client, already registered for read and close events.
    virtual void OnAccept(const CApiSockUni& clsUni) = 0;
    virtual int OnSockEvent(int nCode, const CApiSockUni& clsUni) = 0;
    // The plexer shuts down: the last call the client gets.
    virtual void OnClose() = 0;
    virtual void OnTimer(int nTimerId) = 0;
    // Every 5000 ms.
    virtual void OnCheck() = 0;
    // The plexer releases the item afterwards.
    virtual void OnMessage(CApiPlexerItem* pItem) = 0;
    virtual void Trace(int nIndex, CApiString* pStr) = 0;

protected:
    ~CApiPlexerClient() = default;
};

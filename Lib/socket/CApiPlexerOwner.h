#pragma once

#include <cstdint>

class CApiPlexerHandle;
class CApiPlexerItem;

// The instance that started a plexer. Every notification comes on the plexer's thread.
class CApiPlexerOwner {
public:
    // The plexer runs; the owner attaches its clients from here, on the plexer's thread.
    virtual void OnPlexerStarted(std::uint32_t uPlexerID, CApiPlexerHandle* pHandle) = 0;
    // The plexer has shut down; nothing of it is called afterwards.
    virtual void OnPlexerClosed(std::uint32_t uPlexerID) = 0;
    // An item for client id 0 that the plexer itself declined. The plexer releases it afterwards; the answer tells
    // whether the owner used it.
    virtual bool OnPlexerMessage(std::uint32_t uPlexerID, CApiPlexerItem* pItem) = 0;
    // A timer set with target 0 other than the plexer's own check.
    virtual void OnPlexerTimer(std::uint32_t uPlexerID, int nTimerId) = 0;

protected:
    ~CApiPlexerOwner() = default;
};

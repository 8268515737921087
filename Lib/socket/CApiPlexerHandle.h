#pragma once

class CApiPlexerItem;

// What other threads hold of a plexer. Both calls are safe from any thread.
class CApiPlexerHandle {
public:
    virtual ~CApiPlexerHandle() = default;

    // Queues the item for the plexer's thread: 1. A plexer that is not running releases the item at once: 0.
    virtual int PostItem(CApiPlexerItem* pItem) = 0;
    // Shuts the plexer down. From the plexer's own thread inside one of its callbacks the shutdown only begins once
    // that callback has returned; from another thread the call waits for it, at most 5000 ms, and answers false
    // when the plexer did not finish in time.
    virtual bool Stop() = 0;
};

#pragma once

class CApiSerialObj;

// A message item posted to a plexer: the one way work crosses into a plexer's thread. The plexer gives it to its
// destination on its own thread and then calls Release exactly once; an item that can no longer be delivered (the
// plexer has stopped, or stops with the item still queued) is released all the same, so whatever its release does
// always happens.
class CApiPlexerItem {
public:
    // The client id the item is for; 0 names the plexer (and, when the plexer declines it, its owner).
    virtual int GetDestClient() const = 0;
    // Gives the item back to whoever made it.
    virtual void Release() = 0;
    // The record a control's client receives as bytes in place of the item's address, or nullptr for an item that
    // only has a meaning inside this process.
    virtual CApiSerialObj* GetRecord() { return nullptr; }

protected:
    // Items end through Release only: they may belong to a pool.
    virtual ~CApiPlexerItem() = default;
};

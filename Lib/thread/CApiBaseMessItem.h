#pragma once

#include <cstdint>
#include <memory>

#include "Lib/socket/CApiPlexerItem.h"
#include "Lib/thread/CApiMessAddr.h"
#include "Lib/util/CApiSerialObj.h"

class CApiItemPool;
class CApiSerial;
class CApiString;

// Lets go of an item the way every item ends: through its Release.
struct CApiItemReleaser {
    void operator()(CApiPlexerItem* pItem) const { pItem->Release(); }
};

// The owner of an item until it is posted: an item that is never posted is still released.
template <typename T>
using CApiItemPtr = std::unique_ptr<T, CApiItemReleaser>;

// What every message item of the network library has: its type, the pool it returns to, and its destination and
// source. An item belongs to one thread at a time; posting hands it to the destination plexer's thread, which
// releases it once it has been delivered, or at once when it cannot be.
class CApiBaseMessItem : public CApiPlexerItem, public CApiSerialObj {
public:
    enum : std::int32_t { enTypeMess = 102, enTypeProxy = 103, enTypeThrLocal = 105, enTypeLocalCall = 107 };

    CApiBaseMessItem(const CApiBaseMessItem&) = delete;
    CApiBaseMessItem& operator=(const CApiBaseMessItem&) = delete;

    std::int32_t GetType() const { return m_nType; }
    int GetDestClient() const override { return m_clsDest.m_nClientID; }
    // Does what the item's kind does at its end, then returns the item to its pool, or deletes an item made
    // without one.
    void Release() final;

    // The destination, then the source.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;
    void Trace(CApiString* pStr) override;

    CApiMessAddr m_clsDest;
    CApiMessAddr m_clsSource;

protected:
    explicit CApiBaseMessItem(std::int32_t nType) : m_nType(nType) {}
    ~CApiBaseMessItem() override = default;

    virtual void OnRelease() {}

private:
    friend class CApiItemPool;

    const std::int32_t m_nType;
    CApiItemPool* m_pPool = nullptr;
};

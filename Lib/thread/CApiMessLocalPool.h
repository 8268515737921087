#pragma once

#include <vector>

#include "Lib/thread/CApiMessAddr.h"
#include "Lib/thread/CApiMessPool.h"
#include "Lib/thread/CApiProxyMessItem.h"

// A manager's own supply of proxy commands: it draws them from the shared pool a batch at a time, so that the
// shared pool's lock stays out of the path of every packet. Items still come back to the shared pool when
// released, on whichever thread that is. One thread only.
class CApiMessLocalPool {
public:
    enum { enOneTimeAllocCount = 128 };

    explicit CApiMessLocalPool(CApiMessPool<CApiProxyMessItem>& clsShared,
                               int nOneTimeAllocCount = enOneTimeAllocCount);
    // Gives the items not handed out back to the shared pool.
    ~CApiMessLocalPool();
    CApiMessLocalPool(const CApiMessLocalPool&) = delete;
    CApiMessLocalPool& operator=(const CApiMessLocalPool&) = delete;

    // nullptr when the shared pool cannot make a batch.
    CApiItemPtr<CApiProxyMessItem> Alloc();
    // A command between two plexers' controls, ready for its payload; nullptr, reported, when none can be had.
    CApiItemPtr<CApiProxyMessItem> AllocCommand(std::int32_t nCommand, const CApiMessAddr& clsDest,
                                                const CApiMessAddr& clsSource);
    // Items drawn and not yet handed out.
    int GetSize() const { return static_cast<int>(m_vecStack.size()); }

private:
    CApiMessPool<CApiProxyMessItem>& m_clsShared;
    const int m_nOneTimeAllocCount;
    std::vector<CApiProxyMessItem*> m_vecStack;
};

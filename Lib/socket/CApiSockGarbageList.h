#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "Lib/common/CApiSockUni.h"
#include "Lib/util/CApiBaseHash.h"

class CApiString;

// The quarantine of closed socket registrations. The system hands a closed handle out again at once, so events
// still on their way for an old registration must be recognised as stale rather than reported; each entry is kept
// from its close until it has aged past a limit. Plexer thread only.
class CApiSockGarbageList : private CApiBaseHash {
public:
    CApiSockGarbageList() = default;

    // 1 when added, stamped with the close tick; 0, with nothing changed, when the registration is quarantined
    // already (or no entry can be made).
    int Add(const CApiSockUni& clsUni, std::uint32_t uCloseTick);
    bool Find(const CApiSockUni& clsUni) const;
    // Whether any quarantined registration carries this unique index.
    bool HasUnique(std::int32_t uSockUnique) const;
    // Forgets, oldest first, the entries whose age at uNow is at least uMinAge, stopping at the first younger
    // one; the count forgotten.
    int Expire(std::uint32_t uNow, std::uint32_t uMinAge);
    void RemoveAll();

    int GetCount() const { return static_cast<int>(m_queOrder.size()); }
    // "SockGarbage = " (the list) and "CApiSockGarbageList.Hash = " (the table), each line ended by "\r\n".
    void Trace(CApiString* pStr) const;

private:
    struct SEntry {
        int hSock;
        std::int32_t uSockUnique;
        std::uint32_t uCloseTick;
    };

    // (handle + unique index) modulo the table size.
    int Hash(std::int64_t nKey) const override;
    int Compare(std::int64_t nKey1, std::int64_t nKey2) const override;
    static std::int64_t KeyOf(int hSock, std::int32_t uSockUnique);
    void Forget(const SEntry& clsEntry);

    // In close order.
    std::deque<SEntry> m_queOrder;
    std::unordered_map<std::int32_t, int> m_mapUniqueCount;
};

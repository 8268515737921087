/*
 * Quarantines closed (handle, unique index) registrations. The inherited hash table answers
 * lookups, the deque keeps the entries in close order for expiry, and a count per unique index
 * answers HasUnique without a scan. Add, Expire, RemoveAll and Forget keep all three in step.
 */
#include "Lib/socket/CApiSockGarbageList.h"

#include "Lib/util/ApiTrace.h"

std::int64_t CApiSockGarbageList::KeyOf(int hSock, std::int32_t uSockUnique)
{
    // The handle fills the high 32 bits and the unique index, taken as unsigned, the low 32 bits,
    // so an index of -1 does not spread over the handle: handle 5 with index -1 gives
    // 0x00000005FFFFFFFF.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(hSock)) << 32 |
                                     static_cast<std::uint32_t>(uSockUnique));
}

int CApiSockGarbageList::Hash(std::int64_t nKey) const
{
    const std::int64_t nSize = GetHashTableSize();
    if (nSize <= 0) {
        return -1;
    }
    const std::int64_t nSum = std::int64_t{static_cast<std::int32_t>(static_cast<std::uint64_t>(nKey) >> 32)} +
                              std::int64_t{static_cast<std::int32_t>(nKey & 0xFFFFFFFF)};
    // Both halves are summed as signed values and the remainder is moved into range: with 64
    // buckets, handle 0 with index -1 sums to -1 and lands in bucket 63.
    return static_cast<int>((nSum % nSize + nSize) % nSize);
}

int CApiSockGarbageList::Compare(std::int64_t nKey1, std::int64_t nKey2) const
{
    return nKey1 < nKey2 ? -1 : (nKey1 > nKey2 ? 1 : 0);
}

int CApiSockGarbageList::Add(const CApiSockUni& clsUni, std::uint32_t uCloseTick)
{
    // A registration already present keeps its first close tick and its place in the queue.
    if (Insert(KeyOf(clsUni.m_hSock, clsUni.m_uSockUnique), uCloseTick) == 0) {
        return 0;
    }
    m_queOrder.push_back({clsUni.m_hSock, clsUni.m_uSockUnique, uCloseTick});
    ++m_mapUniqueCount[clsUni.m_uSockUnique];
    return 1;
}

bool CApiSockGarbageList::Find(const CApiSockUni& clsUni) const
{
    std::int64_t nTick = 0;
    return CApiBaseHash::Find(KeyOf(clsUni.m_hSock, clsUni.m_uSockUnique), nTick);
}

bool CApiSockGarbageList::HasUnique(std::int32_t uSockUnique) const
{
    return m_mapUniqueCount.contains(uSockUnique);
}

int CApiSockGarbageList::Expire(std::uint32_t uNow, std::uint32_t uMinAge)
{
    int nCount = 0;
    // Entries leave in the order they were added, so an entry added with an older tick behind a
    // newer one waits for that one.
    while (!m_queOrder.empty() && uNow - m_queOrder.front().uCloseTick >= uMinAge) {
        Forget(m_queOrder.front());
        m_queOrder.pop_front();
        ++nCount;
    }
    return nCount;
}

void CApiSockGarbageList::RemoveAll()
{
    for (const SEntry& clsEntry : m_queOrder) {
        Forget(clsEntry);
    }
    m_queOrder.clear();
}

void CApiSockGarbageList::Forget(const SEntry& clsEntry)
{
    Remove(KeyOf(clsEntry.hSock, clsEntry.uSockUnique));
    const auto it = m_mapUniqueCount.find(clsEntry.uSockUnique);
    // The count is erased when it reaches zero, so HasUnique only has to test for presence.
    if (it != m_mapUniqueCount.end() && --it->second == 0) {
        m_mapUniqueCount.erase(it);
    }
}

void CApiSockGarbageList::Trace(CApiString* pStr) const
{
    ApiTraceField(pStr, "SockGarbage", GetCount());
    ApiTraceField(pStr, "CApiSockGarbageList.Hash", CApiBaseHash::GetCount());
}

/*
 * Implements the chained table over an array of bucket head pointers, with nodes drawn from an
 * index pool that also keeps the entry count. Insert and Remove make the buckets lazily; Find is
 * const, so it reports the key absent instead. Every operation first maps the key through
 * BucketOf, so a Hash result outside the table fails the call rather than indexing past the array.
 */
#include "Lib/util/CApiBaseHash.h"

#include <cstddef>
#include <new>

#include "Lib/util/ApiCommon.h"

namespace {

constexpr int kDefaultBuckets = 1024;

}  // namespace

CApiBaseHash::CApiBaseHash() = default;

CApiBaseHash::~CApiBaseHash() = default;

bool CApiBaseHash::InitHashTable(int nBuckets)
{
    if (!API_ASSERT(m_ppHashTbl == NULL) || !API_ASSERT(0 < nBuckets)) {
        return false;
    }
    // The trailing () value-initialises the array, so every bucket starts as an empty chain.
    m_ppHashTbl.reset(new (std::nothrow) SNode*[static_cast<size_t>(nBuckets)]());
    if (!API_ASSERT(m_ppHashTbl != nullptr)) {
        return false;
    }
    m_nHashTableSize = nBuckets;
    return true;
}

int CApiBaseHash::Insert(std::int64_t nKey, std::int64_t nValue)
{
    if (!EnsureTable()) {
        return 0;
    }
    const int nIndex = BucketOf(nKey);
    if (nIndex < 0) {
        return 0;
    }
    // A duplicate key is refused before a node is taken, so the pool count always equals the
    // number of entries.
    for (const SNode* pNode = m_ppHashTbl[nIndex]; pNode != nullptr; pNode = pNode->pNext) {
        if (Compare(pNode->nKey, nKey) == 0) {
            return 0;
        }
    }
    SNode* pNode = m_clsNodes.Alloc();
    if (pNode == nullptr) {
        return 0;
    }
    pNode->nKey = nKey;
    pNode->nValue = nValue;
    // New nodes go at the head of their chain.
    pNode->pNext = m_ppHashTbl[nIndex];
    m_ppHashTbl[nIndex] = pNode;
    return 1;
}

int CApiBaseHash::Remove(std::int64_t nKey)
{
    if (!EnsureTable()) {
        return 0;
    }
    const int nIndex = BucketOf(nKey);
    if (nIndex < 0) {
        return 0;
    }
    // Walking the link pointers rather than the nodes lets a head node and an inner node be
    // unlinked the same way.
    for (SNode** ppLink = &m_ppHashTbl[nIndex]; *ppLink != nullptr; ppLink = &(*ppLink)->pNext) {
        SNode* pNode = *ppLink;
        if (Compare(pNode->nKey, nKey) == 0) {
            *ppLink = pNode->pNext;
            m_clsNodes.Release(pNode);
            return 1;
        }
    }
    return 0;
}

bool CApiBaseHash::Find(std::int64_t nKey, std::int64_t& nValue) const
{
    if (m_ppHashTbl == nullptr) {
        return false;
    }
    const int nIndex = BucketOf(nKey);
    if (nIndex < 0) {
        return false;
    }
    for (const SNode* pNode = m_ppHashTbl[nIndex]; pNode != nullptr; pNode = pNode->pNext) {
        if (Compare(pNode->nKey, nKey) == 0) {
            nValue = pNode->nValue;
            return true;
        }
    }
    return false;
}

int CApiBaseHash::BucketOf(std::int64_t nKey) const
{
    const int nIndex = Hash(nKey);
    if (!API_ASSERT(0 <= nIndex && nIndex < m_nHashTableSize)) {
        return -1;
    }
    return nIndex;
}

bool CApiBaseHash::EnsureTable()
{
    return m_ppHashTbl != nullptr || InitHashTable(kDefaultBuckets);
}

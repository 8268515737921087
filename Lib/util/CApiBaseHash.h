#pragma once

#include <cstdint>
#include <memory>

#include "Lib/util/CApiIndexPool.h"

// A chained hash table from 64-bit keys to 64-bit values; a key may stand for an integer, a socket handle or a
// pointer to a text. A concrete table says how keys hash and compare. Not thread-safe: the owner locks.
class CApiBaseHash {
public:
    CApiBaseHash();
    virtual ~CApiBaseHash();
    CApiBaseHash(const CApiBaseHash&) = delete;
    CApiBaseHash& operator=(const CApiBaseHash&) = delete;

    // Allowed once. Insert and Remove on a table without buckets make 1024 themselves.
    bool InitHashTable(int nBuckets);
    // 1 when added; 0 when the key is present already (its value stays) or the entry cannot be made.
    int Insert(std::int64_t nKey, std::int64_t nValue);
    // 1 when removed, 0 when absent.
    int Remove(std::int64_t nKey);
    bool Find(std::int64_t nKey, std::int64_t& nValue) const;

    int GetCount() const { return m_clsNodes.GetCount(); }
    int GetHashTableSize() const { return m_nHashTableSize; }

protected:
    // The key's bucket, 0 to GetHashTableSize() - 1; anything else fails the operation.
    virtual int Hash(std::int64_t nKey) const = 0;
    // 0 when the keys are equal.
    virtual int Compare(std::int64_t nKey1, std::int64_t nKey2) const = 0;

private:
    // Initialised by a constructor rather than by member initialisers: those would keep the pool's concept from
    // seeing the node as default-constructible while CApiBaseHash is still incomplete.
    struct SNode {
        SNode() : m_nClassIndex(-1), nKey(0), nValue(0), pNext(nullptr) {}

        int m_nClassIndex;
        std::int64_t nKey;
        std::int64_t nValue;
        SNode* pNext;

        void Reset()
        {
            nKey = 0;
            nValue = 0;
            pNext = nullptr;
        }
    };

    // The key's bucket, or -1 (reported) when Hash answers outside the table.
    int BucketOf(std::int64_t nKey) const;
    bool EnsureTable();

    std::unique_ptr<SNode*[]> m_ppHashTbl;
    int m_nHashTableSize = 0;
    CApiIndexPool<SNode> m_clsNodes;
};

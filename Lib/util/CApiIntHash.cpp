/*
 * Hashes integer keys by remainder and compares them by value.
 */
#include "Lib/util/CApiIntHash.h"

int CApiIntHash::Hash(std::int64_t nKey) const
{
    const std::int64_t nSize = GetHashTableSize();
    if (nSize <= 0) {
        return -1;
    }
    // Adding the size corrects C++'s negative remainder: key -1 in 1024 buckets gives -1, then
    // 1023.
    return static_cast<int>((nKey % nSize + nSize) % nSize);
}

int CApiIntHash::Compare(std::int64_t nKey1, std::int64_t nKey2) const
{
    return nKey1 < nKey2 ? -1 : (nKey1 > nKey2 ? 1 : 0);
}

/*
 * Hashes and compares table keys that are CApiString addresses carried in a 64-bit integer, by the
 * text behind the address rather than the address itself.
 */
#include "Lib/util/CApiStringHash.h"

#include "Lib/util/CApiString.h"

namespace {

const CApiString* StringOf(std::int64_t nKey)
{
    // Turns the number made by Key back into the address.
    return reinterpret_cast<const CApiString*>(static_cast<std::intptr_t>(nKey));
}

}  // namespace

std::int64_t CApiStringHash::Key(const CApiString* pStr)
{
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(pStr));
}

int CApiStringHash::Hash(std::int64_t nKey) const
{
    const CApiString* pStr = StringOf(nKey);
    const std::uint32_t nSize = static_cast<std::uint32_t>(GetHashTableSize());
    // A null key or a table without slots has no slot.
    if (pStr == nullptr || nSize == 0) {
        return -1;
    }
    // FNV-1a: cheap, and spreads texts that differ in one byte.
    std::uint32_t nHash = 2166136261u;
    for (const char ch : pStr->View()) {
        nHash = (nHash ^ static_cast<std::uint8_t>(ch)) * 16777619u;
    }
    // Example: a hash of 1000 in a 64-slot table lands in slot 1000 % 64 = 40.
    return static_cast<int>(nHash % nSize);
}

int CApiStringHash::Compare(std::int64_t nKey1, std::int64_t nKey2) const
{
    const CApiString* pStr1 = StringOf(nKey1);
    const CApiString* pStr2 = StringOf(nKey2);
    if (pStr1 == nullptr || pStr2 == nullptr) {
        // Two null keys are equal; a null key differs from any string.
        return pStr1 == pStr2 ? 0 : 1;
    }
    // Equal texts answer 0, whichever objects hold them.
    return pStr1->Compare(pStr2->GetData());
}

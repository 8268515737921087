#pragma once

#include <cstdint>

#include "Lib/util/CApiBaseHash.h"

class CApiString;

// A hash table keyed by texts. A key is the address of a CApiString (see Key), which must outlive its entry;
// keys hash and compare by their text, so another string with the same text finds the entry.
class CApiStringHash : public CApiBaseHash {
public:
    static std::int64_t Key(const CApiString* pStr);

protected:
    // A null key answers -1, which the table reports and refuses.
    int Hash(std::int64_t nKey) const override;
    int Compare(std::int64_t nKey1, std::int64_t nKey2) const override;
};

#pragma once

#include <cstdint>

#include "Lib/util/CApiBaseHash.h"

// A hash table keyed by integers (ids, socket handles).
class CApiIntHash : public CApiBaseHash {
protected:
    // The key modulo the table size, made non-negative.
    int Hash(std::int64_t nKey) const override;
    int Compare(std::int64_t nKey1, std::int64_t nKey2) const override;
};

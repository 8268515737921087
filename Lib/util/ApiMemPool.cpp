/*
 * Thin wrappers over malloc and free that refuse non-positive sizes; the size given to free is
 * ignored.
 */
#include "Lib/util/ApiMemPool.h"

#include <cstdlib>

#include "Lib/util/ApiCommon.h"

void* g_ApiAlloc(int nAllocSize)
{
    if (!API_ASSERT(nAllocSize > 0)) {
        return nullptr;
    }
    return std::malloc(static_cast<std::size_t>(nAllocSize));
}

void g_ApiFree(void* p, int nAllocSize)
{
    (void)nAllocSize;
    std::free(p);
}

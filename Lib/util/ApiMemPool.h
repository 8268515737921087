#pragma once

#include <cstddef>

// Raw blocks of the library. Memory is readable and writable, never executable; large blocks come from the
// system's page allocator through malloc as it is.
void* g_ApiAlloc(int nAllocSize);
void g_ApiFree(void* p, int nAllocSize);

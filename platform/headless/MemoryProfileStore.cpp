/*
 * Merges each commit into memory and counts it, unless writes are set to fail.
 */
#include "platform/headless/MemoryProfileStore.h"

namespace platform {

bool MemoryProfileStore::Commit(const ProfileData& changes)
{
    if (m_failWrites) {
        return false;
    }
    ++m_commits;
    m_data.Merge(changes);
    return true;
}

}  // namespace platform

#pragma once

#include "platform/ProfileStore.h"

namespace platform {

// A profile kept in memory; tests read and seed its contents directly.
class MemoryProfileStore : public ProfileStore {
public:
    ProfileData& Data() { return m_data; }
    // Counts the stores reaching the "disk", so tests can see batching and the absence of writes.
    int CommitCount() const { return m_commits; }
    void SetFailWrites(bool fail) { m_failWrites = fail; }

protected:
    const ProfileData& Current() override { return m_data; }
    bool Commit(const ProfileData& changes) override;

private:
    ProfileData m_data;
    int m_commits = 0;
    bool m_failWrites = false;
};

}  // namespace platform

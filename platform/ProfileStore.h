#pragma once

#include <cstdint>
#include <string>

#include "platform/ProfileData.h"

namespace platform {

// The per-user profile with registry semantics: a missing value, or one of the other kind, reads as the
// default. Every write reaches the disk at once, except inside a batch, whose writes reach it together when
// the outermost batch ends. Names and texts are CP949.
class ProfileStore {
public:
    virtual ~ProfileStore() = default;

    std::string GetString(const std::string& section, const std::string& key, const std::string& fallback);
    std::int32_t GetInt(const std::string& section, const std::string& key, std::int32_t fallback);
    bool HasValue(const std::string& section, const std::string& key);

    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInt(const std::string& section, const std::string& key, std::int32_t value);

    void BeginBatch();
    // False when the writes could not be stored.
    bool EndBatch();

protected:
    // The current contents, as another process may have left them.
    virtual const ProfileData& Current() = 0;
    // Stores the values given on top of what is stored now.
    virtual bool Commit(const ProfileData& changes) = 0;

private:
    bool Write(const std::string& section, const std::string& key, ProfileValue value);
    const ProfileValue* Find(const std::string& section, const std::string& key);

    int m_batchDepth = 0;
    ProfileData m_pending;
};

// Groups the writes of a scope into one store.
class ProfileBatch {
public:
    explicit ProfileBatch(ProfileStore& store) : m_store(store) { m_store.BeginBatch(); }
    ~ProfileBatch() { m_store.EndBatch(); }
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;

private:
    ProfileStore& m_store;
};

}  // namespace platform

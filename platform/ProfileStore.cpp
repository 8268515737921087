/*
 * Reads look at the pending writes before Current(), so a batch sees its own writes. Writes
 * collect in m_pending; outside a batch each one is wrapped in a batch of its own and committed at
 * once. Only the outermost EndBatch commits, with one Commit call for all pending writes.
 */
#include "platform/ProfileStore.h"

namespace platform {

const ProfileValue* ProfileStore::Find(const std::string& section, const std::string& key)
{
    if (const ProfileValue* pending = m_pending.Find(section, key)) {
        return pending;
    }
    return Current().Find(section, key);
}

std::string ProfileStore::GetString(const std::string& section, const std::string& key, const std::string& fallback)
{
    const ProfileValue* value = Find(section, key);
    return value != nullptr && value->kind == ProfileValue::Kind::Text ? value->text : fallback;
}

std::int32_t ProfileStore::GetInt(const std::string& section, const std::string& key, std::int32_t fallback)
{
    const ProfileValue* value = Find(section, key);
    return value != nullptr && value->kind == ProfileValue::Kind::Integer ? value->integer : fallback;
}

bool ProfileStore::HasValue(const std::string& section, const std::string& key)
{
    return Find(section, key) != nullptr;
}

bool ProfileStore::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    return Write(section, key, ProfileValue::Text(value));
}

bool ProfileStore::WriteInt(const std::string& section, const std::string& key, std::int32_t value)
{
    return Write(section, key, ProfileValue::Integer(value));
}

bool ProfileStore::Write(const std::string& section, const std::string& key, ProfileValue value)
{
    m_pending.Set(section, key, std::move(value));
    // Nothing is stored yet, so true only says the write was kept; EndBatch reports the outcome.
    if (m_batchDepth > 0) {
        return true;
    }
    BeginBatch();
    return EndBatch();
}

void ProfileStore::BeginBatch()
{
    ++m_batchDepth;
}

bool ProfileStore::EndBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0) {
        return true;
    }
    // No pending writes means no Commit call; the pending writes are dropped even when Commit
    // fails.
    const bool stored = m_pending.Empty() || Commit(m_pending);
    m_pending = ProfileData();
    return stored;
}

}  // namespace platform

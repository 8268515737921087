/*
 * Each attempt is counted and runs the hook before the holder check, so a hook can free the lock
 * on a chosen try.
 */
#include "platform/headless/FakeInstanceLock.h"

namespace platform {

bool FakeInstanceLock::TryAcquire()
{
    ++m_attempts;
    if (m_onAttempt) {
        m_onAttempt(*this);
    }
    if (m_otherHolder != 0) {
        return false;
    }
    m_held = true;
    return true;
}

std::optional<int> FakeInstanceLock::HolderPid() const
{
    if (m_otherHolder != 0) {
        return m_otherHolder;
    }
    if (m_held) {
        return m_ownPid;
    }
    return std::nullopt;
}

}  // namespace platform

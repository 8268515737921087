#pragma once

#include <functional>

#include "platform/InstanceLock.h"

namespace platform {

// A lock another (imagined) process may hold; tests decide when it lets go.
class FakeInstanceLock : public InstanceLock {
public:
    explicit FakeInstanceLock(int ownPid) : m_ownPid(ownPid) {}

    bool TryAcquire() override;
    void Release() override { m_held = false; }
    bool IsHeld() const override { return m_held; }
    std::optional<int> HolderPid() const override;

    // Another process holds the lock from now on (0: nobody).
    void SetOtherHolder(int pid) { m_otherHolder = pid; }
    int OtherHolder() const { return m_otherHolder; }
    int Attempts() const { return m_attempts; }
    // Runs before every attempt, so a test can let go of the lock after a number of tries.
    void OnAttempt(std::function<void(FakeInstanceLock&)> hook) { m_onAttempt = std::move(hook); }

private:
    int m_ownPid;
    int m_otherHolder = 0;
    bool m_held = false;
    int m_attempts = 0;
    std::function<void(FakeInstanceLock&)> m_onAttempt;
};

}  // namespace platform

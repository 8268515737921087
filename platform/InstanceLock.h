#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// A per-user lock that one process holds for its whole life; the system drops it when the process ends.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // True when this process now holds the lock (or held it already); false when another process holds it.
    virtual bool TryAcquire() = 0;
    virtual void Release() = 0;
    virtual bool IsHeld() const = 0;
    // The process that holds the lock, as it recorded itself.
    virtual std::optional<int> HolderPid() const = 0;
};

}  // namespace platform

#pragma once

#include <string>

#include "platform/InstanceLock.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

// An advisory lock on a file that also records the holder's pid. The folder of the file must exist.
// Locks are per open file: a child forked while the lock is held shares it until it closes the file.
class FlockInstanceLock final : public InstanceLock {
public:
    explicit FlockInstanceLock(std::string path);
    ~FlockInstanceLock() override;
    FlockInstanceLock(const FlockInstanceLock&) = delete;
    FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;

    bool TryAcquire() override;
    void Release() override;
    bool IsHeld() const override { return m_fd.Valid(); }
    std::optional<int> HolderPid() const override;

private:
    std::string m_path;
    UniqueFd m_fd;
};

}  // namespace platform

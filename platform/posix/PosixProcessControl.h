#pragma once

#include "platform/ProcessControl.h"

namespace platform {

// Looks at other processes through /proc. Spawned programs are reaped in the background, so their pids
// must not be waited for elsewhere.
class PosixProcessControl final : public ProcessControl {
public:
    int OwnPid() const override;
    bool IsOwnProgram(int pid) const override;
    // A zombie counts as ended.
    bool IsAlive(int pid) const override;
    // Refuses pids that address a process group or init.
    bool Signal(int pid, ProcessSignal signal) override;
    std::optional<int> Spawn(const std::string& path, const std::vector<std::string>& args) override;
};

}  // namespace platform

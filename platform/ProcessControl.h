#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ProcessSignal { Terminate, Kill };

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    virtual int OwnPid() const = 0;
    // True only for a live process of the same user running this very executable.
    virtual bool IsOwnProgram(int pid) const = 0;
    virtual bool IsAlive(int pid) const = 0;
    virtual bool Signal(int pid, ProcessSignal signal) = 0;
    // Starts a program by absolute path with the arguments given (no shell); the pid, or empty on failure.
    // The backend reaps the child, so callers never wait for it.
    virtual std::optional<int> Spawn(const std::string& path, const std::vector<std::string>& args) = 0;
};

}  // namespace platform

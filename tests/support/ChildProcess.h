#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "service/server/UniqueFd.h"

namespace obk::test {

// A program run as a child with its standard output on a pipe. Every wait is bounded; a child still running
// when the object goes is killed and reaped.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Extra environment entries ("NAME=value") are added to this process's environment.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& extraEnvironment = {});
    // One line of standard output without its line feed; empty at the end of the output or at the limit.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit);
    // The rest of standard output up to its end; empty when the end does not come within the limit.
    std::optional<std::string> ReadToEnd(std::chrono::milliseconds limit);
    bool Signal(int signal);
    // The wait status; empty when the child has not ended within the limit.
    std::optional<int> Wait(std::chrono::milliseconds limit);

private:
    // False at the end of the output or at the deadline.
    bool ReadMore(std::chrono::steady_clock::time_point deadline);

    pid_t m_pid = -1;
    UniqueFd m_stdout;
    std::string m_buffer;
    bool m_ended = false;
};

}  // namespace obk::test

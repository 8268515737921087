#pragma once

#include <sys/types.h>

#include <functional>

namespace platform::test {

// A forked copy of the test process running one function; killed and reaped if the test ends first.
class ChildProcess {
public:
    // The copy ends with the function's result as exit code, without running exit handlers of the test.
    explicit ChildProcess(const std::function<int()>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    void Kill(int signal) const;
    // The exit code, 128 + the signal for a killed child, or -1 when it cannot be waited for.
    int Wait();

private:
    pid_t m_pid = -1;
};

}  // namespace platform::test

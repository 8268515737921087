/*
 * Forks the test process to run one function in the child, and lets the parent signal and reap it.
 * The wait status is folded into a single exit code.
 */
#include "tests/platform/posix/ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform::test {

ChildProcess::ChildProcess(const std::function<int()>& body)
{
    m_pid = ::fork();
    if (m_pid == 0) {
        // Stays 125 when body throws, so no exception escapes into the copied test runner.
        int code = 125;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        Kill(SIGKILL);
        Wait();
    }
}

void ChildProcess::Kill(int signal) const
{
    if (m_pid > 0) {
        ::kill(m_pid, signal);
    }
}

int ChildProcess::Wait()
{
    if (m_pid <= 0) {
        return -1;
    }
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Cleared before the result is checked, so a second Wait or the destructor never targets a pid
    // that may have been reused.
    m_pid = -1;
    if (reaped < 0) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace platform::test

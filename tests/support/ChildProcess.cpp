/*
 * Runs a program with its standard output on a pipe and reads that output in bounded waits. Start
 * spawns the child with posix_spawn. ReadMore appends chunks to m_buffer until the pipe ends, and
 * ReadLine and ReadToEnd take text out of that buffer. Signal and Wait act on m_pid, which is -1
 * whenever there is no child to reap. The destructor kills and reaps a child that is still known.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

// The current process environment, handed on to the child after the extra entries.
extern char** environ;

namespace obk::test {

ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment)
{
    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of the child except the copy that dup2 places on its
    // standard output. Otherwise the child would hold its own write end, and the reader would
    // never see the output end.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    m_stdout = UniqueFd(pipeEnds[0]);
    UniqueFd writeEnd(pipeEnds[1]);

    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        // The pointers point into argv's and environment's strings, which stay alive until Start
        // returns, after posix_spawn has used them.
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    // The extra entries come first: a lookup takes the first entry of a name.
    std::vector<std::string> environment = extraEnvironment;
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment) {
        environmentPointers.push_back(entry.data());
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environmentPointers.push_back(*entry);
    }
    environmentPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    // The chained && skips posix_spawn when the dup2 action cannot be added; the actions are
    // destroyed in both cases.
    const bool spawned = posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO) == 0 &&
                         posix_spawn(&m_pid, program.c_str(), &actions, nullptr, pointers.data(), environmentPointers.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) {
        // m_pid is reset to the no-child value so that Signal, Wait and the destructor leave it
        // alone.
        m_pid = -1;
    }
    return spawned;
}

bool ChildProcess::ReadMore(std::chrono::steady_clock::time_point deadline)
{
    if (m_ended) {
        return false;
    }
    for (;;) {
        // The time left is computed again each turn, so interrupted polls and reads still end at
        // the same deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{m_stdout.Get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return false;
        }
        char chunk[4096];
        const ssize_t count = ::read(m_stdout.Get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 means every writer has closed the pipe. m_ended stays set, so later calls
        // return false at once.
        if (count <= 0) {
            m_ended = true;
            return false;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(count));
        // Returns after one chunk; callers loop until they have a line or the end.
        return true;
    }
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            // Only the line feed is dropped; a CR before it stays in the line.
            m_buffer.erase(0, end + 1);
            return line;
        }
        if (!ReadMore(deadline)) {
            return std::nullopt;
        }
    }
}

std::optional<std::string> ChildProcess::ReadToEnd(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Reads until the end or the deadline. Only reaching the end counts, and the whole buffer is
    // returned, including text ReadLine left behind.
    while (ReadMore(deadline)) {
    }
    if (!m_ended) {
        return std::nullopt;
    }
    return std::exchange(m_buffer, std::string());
}

bool ChildProcess::Signal(int signal)
{
    return m_pid > 0 && ::kill(m_pid, signal) == 0;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (m_pid > 0) {
        int status = 0;
        // WNOHANG lets the loop check every 10 ms until the deadline instead of blocking past it.
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            // Clearing m_pid stops the destructor from signalling a pid that has already been
            // reaped.
            m_pid = -1;
            return status;
        }
        if (ended < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Reached only when there was no child to wait for.
    return std::nullopt;
}

}  // namespace obk::test

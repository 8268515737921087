#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A server the benchmark runs as a child, its output in a file, its CPU time read from /proc. Stopped with SIGTERM
// (then SIGKILL) and reaped when the object goes.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& outputPath);
    // The output's lines so far, once one of them equals the line given; empty when it does not come in time.
    std::optional<std::vector<std::string>> WaitForLine(const std::string& line, std::chrono::seconds limit) const;
    // User and system time so far, in seconds.
    double CpuSeconds() const;
    void Stop();

private:
    pid_t m_pid = -1;
    std::string m_outputPath;
};

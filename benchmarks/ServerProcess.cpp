/*
 * Runs a server program as a child through posix_spawn, with its stdout and stderr both going into
 * one file, and watches it by re-reading that file and /proc/<pid>/stat. Stop sends SIGTERM, waits
 * up to 5 s, then sends SIGKILL and reaps the child. m_pid is -1 whenever no child is held, and
 * Stop then returns at once.
 */
#include "benchmarks/ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

constexpr std::chrono::milliseconds kPollStep {50};
constexpr int kStopSteps = 100;

}  // namespace

ServerProcess::~ServerProcess()
{
    Stop();
}

bool ServerProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& outputPath)
{
    m_outputPath = outputPath;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file is created or truncated with mode 0600, and stderr is duplicated onto it so both
    // streams land there.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> words = arguments;
    // The program path becomes argv[0]; the char pointers point into words, which lives past the
    // spawn call.
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
    }
    return spawned == 0;
}

std::optional<std::vector<std::string>> ServerProcess::WaitForLine(const std::string& wanted,
                                                                   std::chrono::seconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream output(m_outputPath);
        std::vector<std::string> lines;
        // The whole file is read again every 50 ms, and the result is all lines up to and
        // including the first one equal to wanted.
        for (std::string line; std::getline(output, line);) {
            lines.push_back(line);
            if (line == wanted) {
                return lines;
            }
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return std::nullopt;
}

double ServerProcess::CpuSeconds() const
{
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis; utime and stime are the 14th and 15th of the line.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    // Skipping the parenthesis and its space starts at field 3; counting on from there, fields 14
    // and 15 are summed in clock ticks.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number >= 14) {
            ticks += std::stol(field);
        }
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void ServerProcess::Stop()
{
    if (m_pid <= 0) {
        return;
    }
    kill(m_pid, SIGTERM);
    // Up to 100 checks 50 ms apart, 5 s in all, before SIGKILL.
    for (int step = 0; step < kStopSteps; ++step) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

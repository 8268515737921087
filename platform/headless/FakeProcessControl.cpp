/*
 * Signal records a signal only for a live process and then ends that process, whatever the signal;
 * Spawn logs the command line and hands out rising pids.
 */
#include "platform/headless/FakeProcessControl.h"

namespace platform {

bool FakeProcessControl::Signal(int pid, ProcessSignal signal)
{
    if (!IsAlive(pid)) {
        return false;
    }
    m_signals.emplace_back(pid, signal);
    m_alive.erase(pid);
    return true;
}

std::optional<int> FakeProcessControl::Spawn(const std::string& path, const std::vector<std::string>& args)
{
    std::vector<std::string> command{path};
    command.insert(command.end(), args.begin(), args.end());
    m_spawned.push_back(std::move(command));
    // Spawned pids are not made alive; a test has to add them itself.
    return m_nextPid++;
}

void FakeProcessControl::AddProcess(int pid, bool ownProgram)
{
    m_alive.insert(pid);
    if (ownProgram) {
        m_ownPrograms.insert(pid);
    }
}

}  // namespace platform

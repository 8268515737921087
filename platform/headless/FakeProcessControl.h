/*
 * Simulated process table: tests add and end processes, and the program's queries, signals and
 * spawns act only on these sets.
 */
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "platform/ProcessControl.h"

namespace platform {

class FakeProcessControl : public ProcessControl {
public:
    explicit FakeProcessControl(int ownPid) : m_ownPid(ownPid) {}

    int OwnPid() const override { return m_ownPid; }
    // A pid stays in the own-program set after it ends, so this also checks that it is alive:
    // after Signal or EndProcess it returns false.
    bool IsOwnProgram(int pid) const override { return m_ownPrograms.count(pid) != 0 && IsAlive(pid); }
    bool IsAlive(int pid) const override { return m_alive.count(pid) != 0; }
    bool Signal(int pid, ProcessSignal signal) override;
    std::optional<int> Spawn(const std::string& path, const std::vector<std::string>& args) override;

    // A live process; ownProgram says whether it runs our executable.
    void AddProcess(int pid, bool ownProgram);
    void EndProcess(int pid) { m_alive.erase(pid); }
    const std::vector<std::pair<int, ProcessSignal>>& Signals() const { return m_signals; }
    const std::vector<std::vector<std::string>>& Spawned() const { return m_spawned; }

private:
    int m_ownPid;
    // The first pid Spawn returns; it rises by one per call.
    int m_nextPid = 5000;
    std::set<int> m_alive;
    std::set<int> m_ownPrograms;
    std::vector<std::pair<int, ProcessSignal>> m_signals;
    std::vector<std::vector<std::string>> m_spawned;
};

}  // namespace platform

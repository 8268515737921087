/*
 * Answers questions about other processes by reading their /proc entries, and starts programs
 * through SpawnProcess. IsOwnProgram combines the real uid from the status file with a comparison
 * of the exe links. IsAlive combines a null signal with the state letter from the stat file.
 * Spawned pids are reaped by a background thread, so callers get a pid they must not wait on.
 */
#include "platform/posix/PosixProcessControl.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "platform/posix/FileIo.h"
#include "platform/posix/SpawnProcess.h"

namespace platform {
namespace {

// The kernel appends this to an exe link whose file was removed or replaced after the process
// started.
constexpr std::string_view kDeletedSuffix = " (deleted)";

std::string ProcPath(int pid, const char* entry)
{
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::optional<uid_t> RealUid(int pid)
{
    const auto status = ReadWholeFile(ProcPath(pid, "status"));
    if (!status) {
        return std::nullopt;
    }
    // The leading newline anchors the match to the start of a line; "\nUid:" is five characters,
    // so line + 5 points just past the colon.
    const size_t line = status->find("\nUid:");
    if (line == std::string::npos) {
        return std::nullopt;
    }
    // "Uid:\t<real>\t<effective>\t<saved>\t<filesystem>"
    const size_t start = status->find_first_not_of(" \t", line + 5);
    if (start == std::string::npos) {
        return std::nullopt;
    }
    uid_t uid = 0;
    const char* end = status->data() + status->size();
    // from_chars stops at the tab after the first field, so only the real uid is read; text that
    // is not a number gives nothing.
    if (std::from_chars(status->data() + start, end, uid).ec != std::errc()) {
        return std::nullopt;
    }
    return uid;
}

bool IsZombie(int pid)
{
    const auto stat = ReadWholeFile(ProcPath(pid, "stat"));
    if (!stat) {
        return false;
    }
    // The command name in parentheses may itself hold spaces and parentheses; the state follows the last one.
    const size_t close = stat->rfind(')');
    // A space follows the parenthesis, then the state letter, so close + 2 must exist; for "12 (a)
    // b) S 1" the last ')' is at 8 and the state at 10.
    if (close == std::string::npos || close + 2 >= stat->size()) {
        return false;
    }
    const char state = (*stat)[close + 2];
    // Z is a zombie and X a process being torn down; any other letter, or an unreadable file,
    // counts as not a zombie.
    return state == 'Z' || state == 'X';
}

}  // namespace

int PosixProcessControl::OwnPid() const
{
    return ::getpid();
}

bool PosixProcessControl::IsOwnProgram(int pid) const
{
    if (pid <= 0) {
        return false;
    }
    const auto uid = RealUid(pid);
    // A process of another user, or one whose status cannot be read, is never taken for this
    // program.
    if (!uid || *uid != ::getuid()) {
        return false;
    }
    // A replaced executable shows as deleted, and the running one is then an older program.
    const auto exe = ReadLink(ProcPath(pid, "exe"));
    const auto own = ReadLink("/proc/self/exe");
    // Both links must be readable and equal, and a deleted suffix still gives false even when both
    // links carry it.
    return exe && own && *exe == *own && !exe->ends_with(kDeletedSuffix);
}

bool PosixProcessControl::IsAlive(int pid) const
{
    if (pid <= 0) {
        return false;
    }
    // Signal 0 only checks existence; EPERM means the process exists but belongs to someone else,
    // so it still counts as alive.
    if (::kill(pid, 0) != 0 && errno != EPERM) {
        return false;
    }
    return !IsZombie(pid);
}

bool PosixProcessControl::Signal(int pid, ProcessSignal signal)
{
    // Pid 0 would signal this process group, a negative pid a whole group or every permitted
    // process, and 1 is init.
    if (pid <= 1) {
        return false;
    }
    return ::kill(pid, signal == ProcessSignal::Kill ? SIGKILL : SIGTERM) == 0;
}

std::optional<int> PosixProcessControl::Spawn(const std::string& path, const std::vector<std::string>& args)
{
    // Only absolute paths are accepted, and searchPath is false, so no $PATH lookup can pick a
    // different program.
    if (!path.starts_with('/')) {
        return std::nullopt;
    }
    return SpawnProcess(path, args, false);
}

}  // namespace platform
